// The match hall: an empty strip, the cards from fixture matches, the sign-up rules and time
// states, the sign-up sent before it counts, the shop opened only once the hall is going, and
// the details panel.
#include <gtest/gtest.h>

#include <cstring>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "platform/engine/Label.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/TestKit.h"
#include "rewards/BiSaiChangDialog.h"
#include "rewards/BiSaiChangItem.h"
#include "rewards/MatchDetailTabLayer.h"
#include "share/ShareTestUtil.h"
#include "tools/standin/StandinServers.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/MsgDispatch.h"

namespace {

// Allocates a match that the caller puts into g_GlobalUnits.m_matchServers, where TearDown deletes
// it. The dates run from 2020 to 2099 and the times over the whole day, so the match counts as
// running whenever the test is run.
tagGameMatchServer* fixtureMatch(uint32_t id, uint16_t type, const char* name) {
  auto* m = new tagGameMatchServer();
  m->dwMatchID = id;
  m->wMatchType = type;
  std::snprintf(m->szMatchName, sizeof m->szMatchName, "%s", name);
  std::snprintf(m->szTimeDesc, sizeof m->szTimeDesc, "每天20:00");
  std::snprintf(m->szAwardDesc, sizeof m->szAwardDesc, "冠军10万金币");
  std::snprintf(m->szStartDate, sizeof m->szStartDate, "2020-1-1");
  std::snprintf(m->szEndDate, sizeof m->szEndDate, "2099-12-31");
  std::snprintf(m->szStartTime, sizeof m->szStartTime, "0:0:0");
  std::snprintf(m->szEndTime, sizeof m->szEndTime, "23:59:59");
  m->wMinPlayers = 3;
  m->wMaxPlayers = 30;
  m->wRounds = 5;
  return m;
}

class MatchHallTest : public sharetest::ShareTest {
 protected:
  // The global lists hold plain pointers to records made with new. Deleting and clearing belong
  // together, or the next test would find pointers to freed matches and rules.
  void TearDown() override {
    for (auto* m : g_GlobalUnits.m_matchServers) delete m;
    g_GlobalUnits.m_matchServers.clear();
    for (auto* r : g_GlobalUnits.m_matchRules) delete r;
    g_GlobalUnits.m_matchRules.clear();
    sharetest::ShareTest::TearDown();
  }
  BiSaiChangDialog* open() {
    auto* d = dynamic_cast<BiSaiChangDialog*>(DialogRegistry::create("BiSaiChangDialog"));
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and does
    // not compile in a function that returns a pointer. The caller can therefore get null.
    EXPECT_NE(nullptr, d);
    // Lets the opening animation end, so that the buttons are in place when a test taps them.
    advance(1.5);
    return d;
  }
  // Points the client at a local port where the test runs no server, so a connection attempt
  // fails.
  void noLoginServer() {
    zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
    zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, 1);
  }
};

TEST_F(MatchHallTest, AnEmptyListShowsTheFrameWithAnEmptyStrip) {
  BiSaiChangDialog* d = open();
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(BiSaiChangDialog::isShowed);
  EXPECT_TRUE(d->cards().empty());
  EXPECT_EQ(0, d->getContainer()->getContentSize().width);
  EXPECT_TRUE(zge::shownOnScreen(d->getFrame()->getPanel()));
}

TEST_F(MatchHallTest, CardsComeFromTheMatchListThreeHundredApart) {
  g_GlobalUnits.m_matchServers = {fixtureMatch(1, 1, "常规赛"), fixtureMatch(2, 8, "回馈赛")};
  BiSaiChangDialog* d = open();
  ASSERT_EQ(2u, d->cards().size());
  // Two cards of 300 each make a strip of 600, and the second card starts at 300.
  EXPECT_EQ(600, d->getContainer()->getContentSize().width);
  EXPECT_EQ(300, d->cards()[1]->getPositionX());
  EXPECT_TRUE(shows("常规赛"));
  EXPECT_TRUE(shows("对局5局"));
  EXPECT_TRUE(shows("冠军10万金币"));
}

// Field a is the gold asked for and b the coupons; 0 sets no condition.
struct SignCase {
  const char* name;
  uint16_t age;
  int32_t a, b;
  uint16_t level;
  BiSaiChangItem::SignUp expect;
};

