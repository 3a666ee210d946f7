// The registration screen: the random proposals, the display length, the input prompts, the
// refusal and where a success leads.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "EntryKit.h"
#include "ServedEntryTest.h"
#include "support/Driver.h"
#include "lobby/LoginLayer.h"
#include "lobby/RegistScene.h"
#include "lobby/SelectButton.h"
#include "platform/engine/EditBox.h"
#include "tools/standin/StandinServers.h"
#include "zv_myclass/GraySprite.h"
#include "zv_net/Login.h"

namespace {

// Checks the rules for proposed accounts and passwords over long runs of seeds, then works the
// registration scene through typed input up to the scene it leads to. The rule tests call static
// functions and need no scene or server. The screen tests set the server rules and the account
// count first, show the scene, type and tap, and then pump frames until the network answers or
// advance the clock past a delay. Where a success leads is decided by flags in g_GlobalUnits,
// which the tests set directly or fetch from the server.
TEST(RegistRules, AccountsAreTenCharactersInTheirTwoPatternsOverManySeeds) {
  int patterns[2] = {};
  for (long seed = 1; seed <= 3000; ++seed) {
    // A fixed seed for each round makes the run repeatable: a failure comes back with the same
    // seed and the same account.
    srand48(seed);
    const std::string a = RegistScene::createAccount();
    ASSERT_EQ(a.size(), 10u) << a;
    const bool lettersFirst = std::isalpha(static_cast<unsigned char>(a[0]));
    // Length of the opening run of one kind. In "abc1234567" it is 3 and digits must follow; in
    // "123Abcdefg" it is also 3, and only the character at index 3 may be a capital.
    size_t lead = 0;
    while (lead < a.size() && (lettersFirst ? std::isalpha(static_cast<unsigned char>(a[lead]))
                                            : std::isdigit(static_cast<unsigned char>(a[lead]))))
      ++lead;
    ASSERT_GE(lead, 2u) << a;
    ASSERT_LE(lead, 5u) << a;
    for (size_t i = lead; i < a.size(); ++i) {
      if (lettersFirst) {
        ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(a[i]))) << a;
      } else if (i == lead && std::isupper(static_cast<unsigned char>(a[i]))) {
        continue;  // the one capital after the digits
      } else {
        ASSERT_TRUE(std::islower(static_cast<unsigned char>(a[i]))) << a;
      }
    }
    // A capital only leads the letters.
    for (size_t i = 1; i < a.size(); ++i)
      if (std::isupper(static_cast<unsigned char>(a[i]))) ASSERT_TRUE(!lettersFirst && i == lead) << a;
    // The bool serves as the index: 0 counts the accounts that begin with digits, 1 those that
    // begin with letters.
    ++patterns[lettersFirst];
  }
  // An even split of 3000 would be 1500 each, so 1200 leaves ample room for chance but still
  // catches a lopsided choice.
  EXPECT_GT(patterns[0], 1200);
  EXPECT_GT(patterns[1], 1200);
}

TEST(RegistRules, PasswordsAreDMostlyAndILOOtherwiseThenFiveDigits) {
  int d = 0, other = 0;
  for (long seed = 1; seed <= 2600; ++seed) {
    srand48(seed);
    const std::string p = RegistScene::createPassword();
    ASSERT_EQ(p.size(), 6u);
    ASSERT_TRUE(p[0] == 'd' || p[0] == 'i' || p[0] == 'l' || p[0] == 'o') << p;
    for (size_t i = 1; i < 6; ++i) ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(p[i]))) << p;
    (p[0] == 'd' ? d : other)++;
  }
  // 23 of 26 against 3 of 26.
  EXPECT_NEAR(d / 2600.0, 23 / 26.0, 0.03);
  // Of 2600 passwords about 2300 should begin with d and 300 with another letter; 0.03 allows 78
  // either way.
  EXPECT_NEAR(other / 2600.0, 3 / 26.0, 0.03);
}

