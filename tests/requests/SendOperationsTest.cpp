// The send operations gather the user, the stored password, the device id and the settings.
#include <gtest/gtest.h>

#include <cstring>

#include "core/GlobalUnits.h"
#include "net/NetTestUtil.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/MsgDispatch.h"

namespace {

// One packet as the server sees it after decoding; the body excludes the eight header bytes.
struct Sent {
  uint16_t main = 0, sub = 0;
  std::vector<uint8_t> body;
};

// Longer than the 32 characters a request carries, so the cut shows.
const char kDevice[] = "860000000000001-device-identifier-long";

class SendOperations : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    host()->setEMEI(kDevice);
    // Mixed case on purpose: the digests of the stored and the lower-cased password differ, which
    // tells the two hashing rules apart.
    zge::ProtectedStore::getInstance()->set("ZV_PASSWORD", "PassWord");
    auto* user = new tagGlobalUserData();
    std::memset(user, 0, sizeof *user);
    user->dwUserID = 10001;
    user->lGold = 3000;
    g_GlobalUnits.setGolbalUserData(user);
    d = new MsgDispatch();
    // Each connection gets its own stream, so a test can tell which one a request went out on.
    d->loginSock().attachStream(login.stream);
    d->gameSock().attachStream(game.stream);
  }
  void TearDown() override {
    // Done before the release, so that no scheduled callback is left pointing at d.
    zge::Director::getInstance()->getScheduler()->unscheduleAllForTarget(d);
    d->release();
    ZvTest::TearDown();
  }

  // Splits the sent bytes into packets. The size stands at bytes 2 and 3, low byte first, and
  // counts the header. After decoding, main and sub are read from bytes 4 to 7.
  static std::vector<Sent> decode(zvstandin::ServerCodec& codec, std::vector<uint8_t> bytes) {
    std::vector<Sent> out;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
      const size_t n = bytes[at + 2] | bytes[at + 3] << 8;
      // A size below 8 cannot cover the header, and a size of 0 would keep the loop on the same
      // spot for ever.
      if (n < 8 || at + n > bytes.size()) {
        ADD_FAILURE() << "bad packet size";
        break;
      }
      std::vector<uint8_t> p(bytes.begin() + at, bytes.begin() + at + n);
      const size_t wireLen = n;
      // The decoder works in place and is told the full capacity, so it gets eight spare bytes
      // behind the packet.
      p.resize(wireLen + 8);
      const size_t plain = codec.decodeClientPacket(p.data(), wireLen, p.size());
      if (plain < 8) {
        ADD_FAILURE() << "packet rejected";
        break;
      }
      out.push_back({static_cast<uint16_t>(p[4] | p[5] << 8), static_cast<uint16_t>(p[6] | p[7] << 8),
                     std::vector<uint8_t>(p.begin() + 8, p.begin() + plain)});
      // Moves on by the size on the wire, since the decoded length may differ from it.
      at += wireLen;
    }
    return out;
  }
  std::vector<Sent> loginSent() { return decode(loginCodec, login.drain()); }
  std::vector<Sent> gameSent() { return decode(gameCodec, game.drain()); }

  // Ends at the first NUL, or returns all n characters when the field is completely filled.
  static std::string text(const std::vector<uint8_t>& b, size_t at, size_t n) {
    std::string s(reinterpret_cast<const char*>(b.data() + at), n);
    return s.substr(0, s.find('\0'));
  }
  // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
  static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  }

  nettest::Pair login, game;
  zvstandin::ServerCodec loginCodec, gameCodec;
  MsgDispatch* d = nullptr;
};

TEST_F(SendOperations, GiftCarriesUserIdAndTheStoredPasswordDigest) {
  d->sendScoreGiftPacket("friend", 500);
  auto sent = loginSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].main, 4);
  EXPECT_EQ(sent[0].sub, 400);
  ASSERT_EQ(sent[0].body.size(), 76u);
  EXPECT_EQ(u32(sent[0].body, 0), 10001u);
  // This is the digest of "PassWord" with its capitals; the caller passed no password, so it comes
  // from the store.
  EXPECT_EQ(text(sent[0].body, 40, 33), "a9d402bfcde5792a8b531b3a82669585");
}

TEST_F(SendOperations, MatchRequestHashesTheLowerCasedStoredPassword) {
  d->sendMatchPacket(211, 4);
  auto sent = loginSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sub, 211);
  EXPECT_EQ(text(sent[0].body, 8, 32), "5f4dcc3b5aa765d61d8327deb882cf99");
  // Lower-casing must work on a copy: a changed store would alter the digest of later gift
  // requests.
  EXPECT_EQ(zge::ProtectedStore::getInstance()->get("ZV_PASSWORD"), "PassWord");
}

