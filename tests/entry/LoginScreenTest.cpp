// The login screen: the quick registration of a fresh device, a typed login, the time-outs,
// the update prompt, the Back key per channel, the account drop-down and the spinner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "EntryKit.h"
#include "ServedEntryTest.h"
#include "support/Driver.h"
#include "tools/standin/PacketServer.h"
#include "core/JavaNatives.h"
#include "lobby/LoginLayer.h"
#include "lobby/RegistScene.h"
#include "platform/engine/EditBox.h"
#include "tools/standin/StandinServers.h"
#include "zv_myclass/ListViewLayer.h"
#include "platform/engine/Log.h"
#include "zv_net/Login.h"

namespace {

// Drives the login scene from outside, by typed input, key presses and hand-posted notifications,
// and checks which scene, prompts and spinners follow. A test first puts the stored account, the
// flags and the server in place and only then shows the scene, because what is stored decides how
// the screen starts. Prompts are compared as a whole list of type numbers, so a surplus prompt
// fails as surely as a wrong one. The static flags of LoginLayer and the fields of g_GlobalUnits
// are shared with the scene, and a few tests change them while it is up.
class LoginScreen : public entry::ServedEntryTest {
 protected:
  void SetUp() override {
    ServedEntryTest::SetUp();
    // Set after the base set-up, so that this is the value a test starts from. With 1 a finished
    // login leads to lobby-mark, with 0 to hall-mark.
    g_GlobalUnits.m_nlFlagInto = 1;
  }
  // A remembered account: the screen then starts with no request of its own.
  void remember() {
    // The name and the password live in two different stores, and the typed login below checks
    // that the password keeps to its own.
    zge::UserDefault::getInstance()->setStringForKey(kAccountKey, "someone");
    zge::ProtectedStore::getInstance()->set(kPasswordKey, "pw1234");
  }
  LoginLayer* screen() { return entry::first<LoginLayer>("LoginLayer"); }
  // Counts the spinner nodes instead of looking for one, so a second spinner laid over the first
  // is noticed.
  int spinners() { return static_cast<int>(entry::allOfKind("DoLoginWaitting").size()); }
};

TEST_F(LoginScreen, AFreshDeviceRegistersAtOnceWithoutAPrompt) {
  startServers();
  show(LoginLayer::scene());
  ASSERT_NE(screen(), nullptr);
  // Nothing is stored here, so the screen has to register by itself; no tap follows in this test.
  EXPECT_TRUE(screen()->registerWhenNone());
  ASSERT_TRUE(pumpUntil([] { return entry::sceneName() == "lobby-mark"; }));
  EXPECT_TRUE(entry::promptTypes().empty());
  EXPECT_EQ(servers.accounts().count(), 1u);
  EXPECT_EQ(zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey), 1);
}

TEST_F(LoginScreen, ATypedLoginGoesToTheHallWhenTheFlagSaysSoAndThePasswordStaysProtected) {
  standin::LoginRules rules;
  // The flag is set to 0 twice: here for what the server hands out, and further down for the
  // client's own copy, which SetUp left at 1.
  rules.flagInto = 0;
  startServers(rules);
  zvtest::Driver* d = new zvtest::Driver();
  ASSERT_TRUE(d->registerAccount("typed01", "secret9"));
  d->release();
  // This stored name only keeps the screen from registering a new account by itself; the login
  // uses the typed one.
  zge::UserDefault::getInstance()->setStringForKey(kAccountKey, "x");
  g_GlobalUnits.m_nlFlagInto = 0;
  show(LoginLayer::scene());
  zge::Person person;
  ASSERT_TRUE(person.type(zge::Look::name("login-account"), "typed01"));
  ASSERT_TRUE(person.type(zge::Look::name("login-password"), "secret9"));
  ASSERT_TRUE(person.tap(zge::Look::name("login-button")));
  ASSERT_TRUE(pumpUntil([] { return entry::sceneName() == "hall-mark"; }));
  EXPECT_FALSE(LoginLayer::s_isLogin);
  EXPECT_EQ(zge::ProtectedStore::getInstance()->get(kPasswordKey), "secret9");
  EXPECT_FALSE(zge::UserDefault::getInstance()->hasKey(kPasswordKey));
  // Searches the raw file for the password, so a copy saved under some other key would be found
  // too.
  EXPECT_EQ(zvtest::readAll(zge::UserDefault::getInstance()->filePath()).find("secret9"), std::string::npos);
}

