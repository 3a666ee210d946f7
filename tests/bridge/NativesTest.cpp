// The natives the Java part calls, through the host's call-back path (the same queue the JNI
// exports use), and the wrappers the system calls.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/JavaNatives.h"
#include "core/LocalConfig.h"
#include "core/UiSeams.h"
#include "core/UtfConvert.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Http.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/java/JavaPart.h"
#include "support/Fixture.h"
#include "tools/standin/PacketServer.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"

namespace {

// Keeps the texts of the notifications it observes, in order of arrival, with <null> for an object
// that is not a String.
struct Watcher : zge::Ref {
  std::vector<std::string> got;
  void onEvent(zge::Ref* o) {
    auto* s = dynamic_cast<zge::String*>(o);
    got.push_back(s ? s->str() : std::string("<null>"));
  }
};

// Records posted notification names and the prompts shown, and puts the global state these tests
// change back afterwards. A native called directly acts at once on the test's thread; one called
// through host() waits in the queue until a frame is stepped.
class NativesTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
    uiseam::setPromptType11([this](const char* t) { prompts.push_back(t); });
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    zge::NotificationCenter::getInstance()->clearPosted();
  }
  void TearDown() override {
    // The callback holds this fixture's address, so it must be gone before the fixture is.
    uiseam::setPromptType11(nullptr);
    // The hooks set by a test capture its local variables by reference and must not outlast it.
    loginHooks() = LoginHooks();
    g_GlobalUnits.setGolbalUserData(nullptr);
    // A test that pauses the director may stop early at a failure; resuming here keeps the pause
    // out of the next test.
    zge::Director::getInstance()->resume();
    iSocketPort = 0;
    ZvTest::TearDown();
  }
  // The names posted since the test began, from `from` on.
  std::vector<std::string> posted() const { return zge::NotificationCenter::getInstance()->postedNames(); }
  bool has(const std::string& name) const {
    for (auto& n : posted())
      if (n == name) return true;
    return false;
  }
  std::vector<std::string> prompts;
};

TEST_F(NativesTest, CallsFromAnotherThreadRunOnTheEngineThreadInOrder) {
  // A true result means only that the name and argument count were accepted and the call was
  // queued; its effect comes with the next frame.
  std::thread java([this] {
    EXPECT_TRUE(host()->callNative("setSpreaderName", {"推广员甲"}));
    EXPECT_TRUE(host()->callNative("setSocketPort", {"8888"}));
    EXPECT_TRUE(host()->callNative("showZFBLiBao"));
    EXPECT_TRUE(host()->callNative("returnToLoginLayer"));
    EXPECT_TRUE(host()->rechargeDone());
    EXPECT_TRUE(host()->callNative("setSocketPort", {"0"}));
  });
  java.join();
  // Nothing ran on the calling thread.
  EXPECT_EQ(iSocketPort, 0);
  EXPECT_TRUE(posted().empty());
  EXPECT_FALSE(zge::Log::contains("推广员: "));
  // One frame is enough for all six calls, and the notification names come out in calling order.
  // The two port calls and the name call post nothing, so three names remain.
  stepFrames(1);
  EXPECT_EQ(posted(), (std::vector<std::string>{"MSG_UI_ROOM_SHOWZFBLIBAO", "MSG_UI_ANS_SDK_RETURNTOLOGIN",
                                                "MSG_UI_ANS_REQUESTSCORE"}));
  EXPECT_EQ(zge::UserDefault::getInstance()->getStringForKey("ZV_TUIGUANGYUAN"), "推广员甲");
  EXPECT_TRUE(zge::Log::contains("推广员: 推广员甲"));
  EXPECT_TRUE(zge::Log::contains("代理服务器端口: 8888"));
  EXPECT_TRUE(zge::Log::contains("returnToLoginLayer: 调用成功"));
  // The last port call, 0, switched back to direct access.
  EXPECT_EQ(iSocketPort, 0);
}

// 70000 is above the largest port, 65535, and -1 is below the range, so both leave 8888 in place.
// 0 is accepted and means direct access.
TEST_F(NativesTest, SocketPortOutOfRangeIsIgnored) {
  setSocketPort(8888);
  EXPECT_EQ(iSocketPort, 8888);
  setSocketPort(70000);
  setSocketPort(-1);
  EXPECT_EQ(iSocketPort, 8888);
  setSocketPort(0);
  EXPECT_EQ(iSocketPort, 0);
}

// The three refusals are an unknown name, a missing port and one argument where four are needed.
// The frame afterwards shows that a refused call was not queued either.
TEST_F(NativesTest, UnknownNamesAndWrongCountsAreRefused) {
  EXPECT_FALSE(host()->callNative("noSuchNative"));
  EXPECT_FALSE(host()->callNative("setSocketPort"));
  EXPECT_FALSE(host()->callNative("sendMSDKAccount", {"a"}));
  stepFrames(1);
  EXPECT_TRUE(posted().empty());
}

