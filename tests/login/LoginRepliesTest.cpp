/*
 * Feeds hand-built reply bodies to Login::onEventLoginRead and checks what comes out, with no
 * server or socket involved. Results leave Login by three ways: the loginHooks callbacks, which
 * the fixture stores in its fields; the events and notifications, which Watcher stores; and the
 * names of posted notifications, which are recorded. The hooks and the notification center are
 * shared by the whole process, so the fixture sets them up before each test and puts the hooks
 * back afterwards. The helpers at the top assemble the bodies byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "tools/standin/StandinWire.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"

using standin::Body;
using Bytes = std::vector<uint8_t>;

namespace {

// The 4-byte head of an extension field: size, then type, each low byte first. head(11, 307) gives
// 0B 00 33 01, as 307 is 0x0133. The size counts only the data behind the head.
Bytes head(uint16_t size, uint16_t type) { return Bytes{uint8_t(size), uint8_t(size >> 8), uint8_t(type), uint8_t(type >> 8)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Keeps the last values received and counts the registration results, so that a test can tell one
// event from two.
class Watcher : public BaseObject, public zge::Ref {
 public:
  Watcher() {
    GBEvent::instance()->regist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(Watcher::onFailed));
    GBEvent::instance()->regist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Watcher::onDone));
    auto* nc = zge::NotificationCenter::getInstance();
    nc->addObserver(this, callfuncO_selector(Watcher::onPass), "MSG_UI_ANS_FINDPASS");
    nc->addObserver(this, callfuncO_selector(Watcher::onList), "MSG_UI_ANS_USERLIST");
    nc->addObserver(this, callfuncO_selector(Watcher::onOwnGame), "MSG_UI_ANS_LOGINFINISH");
  }
  ~Watcher() override {
    // Both centers were given this object's address, so it has to be taken out of both before it
    // goes away.
    GBEvent::instance()->unregist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(Watcher::onFailed));
    GBEvent::instance()->unregist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Watcher::onDone));
    zge::NotificationCenter::getInstance()->removeAllObservers(this);
  }
  void onFailed(const RegisterFailedArg& a) {
    ++failed;
    failText = a.text;
  }
  void onDone() { ++done; }
  void onPass(zge::Ref* o) {
    // The cast is unchecked and relies on this notification carrying a tagGetPassObj. The strings
    // are copied out, since the test looks at them only after the message has been handled.
    auto* p = static_cast<tagGetPassObj*>(o);
    passResult = p->result;
    newPassword = p->newPassword;
    passMessage = p->message;
  }
  void onList(zge::Ref* o) { accounts = static_cast<tagUserListObj*>(o)->accounts; }
  void onOwnGame(zge::Ref* o) { ownGameId = static_cast<tagConfigObj*>(o)->id; }
  int failed = 0, done = 0;
  std::string failText;
  // Starts at -1 because 0 is a result a reply can carry.
  int passResult = -1;
  std::string newPassword, passMessage, accounts;
  int ownGameId = 0;
};

class LoginTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    // Starts from empty hooks, so a test sees only the callbacks set here and those it adds
    // itself.
    loginHooks() = LoginHooks();
    loginHooks().setGolbalUserData = [this](const tagLoginUserRecord& r) {
      user = r;
      ++userSets;
    };
    loginHooks().setLoginError = [this](const char* t) { loginError = t; };
    loginHooks().setServerConfig = [this](const ServerConfigReply& c) { config = c; ++configSets; };
    loginHooks().addGameConfig = [this](const tagConfigObj& c) { games.push_back(c.id); };
    loginHooks().setOwnGameConfig = [this](const tagConfigObj&, int32_t into, int32_t xj, const char* pic) {
      flagInto = into;
      flagXj = xj;
      ggpic = pic;
    };
    loginHooks().setFlagInto = [this](int32_t v) { flagInto = v; };
    loginHooks().addRechargeConfig = [this](const tagRechargeConfigObj& r) { recharge.push_back(r.rechargeMoney); };
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    // Names recorded before this point are dropped, so posted() lists only what the test causes.
    zge::NotificationCenter::getInstance()->clearPosted();
  }
  void TearDown() override {
    // The callbacks hold this fixture's address and must not stay in the shared hooks after it is
    // gone.
    loginHooks() = LoginHooks();
    ZvTest::TearDown();
  }
  // Delivers one body under main command 1, as if it had just been received. In these tests the
  // result is 1 for a reply that was taken and 0 for one that was refused.
  int msg(uint16_t sub, const Bytes& body) {
    CMD_Command cmd{1, sub};
    return login.onEventLoginRead(&cmd, body.data(), static_cast<uint16_t>(body.size()));
  }
  const std::vector<std::string>& posted() { return zge::NotificationCenter::getInstance()->postedNames(); }
  MsgDispatch* dispatch() { return EntityMgr::instance()->getDispatch(); }

  Login login;
  Watcher watcher;
  tagLoginUserRecord user{};
  int userSets = 0, configSets = 0;
  std::string loginError;
  ServerConfigReply config;
  std::vector<int> games, recharge;
  // Both start at -1, so a 0 written by a reply differs from no write at all.
  int32_t flagInto = -1, flagXj = -1;
  std::string ggpic;
};

// The fixed part of a user record, 228 bytes; extension fields are appended behind it by the
// tests. Each call names a byte offset and a value, and these offsets are what the reader is
// checked against.
Bytes userFixed() {
  Body b(228);
  b.u16(0, 4).u8(2, 2).u32(4, 10001).i32(12, 5000).i32(16, 7).i32(20, 2).i32(24, 1).u32(36, 2).u32(40, 370);
  b.i32(44, 20).i32(48, 30);
  return b.bytes();
}

TEST_F(LoginTest, UserRecordFixedFields) {
  // The head with size 0 and type 0 ends the extension list, here before any field.
  ASSERT_EQ(1, msg(100, cat({userFixed(), head(0, 0)})));
  ASSERT_EQ(1, userSets);
  EXPECT_EQ(4, user.wFaceID);
  EXPECT_EQ(2, user.cbGender);
  EXPECT_EQ(10001u, user.dwUserID);
  EXPECT_EQ(5000, user.lGold);
  EXPECT_EQ(7, user.lWinCount);
  EXPECT_EQ(2, user.lSecondCount);
  EXPECT_EQ(1, user.lThirdCount);
  EXPECT_EQ(2u, user.dwLockServerID);
  EXPECT_EQ(370u, user.dwLockKindID);
  EXPECT_EQ(20, user.lCoupons);
  EXPECT_EQ(30, user.lAge);
}

// One row of the extension table: the bytes behind the fixed part, then the four texts expected in
// the record.
struct UserExtCase {
  const char* name;
  Bytes ext;
  const char* account;
  const char* nick;
  const char* phone;
  const char* location;
};

TEST_F(LoginTest, UserExtensionTable) {
  // 40 digits are too long for the phone field. The field is then passed over as a whole, and the
  // nickname behind it is still read.
  const Bytes phone40(40, '1');
  const UserExtCase cases[] = {
      {"account and nickname only", cat({head(4, 3), Bytes{'a', 'b', 'c', 0}, head(3, 11), text("bob"), head(0, 0)}), "abc",
       "bob", "", ""},
      {"oversized phone skipped", cat({head(40, 307), phone40, head(3, 11), text("bob")}), "", "bob", "", ""},
      {"field past the end ends the list", cat({head(3, 3), text("abc"), head(50, 306), text("xyz")}), "abc", "", "",
       ""},
      {"phone and GB2312 location",
       cat({head(11, 307), text("13800000000"), head(6, 306), text(standin::utf8ToGb("长沙市"))}), "", "",
       "13800000000", "长沙市"},
      {"full field without NUL", cat({head(32, 3), Bytes(32, 'z')}), "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "", "", ""},
  };
  // All rows go through the same Login object. The last row expects an empty phone right after a
  // row that set one, so nothing may carry over from one record to the next. It also fills a
  // 32-byte field completely: 31 characters are kept and the last place goes to the NUL.
  for (const UserExtCase& c : cases) {
    ASSERT_EQ(1, msg(100, cat({userFixed(), c.ext}))) << c.name;
    EXPECT_STREQ(c.account, user.szAccount) << c.name;
    EXPECT_STREQ(c.nick, user.szNickName) << c.name;
    EXPECT_STREQ(c.phone, user.szPhone) << c.name;
    EXPECT_STREQ(c.location, user.szLocation) << c.name;
    EXPECT_STREQ("", user.szEmail) << c.name;
    EXPECT_STREQ("", user.szQQ) << c.name;
  }
  // The conversation keeps the last account and nickname that came.
  EXPECT_EQ(std::string(31, 'z'), login.account());
  // The rows after the second bring no nickname; the record's field is then empty, but Login still
  // holds "bob".
  EXPECT_EQ("bob", login.nickname());
}

TEST_F(LoginTest, ContactDetailsNeverReachTheLog) {
  // Text logged earlier must not influence the searches below.
  zge::Log::clearCaptured();
  msg(100, cat({userFixed(), head(11, 307), text("13812345678"), head(9, 308), text("a@b.c.com"), head(6, 309),
                text("765432")}));
  // The phone number has to arrive first, since a reply that was never read would leave the log
  // empty as well.
  EXPECT_STREQ("13812345678", user.szPhone);
  EXPECT_FALSE(zge::Log::contains("13812345678"));
  EXPECT_FALSE(zge::Log::contains("a@b.c.com"));
  EXPECT_FALSE(zge::Log::contains("765432"));
}

TEST_F(LoginTest, ShortRepliesAreRefused) {
  Bytes fixed = userFixed();
  // One byte less than the 228 of the fixed part. The other sizes are likewise one below the
  // shortest accepted body: 455 for 456, 539 for 540, 123 for 124, 3 for 4, 36 for 37 and 273 for
  // 274.
  fixed.resize(227);
  EXPECT_EQ(0, msg(100, fixed));
  EXPECT_EQ(0, userSets);
  EXPECT_EQ(0, msg(7, Bytes(455, 0)));
  EXPECT_EQ(0, configSets);
  EXPECT_EQ(0, msg(456, Bytes(539, 0)));
  EXPECT_EQ(0, msg(460, Bytes(123, 0)));
  EXPECT_EQ(0, msg(101, Bytes(3, 0)));
  EXPECT_EQ(0, msg(105, Bytes(36, 0)));
  EXPECT_EQ(0, msg(111, Bytes(273, 0)));
  // A refused reply must not wake a waiting screen either.
  EXPECT_TRUE(posted().empty());
}

TEST_F(LoginTest, ServerConfiguration) {
  Body b(456);
  b.i32(0, 5000).i32(4, 20).i32(8, 9).i32(140, 1000).u32(144, 0x12345678).i32(164, 1000).i32(168, 3).i32(172, 2000);
  b.i32(176, 100).i32(180, 200).i32(184, 100).gb(192, 128, "赠送提示").text(324, 128, "10.0.0.9").i32(452, 9100);
  ASSERT_EQ(1, msg(7, b.bytes()));
  EXPECT_EQ(5000, config.registerReward);
  EXPECT_EQ(20, config.registerCoupons);
  EXPECT_EQ(0x12345678, config.featureWord);
  EXPECT_EQ(3, config.reliefPerDay);
  EXPECT_EQ(2000, config.reliefGold);
  EXPECT_STREQ("赠送提示", config.giftHint);
  EXPECT_STREQ("10.0.0.9", config.alternateHost);
  EXPECT_EQ(9100, config.alternatePort);
  // The flag was -1 before, so this reply has written 0 to it.
  EXPECT_EQ(0, flagInto);
  EXPECT_TRUE(posted().empty());
}

// Builds one 540-byte entry of the game list. The into flag is at offset 432, the second flag at
// 436 is fixed to 5, and the picture address starts at 440.
Bytes game(uint32_t id, int32_t into = 0) {
  Body b(540);
  b.u32(0, id).gb(4, 20, "游戏").i32(268, 1).i32(432, into).i32(436, 5).text(440, 100, "http://x/gg.png");
  return b.bytes();
}

TEST_F(LoginTest, GameListPostsOwnGameOnceAndTheEndOnce) {
  ASSERT_EQ(1, msg(456, game(370, 1)));
  ASSERT_EQ(1, msg(456, game(101)));
  // An entry with id 0 ends the list: it is not added to the games but posts the finishing
  // notification.
  ASSERT_EQ(1, msg(456, game(0)));
  EXPECT_EQ((std::vector<int>{370, 101}), games);
  // Two names for three replies: game 370 posts the first, game 101 posts none, and the end posts
  // the second.
  EXPECT_EQ((std::vector<std::string>{"MSG_UI_ANS_LOGINFINISH", "MSG_UI_ANS_GETCONFIGFINISH"}), posted());
  EXPECT_EQ(370, watcher.ownGameId);
  EXPECT_EQ(1, flagInto);
  EXPECT_EQ(5, flagXj);
  EXPECT_EQ("http://x/gg.png", ggpic);
}

TEST_F(LoginTest, SdkNameZeroForcesTheFlag) {
  loginHooks().sdkName = [] { return std::string("0"); };
  // The entry itself carries 0, so the 1 can only come from the hook's "0".
  msg(456, game(370, 0));
  EXPECT_EQ(1, flagInto);
  // Set back so that the next reply has to write the 1 itself; 101 is not the own game, yet the
  // flag is forced there too.
  flagInto = 0;
  msg(456, game(101));
  EXPECT_EQ(1, flagInto);
}

TEST_F(LoginTest, RechargeOptionsEndClosesTheList) {
  Body b(124);
  b.i32(0, 1).i32(4, 6).i32(8, 60000).gb(20, 100, "六元").raw(120, "A1", 2);
  ASSERT_EQ(1, msg(460, b.bytes()));
  // A body of zeros closes the list and adds no option, so only the amount 6 from offset 4 of the
  // first body remains.
  ASSERT_EQ(1, msg(460, Bytes(124, 0)));
  EXPECT_EQ(std::vector<int>{6}, recharge);
}

TEST_F(LoginTest, RefusalWhileRegisteringFiresEventSixEvenWithoutText) {
  // This switch decides how a 101 reply is read: as a failed registration while it is set,
  // otherwise as a failed login.
  dispatch()->setRegistering(true);
  Body code(4);
  code.u32(0, 4);
  Bytes body = cat({code.bytes(), text(standin::utf8ToGb("已注册")), Bytes{0}});
  ASSERT_EQ(1, msg(101, body));
  EXPECT_EQ(1, watcher.failed);
  EXPECT_EQ("已注册", watcher.failText);
  EXPECT_FALSE(dispatch()->isRegistering());
  EXPECT_TRUE(posted().empty());

  // The first refusal cleared the switch, so it is set again. This body is just the 4-byte code,
  // and the event must still come, with an empty text.
  dispatch()->setRegistering(true);
  ASSERT_EQ(1, msg(101, code.bytes()));
  EXPECT_EQ(2, watcher.failed);
  EXPECT_EQ("", watcher.failText);
  EXPECT_FALSE(dispatch()->isRegistering());
}

TEST_F(LoginTest, RefusedLoginStoresTheTextAndPosts) {
  Body code(4);
  code.u32(0, 1);
  // The last byte counts as the end of the text even when it is not NUL.
  ASSERT_EQ(1, msg(101, cat({code.bytes(), text("wrong!")})));
  EXPECT_EQ("wrong", loginError);
  EXPECT_EQ(std::vector<std::string>{"MSG_UI_ANS_LOGINFAIL"}, posted());
  // Without the registering switch the same command must not raise the registration event.
  EXPECT_EQ(0, watcher.failed);
}

TEST_F(LoginTest, AcceptedRegistrationCountsOnceAndKeepsThePasswordProtected) {
  // The reply has no body, so the account and password that get saved are the ones given here
  // beforehand.
  login.setUserLogin("alice", "s3cret-pw");
  // Starting at 2 tells adding one, which gives 3, from simply storing 1.
  zge::UserDefault::getInstance()->setIntegerForKey(kAccountCountKey, 2);
  dispatch()->setRegistering(true);
  ASSERT_EQ(1, msg(102, {}));
  EXPECT_EQ(1, watcher.done);
  EXPECT_EQ(3, zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey));
  EXPECT_FALSE(dispatch()->isRegistering());
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ("alice", zge::UserDefault::getInstance()->getStringForKey(kAccountKey));
  EXPECT_EQ("s3cret-pw", zge::ProtectedStore::getInstance()->get(kPasswordKey));
  std::string settingsFile;
  // The settings file is read as plain bytes, because asking for a key would not show a password
  // stored under another one.
  zge::FileUtils::getInstance()->readFile(zge::UserDefault::getInstance()->filePath(), settingsFile);
  EXPECT_EQ(std::string::npos, settingsFile.find("s3cret-pw"));
  EXPECT_FALSE(zge::Log::contains("s3cret-pw"));

  // With the switch cleared, the same command is an ordinary login: it posts its notification and
  // leaves the count at 3.
  ASSERT_EQ(1, msg(102, {}));
  EXPECT_EQ(3, zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey));
  EXPECT_EQ(std::vector<std::string>{"MSG_UI_LOGIN_LOGINFINISH"}, posted());
}

TEST_F(LoginTest, PasswordRecoveryAndAccountListAreTerminated) {
  Body pass(37);
  // The 4-byte result and 33 password characters fill the 37 bytes with no room for a NUL, so the
  // reader has to end the text itself and not run on into the message behind it.
  pass.i32(0, 0).raw(4, std::string(33, '7').data(), 33);
  ASSERT_EQ(1, msg(105, cat({pass.bytes(), text(standin::utf8ToGb("已重置")), Bytes{0}})));
  EXPECT_EQ(0, watcher.passResult);
  EXPECT_EQ(std::string(33, '7'), watcher.newPassword);
  EXPECT_EQ("已重置", watcher.passMessage);

  Body list(274);
  // The same case for the account list: 4 + 270 fills all 274 bytes, and nothing follows.
  list.i32(0, 0).raw(4, std::string(270, 'a').data(), 270);
  ASSERT_EQ(1, msg(111, list.bytes()));
  EXPECT_EQ(std::string(270, 'a'), watcher.accounts);
}

}  // namespace