TEST_F(LoginScreen, ARefusalAfterTheTimeOutShowsNothingMore) {
  // A listener that accepts and stays silent.
  zvstandin::PacketServer silent;
  // The handler neither answers nor closes, so only the screen's own time-out can end the login.
  silent.setHandler([](zvstandin::PacketServer::Connection&, uint16_t, uint16_t, const std::vector<uint8_t>&) {});
  ASSERT_TRUE(silent.start(0));
  pointLoginAt(silent.port());
  zge::UserDefault::getInstance()->setStringForKey(kAccountKey, "someone");
  zge::ProtectedStore::getInstance()->set(kPasswordKey, "pw1234");
  show(LoginLayer::scene());
  ASSERT_EQ(screen()->accountBox()->getText(), "someone");
  zge::Person().tap(zge::Look::name("login-button"));
  EXPECT_EQ(spinners(), 1);
  // The two steps stand on either side of 30 seconds: nothing may show at 29.9, and prompt 3 must
  // be there at 30.1.
  advance(29.9);
  EXPECT_TRUE(entry::promptTypes().empty());
  advance(0.2);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{3});
  EXPECT_EQ(spinners(), 0);
  std::strncpy(g_GlobalUnits.m_szLoginError, "账号或密码错误", sizeof g_GlobalUnits.m_szLoginError - 1);
  // Posts the refusal by hand once the time-out has already been reported. The list must still
  // hold the single 3, so the screen has to ignore an answer to a login it has given up.
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_LOGINFAIL");
  stepFrames(1);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{3});
  silent.stop();
}

TEST_F(LoginScreen, TheUpdatePromptSuppressesTheSiblingAppsAutoLogin) {
  host()->loadConfigText(R"({"isUpdateVision": 1})");
  zge::UserDefault::getInstance()->setStringForKey(kAccountKey, "sibling1");
  zge::ProtectedStore::getInstance()->set(kPasswordKey, "pw1234");
  // Set before the scene is built, which has to use the flag up: were it still true afterwards, it
  // would carry over to the next login screen.
  LoginLayer::isOtherStartThis = true;
  show(LoginLayer::scene());
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{21});
  EXPECT_FALSE(LoginLayer::isOtherStartThis);
  // An account and a password are stored and the sibling flag was set, yet no spinner may appear,
  // as no login starts under the update prompt.
  EXPECT_EQ(spinners(), 0);
  EXPECT_EQ(host()->countCalls("isUpdateVision"), 1);
}

TEST_F(LoginScreen, TheBackKeyPerChannel) {
  struct Case {
    const char* channel;
    bool sdkHandles;
  } cases[] = {{"360", true}, {"uc", true}, {"baidu", true}, {"oppo", true}, {"zv", false}, {"wangsu", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(LoginLayer::backKeyGoesToSdk(c.channel), c.sdkHandles);
  }
  sSDKName = "360";
  remember();
  show(LoginLayer::scene());
  // Drops the calls made while the scene was being built, so the count below belongs to the Back
  // key alone.
  host()->clearCalls();
  zge::pressBack();
  stepFrames(1);
  EXPECT_EQ(host()->countCalls("systemKeyBack"), 1);
  EXPECT_EQ(entry::sceneName(), "login");
}

TEST_F(LoginScreen, PickingAnAccountFromTheDropDownGivesTheControlsBack) {
  startServers();
  zge::UserDefault::getInstance()->setStringForKey(kAccountKey, "someone");
  zge::ProtectedStore::getInstance()->set(kPasswordKey, "pw1234");
  show(LoginLayer::scene());
  tagUserListObj* list = new tagUserListObj();
  // The names travel as one string with a '}' after each, the last included: this one holds two
  // accounts, alpha01 and beta02.
  std::strcpy(list->accounts, "alpha01}beta02}");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_USERLIST", list);
  // Gives back the reference that came with new. It has to wait until after the post, since the
  // object must live while observers read it.
  list->release();
  stepFrames(1);
  LoginLayer* s = screen();
  ASSERT_NE(s->listView(), nullptr);
  EXPECT_FALSE(s->accountBox()->isEnabled());
  tagUserObj* picked = tagUserObj::create("beta02");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_USERSEND", picked);
  stepFrames(1);
  EXPECT_EQ(s->listView(), nullptr);
  EXPECT_EQ(zge::findByFrame("list_back.png"), nullptr);
  // The open list had locked the account box. Picking a name must unlock both boxes, since the
  // password is emptied and has to be typed again.
  EXPECT_TRUE(s->accountBox()->isEnabled());
  EXPECT_TRUE(s->passwordBox()->isEnabled());
  EXPECT_EQ(s->accountBox()->getText(), "beta02");
  EXPECT_EQ(s->passwordBox()->getText(), "");
  // Picking a name leaves this mode off, whereas the answer to a password reset turns it on.
  EXPECT_FALSE(s->findMode());
}

TEST_F(LoginScreen, ASecondSdkLoginKeepsOneSpinner) {
  remember();
  show(LoginLayer::scene());
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SDKLOGINFINISH");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SDKLOGINFINISH");
  stepFrames(1);
  EXPECT_EQ(spinners(), 1);
  // Steps past 15 seconds, half the wait of a typed login. If each notification had left its own
  // timer or spinner, a second prompt or a leftover spinner would show here.
  advance(15.1);
  EXPECT_EQ(spinners(), 0);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{3});
}