TEST_F(NativesTest, DirectorPauseResumeAndExit) {
  stopAllAction();
  EXPECT_TRUE(zge::Director::getInstance()->isPaused());
  EXPECT_TRUE(zge::Log::contains("引擎暂停！"));
  startAllAction();
  EXPECT_FALSE(zge::Director::getInstance()->isPaused());
  EXPECT_TRUE(zge::Log::contains("引擎恢复！"));
  // Only a request to end is set on the director, so the test process goes on and can check it.
  exitApp();
  EXPECT_TRUE(zge::Director::getInstance()->isEndRequested());
  EXPECT_TRUE(zge::Log::contains("安全退出应用程序！"));
}

TEST_F(NativesTest, OtherStartKeepsThePasswordInTheProtectedStoreOnly) {
  otherStartThis("sibling01", "s3cret-pass");
  EXPECT_TRUE(BridgeFlags::otherStartThis);
  EXPECT_EQ(zge::UserDefault::getInstance()->getStringForKey("ZV_ACCOUNT"), "sibling01");
  EXPECT_EQ(zge::ProtectedStore::getInstance()->get("ZV_PASSWORD"), "s3cret-pass");
  std::string settings;
  // The settings file itself is read back, since a password written there would not show through
  // the account key alone.
  zge::FileUtils::getInstance()->readFile(zge::UserDefault::getInstance()->filePath(), settings);
  EXPECT_EQ(settings.find("s3cret-pass"), std::string::npos);
  EXPECT_FALSE(zge::Log::contains("s3cret-pass"));
  changeKeFuIcon();
  EXPECT_TRUE(BridgeFlags::warnKeFu);
}

TEST_F(NativesTest, SdkAccountWithoutServerShowsThePrompt) {
  zge::UserDefault::getInstance()->setIntegerForKey("ZV_LOGIN_PORT", 1);  // nothing listens there
  startClient();
  sendSDKAccount("");
  // An empty account ends the call before any connection is tried, so there is neither a prompt
  // nor the connection's log line.
  EXPECT_TRUE(prompts.empty());
  EXPECT_FALSE(zge::Log::contains("1============="));  // no connection attempt
  sendSDKAccount("acc");
  sendMSDKAccount("acc", "nick", "city", 1);
  getSDKZFOrder(6, "alipay");
  // Each of the three calls fails to connect on its own and shows its own prompt.
  EXPECT_EQ(prompts, (std::vector<std::string>(3, "网络连接服务器失败！")));
}

// Adds a local packet server that the client's login settings point at, so a test can check the
// bytes a native really sends.
class NativesServerTest : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    // The handler runs outside the test's own flow of control, so packets is touched only under
    // the mutex.
    server.setHandler([this](zvstandin::PacketServer::Connection&, uint16_t main, uint16_t sub,
                             const std::vector<uint8_t>& body) {
      std::lock_guard<std::mutex> lock(mutex);
      packets.push_back({main, sub, body});
    });
    ASSERT_TRUE(server.start());
    zge::UserDefault::getInstance()->setStringForKey("ZV_LOGIN_HOST", "127.0.0.1");
    // The port is read after the server has started and stored before the client starts, which
    // then connects to it.
    zge::UserDefault::getInstance()->setIntegerForKey("ZV_LOGIN_PORT", server.port());
    startClient();
  }
  void TearDown() override {
    // Stopped first, while the packet list and mutex its handler uses still exist.
    server.stop();
    NativesTest::TearDown();
  }
  struct Packet {
    uint16_t main, sub;
    std::vector<uint8_t> body;
  };
  // Waits (in real time) for a packet of main/sub; its body, or empty when none came.
  std::vector<uint8_t> waitPacket(uint16_t main, uint16_t sub, double seconds = 5) {
    // Looks every 2 ms until the time is up and releases the lock before sleeping, so the handler
    // can add packets. The packet stays in the list: a second wait for the same numbers returns
    // the first one again. A packet with an empty body looks the same as none.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& p : packets)
          if (p.main == main && p.sub == sub) return p.body;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
  }
  size_t countPackets(uint16_t main, uint16_t sub) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (auto& p : packets)
      if (p.main == main && p.sub == sub) ++n;
    return n;
  }
  static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    // Reads four bytes, lowest first: D9 D8 34 01 gives 0x0134D8D9, which is 20240601. A body too
    // short gives 0. The top byte is widened to unsigned before the shift so that it cannot run
    // into the sign bit.
    return b.size() < at + 4 ? 0 : (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
  }
  void signIn(uint32_t id) {
    auto* u = new tagGlobalUserData();
    u->dwUserID = id;
    g_GlobalUnits.setGolbalUserData(u);
  }

  zvstandin::PacketServer server;
  std::mutex mutex;
  std::vector<Packet> packets;
};