// The user: age 20, 1000 gold, 10 coupons, level 2. Conditions are tested in the card's order:
// age, gold (shown with the gold icon), coupons, level.
TEST(MatchRules, SignUpConditionsInOrder) {
  // Some rows fail several conditions to show which is reported first. "age above" fails all four
  // and gives the age; "gold short" fails gold, coupons and level and gives the gold. Having
  // exactly the amount passes: 1000 gold is enough for 1000, but not for 1001.
  const SignCase cases[] = {
      {"none", 0, 0, 0, 0, BiSaiChangItem::SIGN_OK},
      {"age equal passes", 20, 0, 0, 0, BiSaiChangItem::SIGN_OK},
      {"age above", 21, 5000, 50, 5, BiSaiChangItem::SIGN_AGE},
      {"gold held", 0, 1000, 0, 0, BiSaiChangItem::SIGN_OK},
      {"gold short", 0, 1001, 50, 5, BiSaiChangItem::SIGN_GOLD},
      {"coupons short", 0, 500, 11, 5, BiSaiChangItem::SIGN_COUPONS},
      {"coupons held", 0, 0, 10, 0, BiSaiChangItem::SIGN_OK},
      {"level short", 0, 0, 0, 3, BiSaiChangItem::SIGN_LEVEL},
      {"level held", 0, 0, 0, 2, BiSaiChangItem::SIGN_OK},
  };
  for (const SignCase& c : cases) {
    tagGameMatchServer m;
    m.wMinAge = c.age;
    m.lConditionA = c.a;
    m.lConditionB = c.b;
    m.wLevel = c.level;
    EXPECT_EQ(c.expect, BiSaiChangItem::signUpCheck(m, 20, 1000, 10, 2)) << c.name;
  }
  // Each refusal's words match its icon; gold and level lead to the shop.
  EXPECT_NE(nullptr, std::strstr(BiSaiChangItem::refusalText(BiSaiChangItem::SIGN_GOLD), "金币"));
  EXPECT_NE(nullptr, std::strstr(BiSaiChangItem::refusalText(BiSaiChangItem::SIGN_COUPONS), "礼券"));
  EXPECT_TRUE(BiSaiChangItem::refusalOpensShop(BiSaiChangItem::SIGN_GOLD));
  EXPECT_TRUE(BiSaiChangItem::refusalOpensShop(BiSaiChangItem::SIGN_LEVEL));
  // Coupons are the refusal tested here that does not lead to the shop.
  EXPECT_FALSE(BiSaiChangItem::refusalOpensShop(BiSaiChangItem::SIGN_COUPONS));
}

// The expected state is 0 before the match, 1 while it is open and 2 once it is over.
struct TimeCase {
  const char* name;
  const char *startDate, *endDate, *startTime, *endTime;
  int h, m, s;
  int expect;
};

