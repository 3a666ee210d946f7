// Rules on texts and codes that come from outside: the registration's promoter counts
// characters, and an SMS order code is read one way for the notification and for 4/469.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/JavaNatives.h"
#include "net/NetTestUtil.h"
#include "platform/engine/Http.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "tools/standin/PacketServer.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RequestBodies.h"

namespace {

std::string field(const std::vector<uint8_t>& b, size_t at, size_t n) {
  std::string s(reinterpret_cast<const char*>(b.data() + at), n);
  return s.substr(0, s.find('\0'));
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PromoterRule, ShorterThanTwoCharactersIsSentEmptyAndLongOnesAreCutToWholeCharacters) {
  const struct {
    std::string promoter;
    std::string sent;
  } cases[] = {
      {"", ""},
      {"a", ""},
      {"ab", "ab"},
      {"张", ""},             // one character of three bytes
      {"é", ""},              // one character of two bytes
      {"张三", "张三"},
      {"a张", "a张"},
      {repeat("x", 40), repeat("x", 31)},
      {repeat("张", 11), repeat("张", 10)},  // 33 bytes: the eleventh does not fit whole
      {"x" + repeat("张", 11), "x" + repeat("张", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.promoter);
    const RequestBody r = reqbody::setUserRegister("acc", "pw", 1, 1, c.promoter.c_str(), "dev");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.bytes.size(), 172u);
    EXPECT_EQ(field(r.bytes, 8, 32), c.sent);
    // The field keeps its NUL, and the account right after it is untouched.
    EXPECT_EQ(r.bytes[39], 0);
    EXPECT_EQ(field(r.bytes, 40, 32), "acc");
  }
}

// A stand-in login server that keeps every 4/469 it receives.
class OrderCodes : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    server.setKeepAliveInterval(std::chrono::milliseconds(0));
    server.setHandler([this](zvstandin::PacketServer::Connection&, uint16_t main, uint16_t sub,
                             const std::vector<uint8_t>& body) {
      if (main != 4 || sub != 469 || body.size() != 8) return;
      std::lock_guard<std::mutex> l(m);
      orders.push_back(body[4] | body[5] << 8 | body[6] << 16 | static_cast<uint32_t>(body[7]) << 24);
    });
    ASSERT_TRUE(server.start(0));
    zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, 2000);
    zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
    zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, server.port());
    auto recording = std::make_unique<zge::RecordingHttpClient>();
    http = recording.get();
    zge::HttpClient::install(std::move(recording));
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    CGlobalUnits::m_smsDwUserID = 55;
    EntityMgr::m_gameTableRun = 0;
    ASSERT_NE(EntityMgr::instance()->getDispatch(), nullptr);  // the connection manager exists
  }
  void TearDown() override {
    EntityMgr::instance()->getDispatch()->closeCurrentSocket();
    server.stop();
    CGlobalUnits::m_smsDwUserID = 0;
    CGlobalUnits::m_smsCallback = 0;
    zge::HttpClient::install(nullptr);
    ZvTest::TearDown();
  }
  size_t ordersReceived() {
    std::lock_guard<std::mutex> l(m);
    return orders.size();
  }

  zvstandin::PacketServer server;
  zge::RecordingHttpClient* http = nullptr;
  std::mutex m;
  std::vector<uint32_t> orders;
};

// A code that is a whole unsigned 32-bit decimal reaches the notification, the HTTP report and
// the server with the same value; any other reaches none of them.
TEST_F(OrderCodes, ACodeFlowsEverywhereOrNowhere) {
  const struct {
    const char* code;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"20240601", true, 20240601u},      {"2147483647", true, 2147483647u}, {"2147483648", true, 2147483648u},
      {"4294967295", true, 4294967295u},  {"0000012", true, 12u},           {"-5", false, 0},
      {"+5", false, 0},                    {" 5", false, 0},                {"5 ", false, 0},
      {"4294967296", false, 0},           {"99999999999", false, 0},       {"", false, 0},
      {"12ab", false, 0},                 {"0x10", false, 0},
  };
  size_t accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.code + "\"");
    zge::NotificationCenter::getInstance()->clearPosted();
    const size_t httpBefore = http->pending().size();
    helperCallBack(c.code);
    EXPECT_EQ(nettest::countPosted("MSG_UI_SMSUPLOAD_FINISH"), c.ok ? 1 : 0);
    ASSERT_EQ(http->pending().size(), httpBefore + (c.ok ? 1 : 0));
    if (!c.ok) continue;
    ++accepted;
    EXPECT_EQ(static_cast<uint32_t>(CGlobalUnits::m_smsCallback), c.value);
    const std::string order = "orderid=" + std::to_string(c.value) + "&sign=";
    EXPECT_NE(http->pending().back().url.find(order), std::string::npos) << http->pending().back().url;
    ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return ordersReceived() == accepted; }));
    std::lock_guard<std::mutex> l(m);
    EXPECT_EQ(orders.back(), c.value);
  }
  // Nothing more came in for the refused codes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ordersReceived(), accepted);
}

}  // namespace