TEST(RegistRules, DisplayLength) {
  struct Case {
    const char* text;
    float length;
  } cases[] = {{"ab中", 4}, {"中", 2}, {"abcdefghijklm", 13}, {"a.", 1}, {"a...", 3}, {"", 0}, {"中文ab12", 8}};
  // A Chinese character counts two and a Latin letter or digit one, so the last text gives 2 + 2 +
  // 4 = 8. Dots do not simply add one each: "a." stays at 1 while "a..." gives 3.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RegistScene::checkLength(c.text), c.length) << c.text;
}

class RegisterScreen : public entry::ServedEntryTest {
 protected:
  void SetUp() override {
    ServedEntryTest::SetUp();
    // Marks the login slot, so that leaving by Back can be told by its name without building the
    // real login screen.
    markSlot(ScreenRegistry::LoginScene, "login-mark");
  }
  RegistScene* screen() { return entry::first<RegistScene>("RegistScene"); }
  // Empties both boxes directly, because the screen may have filled in its own proposals, then
  // types and taps like a player. An empty argument is not typed, which leaves that box empty. The
  // registration scene must already be showing, and the answer is not waited for.
  void typeAndRegister(const std::string& account, const std::string& password) {
    screen()->accountBox()->setText("");
    screen()->passwordBox()->setText("");
    zge::Person person;
    if (!account.empty()) person.type(zge::Look::name("register-account"), account);
    if (!password.empty()) person.type(zge::Look::name("register-password"), password);
    person.tap(zge::Look::name("register-button"));
  }
};

TEST_F(RegisterScreen, InputPromptsKeepTheTypedValues) {
  // With nothing listening, the one valid pair at the end of the table passes the input checks and
  // then fails to connect, which gives prompt 2.
  pointLoginAt(entry::closedPort());
  show(RegistScene::scene());
  struct Case {
    const char* account;
    const char* password;
    int prompt;
  } cases[] = {{"", "pw1234", 14},      {"player01", "", 15},          {"abc", "pw1234", 5},
               {"player01", "abc", 5},  {"abcdefghijklm", "pw1234", 5}, {"01player", "pw1234", 7},
               {"player01", "pw12.4", 7}, {"player01", "pw1234", 2}};
  // An empty account gives 14 and an empty password 15. Lengths of 3 or 13 give 5, while an
  // account that begins with a digit or a password with a dot gives 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.password);
    typeAndRegister(c.account, c.password);
    EXPECT_EQ(entry::promptTypes(), std::vector<int>{c.prompt});
    EXPECT_EQ(screen()->accountBox()->getText(), c.account);
    // Closes the prompt before the next pass; otherwise the next list would hold the old type as
    // well.
    for (zge::Node* box : entry::allOfKind("PromptBox")) static_cast<PromptBox*>(box)->closeAction();
    stepFrames(1);
  }
}

TEST_F(RegisterScreen, AFourthAccountOnADeviceGetsEmptyBoxes) {
  show(RegistScene::scene());
  EXPECT_EQ(screen()->accountBox()->getText().size(), 10u);
  EXPECT_EQ(screen()->passwordBox()->getText().size(), 6u);
  // Three accounts are now on record. The scene is shown anew because the proposals are made when
  // it is built.
  zge::UserDefault::getInstance()->setIntegerForKey(kAccountCountKey, 3);
  show(RegistScene::scene());
  EXPECT_EQ(screen()->accountBox()->getText(), "");
  EXPECT_EQ(screen()->accountBox()->getPlaceHolder(), "请输入用户名");
}

TEST_F(RegisterScreen, ARefusalShowsTheServersTextAndNoLaterTimeOutPrompt) {
  standin::LoginRules rules;
  rules.refuseRegistrations = 1;
  startServers(rules);
  show(RegistScene::scene());
  typeAndRegister("player01", "pw1234");
  ASSERT_TRUE(pumpUntil([] { return !entry::promptTypes().empty(); }));
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{5});
  // Type 5 also stands for a wrong length, so the text is checked to tell the server's refusal
  // apart.
  EXPECT_NE(zge::findByText("注册人数过多，请稍后再试"), nullptr);
  // A time-out left running after the refusal would add its own prompt within these 16 seconds.
  advance(16);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{5});
}