// Today is 2026-12-26.
TEST(MatchRules, TheTimeStateTable) {
  // The end time is inclusive: 12:30:00 is still 1, and 12:30:01 is 2. Numbers may come without a
  // leading zero. A date that cannot be compared does not shut the match; the time of day alone
  // then decides, so 11:00 between 10:00 and 12:30 gives 1.
  const TimeCase cases[] = {
      {"before the start date", "2026-12-27", "2026-12-31", "0:0:0", "23:0:0", 12, 0, 0, 0},
      {"after the end date", "2026-12-1", "2026-12-25", "0:0:0", "23:0:0", 12, 0, 0, 2},
      {"before the start time", "2026-12-26", "2026-12-26", "13:0:0", "14:0:0", 12, 59, 59, 0},
      {"end time exactly", "2026-12-26", "2026-12-26", "10:0:0", "12:30:00", 12, 30, 0, 1},
      {"one second later", "2026-12-26", "2026-12-26", "10:0:0", "12:30:00", 12, 30, 1, 2},
      {"one-digit year compares equal", "5-1-1", "5-1-1", "10:0:0", "12:30:00", 11, 0, 0, 1},
      {"not three parts", "2026-12", "2026", "10:0:0", "12:30:00", 11, 0, 0, 1},
  };
  for (const TimeCase& c : cases) {
    tagGameMatchServer m;
    std::snprintf(m.szStartDate, sizeof m.szStartDate, "%s", c.startDate);
    std::snprintf(m.szEndDate, sizeof m.szEndDate, "%s", c.endDate);
    std::snprintf(m.szStartTime, sizeof m.szStartTime, "%s", c.startTime);
    std::snprintf(m.szEndTime, sizeof m.szEndTime, "%s", c.endTime);
    std::tm now{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is year 126 and month 11.
    now.tm_year = 2026 - 1900;
    now.tm_mon = 11;
    now.tm_mday = 26;
    now.tm_hour = c.h;
    now.tm_min = c.m;
    now.tm_sec = c.s;
    EXPECT_EQ(c.expect, BiSaiChangItem::timeStateAt(m, now)) << c.name;
  }
}

// Without a login connection the sign-up shows the prompt and the card stays open.
TEST_F(MatchHallTest, ASignUpThatCannotBeSentChangesNothing) {
  // Must come before the tap, since the address is read when the sign-up needs a connection.
  noLoginServer();
  g_GlobalUnits.m_matchServers = {fixtureMatch(7, 2, "定时赛")};
  BiSaiChangDialog* d = open();
  ASSERT_EQ(1u, d->cards().size());
  ASSERT_TRUE(tapButton("match-action"));
  stepFrames(2);
  // The card may change only after a successful send. Here the state stays open, no success text
  // is shown, a prompt appears and the scene lock is released again.
  EXPECT_EQ(BS_OPEN, d->cards()[0]->getBiSaiState());
  EXPECT_FALSE(shows("恭喜您报名成功"));
  EXPECT_NE(nullptr, zge::findNode([](zge::Node* n) { return dynamic_cast<PromptBox*>(n) != nullptr; }));
  EXPECT_FALSE(LockSceneLayer::instance()->isLocked());
}

// With the stand-in login server the sign-up goes out, then counts; quitting likewise.
TEST_F(MatchHallTest, ASentSignUpCountsAndQuitReturnsTheCard) {
  standin::Servers servers;
  standin::Options o;
  // Port 0 lets the system choose a free port, so the real number is read back from loginPort()
  // once the servers have started.
  o.loginPort = 0;
  o.startWeb = false;
  ASSERT_TRUE(servers.start(o));
  zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
  zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, servers.loginPort());
  g_GlobalUnits.m_matchServers = {fixtureMatch(7, 2, "定时赛")};
  BiSaiChangDialog* d = open();
  ASSERT_NE(nullptr, d);
  ASSERT_TRUE(tapButton("match-action"));
  stepFrames(2);
  EXPECT_EQ(BS_SIGNED_UP, d->cards()[0]->getBiSaiState());
  EXPECT_TRUE(shows("恭喜您报名成功"));
  // No answer comes: the lock ends by its time-out.
  EXPECT_TRUE(LockSceneLayer::instance()->isLocked());
  // Goes past the lock's time-out. While the lock is on, the taps that follow could not be relied
  // on to reach the buttons.
  advance(10.5);
  EXPECT_FALSE(LockSceneLayer::instance()->isLocked());
  ASSERT_TRUE(tapButton("match-box-know"));
  advance(1);
  EXPECT_FALSE(shows("恭喜您报名成功"));
  // The same button now quits, because the card is in the signed-up state; the card returns to
  // open.
  ASSERT_TRUE(tapButton("match-action"));
  stepFrames(2);
  EXPECT_EQ(BS_OPEN, d->cards()[0]->getBiSaiState());
  // The client's connection is closed before the server behind it is stopped.
  EntityMgr::instance()->getDispatch()->closeCurrentSocket();
  servers.stop();
}