// Promoter and device id are not arguments: one is read from the user settings and the other from
// the host.
TEST_F(SendOperations, RegistrationCarriesPromoterAndDeviceIdAndSetsTheFlag) {
  zge::UserDefault::getInstance()->setStringForKey("ZV_TUIGUANGYUAN", "tg01");
  d->setUserRegister("newbie", "secret", 21, 2);
  EXPECT_TRUE(d->isRegistering());
  auto sent = loginSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sub, 3);
  EXPECT_EQ(text(sent[0].body, 8, 32), "tg01");
  EXPECT_EQ(text(sent[0].body, 105, 32), std::string(kDevice).substr(0, 32));
}

TEST_F(SendOperations, SdkLoginPostsFinishAndUsesTheAccountType) {
  // The global account type ends up in the first four bytes of the body.
  iAccountsType = 6;
  // Recording is switched on and cleared before the call, so the count of 1 belongs to this login
  // alone.
  zge::NotificationCenter::getInstance()->setRecordPosted(true);
  zge::NotificationCenter::getInstance()->clearPosted();
  d->setSDKUserLogin("sdkacc", "123456");
  EXPECT_EQ(nettest::countPosted("MSG_UI_LOGIN_SDKLOGINFINISH"), 1);
  auto sent = loginSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sub, 11);
  EXPECT_EQ(u32(sent[0].body, 0), 6u);
}

// The bad order is refused before anything reaches the stream, and a valid one still goes through
// afterwards.
TEST_F(SendOperations, SmsCallbackWithABadOrderSendsNothing) {
  EXPECT_FALSE(d->sendSMSCallBackPacket("12x"));
  EXPECT_TRUE(login.drain().empty());
  EXPECT_TRUE(d->sendSMSCallBackPacket("77"));
  auto sent = loginSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(u32(sent[0].body, 4), 77u);
}

TEST_F(SendOperations, PaymentOrderKeepsTheMoney) {
  d->getZFOrder(10001, "alipay", 12, "channel");
  // The amount is also kept in a global, apart from the request itself.
  EXPECT_EQ(iSDKPayMoney, 12);
  auto sent = loginSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sub, 470);
  // The log line shows the names already shortened to three letters, as they are sent.
  EXPECT_TRUE(zge::Log::contains("czorder.userId: 10001, szTcName: cha, szPayName: ali, dwMoney: 12"));
}

TEST_F(SendOperations, GameLoginGoesOnTheGameConnection) {
  d->sendLoginPacket();
  d->sendQueuePacket(1);
  // Both requests belong on the game connection, so the login stream must stay empty.
  EXPECT_TRUE(login.drain().empty());
  auto sent = gameSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].main, 1);
  EXPECT_EQ(sent[0].sub, 2);
  EXPECT_EQ(u32(sent[0].body, 8), 10001u);
  EXPECT_EQ(sent[1].main, 2);
  EXPECT_EQ(sent[1].sub, 401);
}

// Calls the operations that handle a password or device id, then searches every captured log line
// for the plain texts and for the start of both digests. A new operation that handles such data
// should be added to the calls.
TEST_F(SendOperations, NoPasswordDigestOrDeviceIdReachesTheLog) {
  iAccountsType = 1;
  d->setUserLogin("abc", "typedpw");
  d->setUserRegister("abc", "typedpw", 1, 1);
  d->findPassword("abc");
  d->setSDKUserLogin("abc", "123456");
  d->setMSDKUserLogin("abc", "123456", "nick", "city", 1);
  d->sendScoreGiftPacket("x", 1);
  d->sendChargePacket(1, "t");
  d->sendLoginPacket();
  d->sendMatchPacket(210, 1);
  for (const std::string& line : zge::Log::captured()) {
    EXPECT_EQ(line.find("PassWord"), std::string::npos) << line;
    EXPECT_EQ(line.find("typedpw"), std::string::npos) << line;
    EXPECT_EQ(line.find("123456"), std::string::npos) << line;
    EXPECT_EQ(line.find("a9d402bf"), std::string::npos) << line;
    EXPECT_EQ(line.find("5f4dcc3b"), std::string::npos) << line;
    // Only the first 15 characters are searched for, so an id cut to 32 is found as well.
    EXPECT_EQ(line.find("860000000000001"), std::string::npos) << line;
  }
}

TEST_F(SendOperations, LevelsFollowTheThresholds) {
  const int32_t th[7] = {1000, 5000, 20000, 50000, 100000, 500000, 1000000};
  g_GlobalUnits.setLevelThresholds(th);
  // A threshold belongs to the level it opens: 999 is still level 0 and 1000 is level 1.
  EXPECT_EQ(d->getLevelbyScore(999), 0);
  EXPECT_EQ(d->getLevelbyScore(1000), 1);
  // The user's 3000 gold is measured from zero against the next threshold: 3000 / 5000 is 60
  // percent. Measured from the level's own start at 1000 it would be 50.
  EXPECT_FLOAT_EQ(d->getEPPercent(), 60.0f);
}

}  // namespace