TEST_F(RegisterScreen, SuccessLeadsToTheLobbyOrTheHallByTheFlag) {
  for (int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    startServers();
    show(RegistScene::scene());
    typeAndRegister(flag ? "player01" : "player02", "pw1234");
    // screen() is null when another scene is showing, so it is tested before use.
    ASSERT_TRUE(pumpUntil([this] { return screen() && screen()->registrationOver(); }));
    // Set once the registration is over, so no answer from the server can replace it; the screen
    // reads the flag as it leaves.
    g_GlobalUnits.m_nlFlagInto = flag;
    EXPECT_NE(zge::findByName("register-over"), nullptr);
    advance(3.5);
    EXPECT_EQ(entry::sceneName(), flag ? "lobby-mark" : "hall-mark");
    servers.stop();
  }
}

TEST_F(RegisterScreen, TheFirstAccountGoesStraightToATableWhenTheConfigurationAsks) {
  standin::LoginRules rules;
  rules.newPlayerToTable = 1;
  startServers(rules);
  markSlot(ScreenRegistry::TableScene, "table-mark");
  // The configuration (with its flag) and the game servers, as the loading screen left them.
  zvtest::Driver* d = new zvtest::Driver();
  // Must come after the server start and before the scene: it carries the server's new-player flag
  // into g_GlobalUnits, which the ASSERT below confirms.
  ASSERT_TRUE(d->fetchConfig());
  d->release();
  ASSERT_EQ(g_GlobalUnits.m_nNewPlayerToTable, 1);
  show(RegistScene::scene());
  typeAndRegister("player03", "pw1234");
  ASSERT_TRUE(pumpUntil([this] { return screen() && screen()->registrationOver(); }));
  advance(3.5);
  // Getting to the table takes more exchanges with the server after the delay, so frames are
  // pumped until it shows instead of advancing a fixed time.
  ASSERT_TRUE(pumpUntil([] { return entry::sceneName() == "table-mark"; }, 5));
}

TEST_F(RegisterScreen, TappingTheChosenSideAgainChangesItsFace) {
  show(RegistScene::scene());
  SelectButton* chooser = screen()->chooser();
  // 2 is the girl's side, 1 the boy's; the side not chosen has its button greyed.
  ASSERT_EQ(chooser->getSelect(), 2);
  zge::Person person;
  person.tap(zge::Look::name("select-boy"));
  EXPECT_EQ(chooser->getSelect(), 1);
  EXPECT_EQ(chooser->boyButton()->getGray(), 0);
  EXPECT_EQ(chooser->girlButton()->getGray(), 1);
  int changed = 0;
  for (int i = 0; i < 20; ++i) {
    const int before = chooser->getFace();
    person.tap(zge::Look::name("select-boy"));
    changed += chooser->getFace() != before;
    EXPECT_GE(chooser->getFace(), 1);
    EXPECT_LE(chooser->getFace(), 8);
  }
  // A new face may happen to equal the old one, so 11 changes in 20 taps are enough.
  EXPECT_GT(changed, 10);
  const int face = chooser->getFace();
  person.tap(zge::Look::name("select-girl"));
  EXPECT_EQ(chooser->getSelect(), 2);
  // Going over to the other side keeps the face; only a tap on the side already chosen draws a new
  // one.
  EXPECT_EQ(chooser->getFace(), face);
}

TEST_F(RegisterScreen, BackGoesToTheLoginScreenExceptUnderAPrompt) {
  show(RegistScene::scene());
  // The empty account raises a prompt, and the first Back must then leave the scene as it is.
  typeAndRegister("", "pw1234");
  zge::pressBack();
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "register");
  for (zge::Node* box : entry::allOfKind("PromptBox")) static_cast<PromptBox*>(box)->closeAction();
  stepFrames(1);
  zge::pressBack();
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "login-mark");
}

}  // namespace