// The gold refusal's button closes the hall's frame before the shop opens over the scene.
TEST_F(MatchHallTest, TheGoldRefusalClosesTheHallBeforeTheShopOpens) {
  bool hallClosingWhenShopOpened = false;
  int shopKind = -1;
  // Replaces the shop with a plain layer whose factory notes, at the moment it is called, whether
  // the hall is already on its way out. Checking after the tap would miss the order of the two.
  DialogRegistry::set(
      "RechargeLayer",
      [&](const DialogArgs& a) -> zge::Node* {
        // The order of the tests matters: the hall's node is looked up and used only when both
        // flags say it is still shown.
        hallClosingWhenShopOpened = !BiSaiChangDialog::isShowed || TaskAndActivityDialogBase::isShow == false ||
                                    dynamic_cast<BiSaiChangDialog*>(zge::findNode([](zge::Node* n) {
                                      return dynamic_cast<BiSaiChangDialog*>(n) != nullptr;
                                    }))->getFrame()->isClosing();
        shopKind = a.kind;
        zge::Layer* shopLayer = zge::Layer::create();
        shopLayer->setName("fake-shop");
        return shopLayer;
      },
      [] { return false; });
  tagGameMatchServer* m = fixtureMatch(8, 4, "大奖赛");
  // More gold than the user has, so the sign-up stops at the gold condition and its box leads to
  // the shop.
  m->lConditionA = 50000;
  g_GlobalUnits.m_matchServers = {m};
  open();
  ASSERT_TRUE(tapButton("match-action"));
  stepFrames(2);
  EXPECT_TRUE(shows("亲！您的金币不足！报名失败了啦~"));
  ASSERT_TRUE(tapButton("match-box-know"));
  stepFrames(2);
  EXPECT_TRUE(hallClosingWhenShopOpened);
  EXPECT_EQ(1, shopKind);
  advance(1);
  // The hall is gone while the shop layer is still visible, so the shop cannot have been placed
  // inside the hall.
  EXPECT_FALSE(BiSaiChangDialog::isShowed);
  EXPECT_TRUE(person.sees(zge::Look::name("fake-shop")));
}

TEST_F(MatchHallTest, TheDetailsPanelSlidesOutAndTheStripMakesRoom) {
  g_GlobalUnits.m_matchServers = {fixtureMatch(1, 1, "常规赛"), fixtureMatch(2, 2, "定时赛")};
  auto* rule = new tagGameMatchRule();
  // The rule is tied to the first card by match id 1, and its kind selects the tab that shows it.
  // TearDown deletes it through m_matchRules.
  rule->dwMatchID = 1;
  rule->wTextKind = MATCH_TEXT_RULE;
  std::snprintf(rule->szText, sizeof rule->szText, "每局结束按积分排名");
  g_GlobalUnits.m_matchRules = {rule};
  BiSaiChangDialog* d = open();
  BiSaiChangItem* first = d->cards()[0];
  // The panel takes as much room as the card background is wide, so the strip grows from 600 to
  // 600 + w and the second card moves from 300 to 300 + w.
  const float w = first->getCardBackground()->getContentSize().width;
  ASSERT_TRUE(tapButton("match-detail"));
  advance(0.5);
  ASSERT_NE(nullptr, first->getDetailPanel());
  EXPECT_TRUE(zge::shownOnScreen(first->getDetailPanel()));
  EXPECT_TRUE(first->showsConditions());
  EXPECT_TRUE(shows("人数上限30，满3人开赛！"));
  EXPECT_EQ(600 + w, d->getContainer()->getContentSize().width);
  EXPECT_EQ(300 + w, d->cards()[1]->getPositionX());
  // The button has to be usable again once the slide is over, as the same button closes the panel
  // below.
  EXPECT_FALSE(first->getDetailButton()->isDisabled());
  ASSERT_TRUE(tapButton("match-tab-rule"));
  stepFrames(2);
  EXPECT_EQ(MatchDetailTabLayer::TAB_RULE, first->getDetailPanel()->selectedTab());
  EXPECT_TRUE(shows("每局结束按积分排名"));
  // Closing gives the room back.
  ASSERT_TRUE(tapButton("match-detail"));
  // The panel slides back before the check; the strip and the second card must return to exactly
  // 600 and 300, or repeated opening would push the cards further apart.
  advance(0.5);
  EXPECT_FALSE(zge::shownOnScreen(first->getDetailPanel()));
  EXPECT_EQ(600, d->getContainer()->getContentSize().width);
  EXPECT_EQ(300, d->cards()[1]->getPositionX());
}

}  // namespace