TEST_F(NativesServerTest, SdkAccountsGoToTheLoginInGb2312) {
  std::vector<std::string> sent;
  loginHooks().sendSDKUserLogin = [&](const std::string& a, const std::string& p) { sent = {a, p}; };
  loginHooks().sendMSDKUserLogin = [&](const std::string& a, const std::string& p, const std::string& n,
                                       const std::string& c, int sex) { sent = {a, p, n, c, std::to_string(sex)}; };
  sendSDKAccount("玩家01");
  // The number of texts tells which hook ran: two for the plain account, five for the one with
  // nickname, city and sex.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], utf::utf8ToGb("玩家01"));
  EXPECT_EQ(sent[1], "370370");
  EXPECT_TRUE(prompts.empty());

  // A long nickname is cut to the 50-byte field on a character boundary.
  std::string longNick;
  // Each character takes 2 bytes in GB2312, so 40 make 80. With one byte of the field kept for the
  // end mark, 49 are left and 24 whole characters, 48 bytes, fit. An odd size would mean half a
  // character at the end.
  for (int i = 0; i < 40; ++i) longNick += "霜";
  zge::UserDefault::getInstance()->setStringForKey("ZV_SDK_LOGIN_PASSWORD", "123456");
  sendMSDKAccount("acc", longNick.c_str(), "北京", 2);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "acc");
  EXPECT_EQ(sent[1], "123456");
  EXPECT_LE(sent[2].size(), 49u);
  EXPECT_EQ(sent[2].size() % 2, 0u);
  // The city is expected just as it was passed in, in UTF-8, unlike the account of the first call.
  EXPECT_EQ(sent[3], "北京");
  EXPECT_EQ(sent[4], "2");
  EXPECT_TRUE(zge::Log::contains("nick = [" + longNick + "] "));
  // The log shows the nickname in full but must not contain the stored password.
  EXPECT_FALSE(zge::Log::contains("123456"));
}

TEST_F(NativesServerTest, PaymentResultNotifiesAndReportsTheOrder) {
  auto recording = std::make_unique<zge::RecordingHttpClient>();
  // Installing hands the client over, so this plain pointer is kept for looking at the requests.
  // It must not be used once install(nullptr) has replaced the client.
  zge::RecordingHttpClient* http = recording.get();
  zge::HttpClient::install(std::move(recording));
  signIn(55);
  CGlobalUnits::m_smsDwUserID = 55;
  ASSERT_TRUE(host()->paymentResult("20240601"));
  // The result is still queued here; the code is stored when the frame runs.
  EXPECT_EQ(CGlobalUnits::m_smsCallback, 0);
  stepFrames(1);
  EXPECT_EQ(CGlobalUnits::m_smsCallback, 20240601);
  EXPECT_TRUE(has("MSG_UI_SMSUPLOAD_FINISH"));
  std::vector<uint8_t> body = waitPacket(4, 469);
  // The body is two 4-byte numbers, the user id followed by the order number.
  ASSERT_EQ(body.size(), 8u);
  EXPECT_EQ(u32(body, 0), 55u);
  EXPECT_EQ(u32(body, 4), 20240601u);
  ASSERT_EQ(http->pending().size(), 1u);
  EXPECT_NE(http->pending()[0].url.find("/cmcnotify/notify.asp?orderid=20240601&sign="), std::string::npos);
  EXPECT_EQ(http->pending()[0].tag, "YIDONGSMS");

  // At the table: the notification and the HTTP report, no 4/469.
  EntityMgr::m_gameTableRun = 1;
  host()->paymentResult("7");
  stepFrames(1);
  EntityMgr::m_gameTableRun = 0;
  EXPECT_EQ(CGlobalUnits::m_smsCallback, 7);
  EXPECT_EQ(http->pending().size(), 2u);
  // Sending takes a moment, so the test gives an unwanted packet time to arrive before checking
  // that the count is still 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(countPackets(4, 469), 1u);

  // A code that is no number changes nothing.
  zge::NotificationCenter::getInstance()->clearPosted();
  host()->paymentResult("12ab");
  stepFrames(1);
  EXPECT_EQ(CGlobalUnits::m_smsCallback, 7);
  EXPECT_FALSE(has("MSG_UI_SMSUPLOAD_FINISH"));
  // "12ab" is refused as a whole; taking its leading digits would have stored 12 and added a third
  // request.
  EXPECT_EQ(http->pending().size(), 2u);
  CGlobalUnits::m_smsDwUserID = 0;
  zge::HttpClient::install(nullptr);
}