TEST_F(LoginScreen, QuickRegistrationStopsAfterThreeRefusalsWithTheServersText) {
  standin::LoginRules rules;
  // Far more refusals than the screen may use up. The server counts them down, so three rounds
  // leave 100 - 3 = 97.
  rules.refuseRegistrations = 100;
  startServers(rules);
  show(LoginLayer::scene());
  ASSERT_TRUE(pumpUntil([] { return !entry::promptTypes().empty(); }));
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{5});
  EXPECT_EQ(spinners(), 0);
  EXPECT_EQ(servers.login()->faults().refuseRegistrations.load(), 97u);
  // The condition never holds, so this simply runs frames for 0.3 seconds. A fourth round in that
  // time would bring the counter to 96.
  pumpUntil([] { return false; }, 0.3);
  EXPECT_EQ(servers.login()->faults().refuseRegistrations.load(), 97u);
}

TEST_F(LoginScreen, TheLoginFlagLeavesWithTheScreenOnTheSiblingAppPath) {
  remember();
  show(LoginLayer::scene());
  EXPECT_TRUE(LoginLayer::s_isLogin);
  // The hook has to be set before it can be called, hence the ASSERT in front of the call.
  ASSERT_TRUE(CGlobalUnits::s_loginScreenUp);
  EXPECT_TRUE(CGlobalUnits::s_loginScreenUp());
  // Set only after the scene is up, so that the finish notification below, and not the start of
  // the screen, takes the sibling path.
  LoginLayer::isOtherStartThis = true;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_LOGINFINISH");
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "lobby-mark");
  EXPECT_FALSE(LoginLayer::s_isLogin);
  // The hook is called once more after the screen has gone: it must still answer, and now with
  // false.
  EXPECT_FALSE(CGlobalUnits::s_loginScreenUp());
}

TEST_F(LoginScreen, AnEmptyAccountAsksToRegisterAndTheOnlineCountIsAboveTheBase) {
  g_GlobalUnits.m_lOnlineBase = 5000;
  zge::UserDefault::getInstance()->setStringForKey(kAccountKey, "someone");
  zge::ProtectedStore::getInstance()->set(kPasswordKey, "pw1234");
  show(LoginLayer::scene());
  auto* online = dynamic_cast<zge::LabelTTF*>(zge::findByName("login-online"));
  ASSERT_NE(online, nullptr);
  long shown = 0;
  ASSERT_EQ(std::sscanf(online->getString().c_str(), "在线 %ld 人", &shown), 1);
  // The label shows the base plus an addition below 1000, so a base of 5000 gives 5000 to 5999.
  EXPECT_GE(shown, 5000);
  EXPECT_LT(shown, 6000);
  // Emptied only after the scene has started with a stored account; prompt 13 therefore comes from
  // the tap and not from the start-up check.
  screen()->accountBox()->setText("");
  zge::Person().tap(zge::Look::name("login-button"));
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{13});
}

}  // namespace

namespace {

TEST_F(LoginScreen, TheResetPasswordGoesIntoTheBoxAndNeverIntoTheLog) {
  remember();
  // Capture starts before the scene is shown, so the log of the whole exchange is searched.
  zge::Log::setCapture(true);
  show(LoginLayer::scene());
  tagGetPassObj* answer = new tagGetPassObj();
  std::strcpy(answer->newPassword, "731904");
  std::strcpy(answer->message, "密码已重置");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_FINDPASS", answer);
  answer->release();
  stepFrames(1);
  EXPECT_EQ(screen()->passwordBox()->getText(), "731904");
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{1});
  // Finding the message proves that the capture works; without this the missing password below
  // would prove nothing.
  EXPECT_TRUE(zge::Log::contains("密码已重置"));
  EXPECT_FALSE(zge::Log::contains("731904"));
  EXPECT_TRUE(screen()->findMode());
  zge::Log::setCapture(false);
}

TEST(QuickRegisterSeed, RoundsWithinOneSecondDrawDifferentAccounts) {
  // Each round seeds through seedOnce: only the first call seeds, so the rounds go on drawing.
  RegistScene::seedOnce();
  const std::string first = RegistScene::createAccount();
  // Seeding again with the same number would restart the sequence and draw the first account a
  // second time.
  RegistScene::seedOnce();
  const std::string second = RegistScene::createAccount();
  EXPECT_NE(first, second);
}

}  // namespace