TEST_F(NativesServerTest, SdkOrderIsAskedOfTheServer) {
  signIn(77);
  sSDKPayName = "zfb";
  getSDKZFOrder(30, "wx");
  std::vector<uint8_t> body = waitPacket(4, 470);
  // The layout is the user id at 0, the order type as text from 4, the payment name as text from 7
  // and the amount at 12.
  ASSERT_EQ(body.size(), 16u);
  EXPECT_EQ(u32(body, 0), 77u);
  EXPECT_EQ(std::string(body.begin() + 4, body.begin() + 6), "wx");
  EXPECT_EQ(std::string(body.begin() + 7, body.begin() + 10), "zfb");
  EXPECT_EQ(u32(body, 12), 30u);
  EXPECT_TRUE(prompts.empty());
  // This name is a global that the fixture does not reset, so the test does it.
  sSDKPayName = "0";
}

TEST_F(NativesTest, ShareResultKeepsTheTimeForTheSignedInUserOnly) {
  Watcher w;
  zge::NotificationCenter::getInstance()->addObserver(&w, callfuncO_selector(Watcher::onEvent), "MSG_UI_ROOM_SHARE_SUCESS");
  // Nobody signed in: no store entry, the notification still goes out.
  host()->shareResult(1, "分享成功");
  stepFrames(1);
  EXPECT_EQ(w.got, std::vector<std::string>{"分享成功"});
  // The file's absence shows that no time was stored under an empty user id.
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(localConfigPath()));

  auto* u = new tagGlobalUserData();
  u->dwUserID = 10086;
  g_GlobalUnits.setGolbalUserData(u);
  host()->shareResult(2, "again");
  stepFrames(1);
  // The clock is read again after the frame, so the comparison relies on the engine clock still
  // giving the value the native stored.
  EXPECT_EQ(readLocalConfigValue(localConfigKey(10086, 7)), std::to_string(zge::Clock::now()));
  EXPECT_EQ(w.got.size(), 2u);
  zge::NotificationCenter::getInstance()->removeAllObservers(&w);
}

TEST_F(NativesTest, RechargeWrapperRaisesTheAmountAndLogs) {
  zjava::recharge(3, 370, 55, 0.5f, "gold60");
  const zjava::JavaCall* c = host()->lastCall("recharge");
  ASSERT_NE(c, nullptr);
  // 0.5 is raised to 1, while 6.0 further down passes unchanged. The host records whole amounts
  // without decimals.
  EXPECT_EQ(c->joined(), "recharge(3,370,55,1,gold60)");
  EXPECT_TRUE(zge::Log::contains("recharge: 调用成功"));
  EXPECT_TRUE(zge::Log::contains("recharge-java finish,用户id：55,金额：1.000000元"));
  zjava::recharge(3, 370, 55, 6.0f, "gold600");
  EXPECT_EQ(host()->lastCall("recharge")->args[3], "6");

  // Without the method: nothing reaches Java, the finish line is still written.
  zge::Log::clearCaptured();
  host()->setMissing("recharge");
  zjava::recharge(1, 370, 55, 2.0f, "x");
  // Still the two calls from above, so the third was dropped before it reached the host.
  EXPECT_EQ(host()->countCalls("recharge"), 2);
  EXPECT_FALSE(zge::Log::contains("recharge: 调用成功"));
  EXPECT_TRUE(zge::Log::contains("recharge-java finish"));
}

TEST_F(NativesTest, ConfigTextStaysValidAndHostReadsItsFile) {
  std::string path = storage() + "java.json";
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(
      path, "{\"stringConfig\":{\"sdk_name\":\"qh360\"},\"intConfig\":{\"sdk_config_type\":3},\"emei\":\"dev-1\","
            "\"vision\":\"2.1.0\"}"));
  ASSERT_TRUE(host()->loadConfig(path));
  // Both pointers are taken before the value changes, and the first must still read qh360
  // afterwards. Callers may therefore keep such a pointer across later lookups and changes, but
  // have to ask again to see a new value.
  const char* name = zjava::getConstCharConfig("sdk_name");
  const char* none = zjava::getConstCharConfig("absent");
  host()->setStringConfig("sdk_name", "changed");
  EXPECT_STREQ(name, "qh360");
  EXPECT_STREQ(none, "");
  EXPECT_STREQ(zjava::getConstCharConfig("sdk_name"), "changed");
  EXPECT_EQ(zjava::JavaPart::get()->getIntConfig("sdk_config_type"), 3);
  EXPECT_EQ(zjava::JavaPart::get()->getEMEI(), "dev-1");
  EXPECT_EQ(zjava::JavaPart::get()->getVision(), "2.1.0");
  zjava::switchSDKLogin();
  // The wrapper's name differs from the Java method it calls, which is switchSDKAccount.
  EXPECT_EQ(host()->countCalls("switchSDKAccount"), 1);
}

}  // namespace
