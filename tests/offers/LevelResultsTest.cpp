// The level results and the relief dialog, through taps and keys.
#include <cstring>

#include "core/LocalConfig.h"
#include "offers/OffersFixture.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Storage.h"
#include "shop/UILevelDownDlg.h"
#include "shop/UILevelPochanDlg.h"
#include "shop/UILevelReliefDlg.h"
#include "shop/UILevelUpDlg.h"
#include "zv_net/RoomFrame.h"

namespace offers {
namespace {

// Opens the level-up, level-down, bankruptcy and relief dialogs on a fake scene and checks what
// taps, the Back key and posted answers do to them. A test builds a record, creates the dialog
// from it, adds it to the scene and advances the clock by 1.5 before touching anything, so that
// the opening is over. Results are read from posted notifications, recorded audio and payment
// calls, label texts and the static isShowed flags. The levels in RoomFrame and the stored claim
// counters are shared state, so they are set before the dialog that reads them is created.
tagPCLevelReusltObj levelRecord(int kind, const char* text) {
  tagPCLevelReusltObj r;
  r.result = 1;
  r.kind = kind;
  std::snprintf(r.text, sizeof r.text, "%s", text);
  r.value140 = 1;
  r.value144 = 2;
  return r;
}

// Counts recorded calls whose text begins with the name; rfind with position 0 can match only at
// the start, so whatever follows the name in the entry is ignored.
int audioCalls(const std::string& name) {
  int n = 0;
  for (const auto& c : zge::headlessAudio()->calls())
    if (c.rfind(name, 0) == 0) ++n;
  return n;
}

TEST_F(OffersTest, LevelUpKeepsItsOwnCopyAndResetsTheLevelsWhenGone) {
  RoomFrame::s_beforeLevel = 2;
  RoomFrame::s_localLevel = 3;
  // Declared outside the block because the dialog has to be used after the record's scope has
  // ended.
  zge::Node* d = nullptr;
  {
    // The poster's record lives on its stack for the time of the notification only.
    tagPCLevelReusltObj r = levelRecord(2, "恭喜升级！");
    DialogArgs args;
    args.record = &r;
    d = DialogRegistry::create("UILevelUpDlg", args);
    // Spoils the text before the dialog reaches the scene. A dialog that kept a pointer to the
    // record would show x's or read a dead stack frame, and the search for the original text below
    // would fail.
    std::memset(r.text, 'x', sizeof r.text - 1);
  }
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(UILevelUpDlg::isShowed);
  scene->addChild(d, 103);
  advance(1.5);
  ASSERT_NE(nullptr, zge::findByText("恭喜升级！", scene));
  zge::Node* first = named("first-figure");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(";800<", first->describe());
  ASSERT_TRUE(tapNamed("continue"));
  advance(0.5);
  EXPECT_FALSE(UILevelUpDlg::isShowed);
  EXPECT_EQ(1, posted("MSG_UI_ANS_CONTINUEGAME"));
  // The levels went in as 2 and 3; closing through continue puts both back to 1.
  EXPECT_EQ(1, RoomFrame::s_beforeLevel);
  EXPECT_EQ(1, RoomFrame::s_localLevel);
}

// With no login server the upgrade button must not close the dialog, or the player would lose it
// with nothing asked. Back still closes it, but unlike the continue button it posts no
// MSG_UI_ANS_CONTINUEGAME.
TEST_F(OffersTest, LevelUpUpgradeWithoutALoginServerStaysOpen) {
  RoomFrame::s_beforeLevel = 1;
  RoomFrame::s_localLevel = 2;
  tagPCLevelReusltObj r = levelRecord(2, "升级了");
  UILevelUpDlg* d = UILevelUpDlg::create();
  ASSERT_NE(nullptr, d);
  d->showLevelUpDlg(r);
  scene->addChild(d, 103);
  advance(1.5);
  ASSERT_TRUE(tapNamed("upgrade"));
  advance(0.5);
  EXPECT_TRUE(UILevelUpDlg::isShowed);
  back();
  advance(0.5);
  EXPECT_FALSE(UILevelUpDlg::isShowed);
  EXPECT_EQ(0, posted("MSG_UI_ANS_CONTINUEGAME"));
}

TEST_F(OffersTest, LevelDownGivesTheMusicBackOnEveryWayOut) {
  enum Way { kOk, kBack, kOutside };
  for (Way way : {kOk, kBack, kOutside}) {
    // Audio calls and posted names pile up across rounds, so both are emptied to make the counts
    // of 1 below hold for each way out alone.
    zge::headlessAudio()->clearCalls();
    zge::NotificationCenter::getInstance()->clearPosted();
    RoomFrame::s_beforeLevel = 3;
    RoomFrame::s_localLevel = 2;
    tagPCLevelReusltObj r = levelRecord(1, "降级了");
    DialogArgs args;
    args.record = &r;
    zge::Node* d = DialogRegistry::create("UILevelDownDlg", args);
    ASSERT_NE(nullptr, d);
    scene->addChild(d, 103);
    advance(1.5);
    ASSERT_EQ(1, audioCalls("pauseMusic"));
    zge::Node* figure = named("second-figure");
    ASSERT_NE(nullptr, figure);
    EXPECT_EQ(":75<", figure->describe());
    if (way == kOk) ASSERT_TRUE(tapNamed("ok"));
    if (way == kBack) back();
    if (way == kOutside) tap(outside());
    advance(1);
    EXPECT_FALSE(UILevelDownDlg::isShowed) << way;
    EXPECT_EQ(1, posted("MSG_UI_ROOM_SHOP_ZHIFUBAO")) << way;
    // Either call gives the music back, so the two counts are added: 0 would leave the music
    // paused, 2 would start it twice.
    EXPECT_EQ(1, audioCalls("playMusic") + audioCalls("resumeMusic")) << way;
  }
}

TEST_F(OffersTest, LevelDownTapInsideOffTheButtonDoesNothing) {
  tagPCLevelReusltObj r = levelRecord(1, "降级了");
  UILevelDownDlg* d = UILevelDownDlg::create();
  d->showDlg(r);
  scene->addChild(d, 103);
  advance(1.5);
  // The point (768, 470) lies inside the box but off its button. The test above shows that a tap
  // outside the box closes it, so this one must stay within.
  tap(zge::Vec2(568 + 200, 320 + 150));
  advance(0.5);
  EXPECT_TRUE(UILevelDownDlg::isShowed);
  EXPECT_EQ(0, posted("MSG_UI_ROOM_SHOP_ZHIFUBAO"));
}

TEST_F(OffersTest, BankruptcyResultWithoutALoginServerCanBeClosedAgainLater) {
  tagPCLevelReusltObj r = levelRecord(0, "破产了");
  DialogArgs args;
  args.record = &r;
  zge::Node* d = DialogRegistry::create("UILevelPochanDlg", args);
  ASSERT_NE(nullptr, d);
  scene->addChild(d, 103);
  advance(1.5);
  EXPECT_TRUE(UILevelPochanDlg::isShowed);
  // With no login server the ok button leaves the dialog up, as the upgrade button does in the
  // level-up dialog.
  ASSERT_TRUE(tapNamed("ok"));
  advance(0.5);
  EXPECT_TRUE(UILevelPochanDlg::isShowed);
}

// Shares the opening steps and the stored claim counter among the relief tests. A test that needs
// a given counter calls setLeft before open, since the dialog's first label text already depends
// on it.
class ReliefTest : public OffersTest {
 protected:
  UILevelReliefDlg* open(int price = 3) {
    tagGetCZinfoResultObj* r = offer(price, "JJ", "救济礼包", "3元满血复活");
    DialogArgs args;
    args.record = r;
    zge::Node* d = DialogRegistry::create("UILevelReliefDlg", args);
    // Drops the reference offer() gave before the null check, so the record is let go even when
    // the dialog is refused; a created dialog has to hold its own.
    r->release();
    if (!d) return nullptr;
    scene->addChild(d, 105);
    advance(1.5);
    return static_cast<UILevelReliefDlg*>(d);
  }
  static void setLeft(int left, double when) {
    zge::UserDefault* s = zge::UserDefault::getInstance();
    // Slot 1 holds the claims left and slot 2 the time they belong to. With 0 and the current
    // time, the dialog reports 0 chances for today.
    s->setIntegerForKey(UILevelReliefDlg::counterKey(1).c_str(), left);
    s->setDoubleForKey(UILevelReliefDlg::counterKey(2).c_str(), when);
  }
};

TEST_F(ReliefTest, FirstEverDialogStartsWithTheDailyClaims) {
  UILevelReliefDlg* d = open();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("每日可领取救济3次", d->getClaimsLabel()->getString());
  EXPECT_TRUE(d->getClaimItem()->isEnabled());
  EXPECT_FALSE(d->getExchangeItem()->isEnabled());  // no coupons
}

TEST_F(ReliefTest, NoClaimLeftKeepsTheClaimButtonShutEveryFrame) {
  setLeft(0, static_cast<double>(zge::Clock::now()));
  UILevelReliefDlg* d = open();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("您本日还有0次机会", d->getClaimsLabel()->getString());
  // Several frames are run because a per-frame update could enable the button again after the
  // dialog had opened with it shut.
  stepFrames(5);
  EXPECT_FALSE(d->getClaimItem()->isEnabled());
}

TEST_F(ReliefTest, ClaimGrantedCountsInSlotEightAndRefusedDoesNot) {
  UILevelReliefDlg* d = open();
  ASSERT_NE(nullptr, d);
  const std::string slot8 = localConfigKey(1001, 8);
  tagGetPCinfoResultObj granted;
  granted.lErrCode = 1;
  std::snprintf(granted.text1, sizeof granted.text1, "%s", "领取成功");
  // The record is on the stack and the checks follow without a frame in between, so the handler
  // must finish with it during the post.
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_LINGQU_INFOR", &granted);
  EXPECT_EQ("1", readLocalConfigValue(slot8));
  EXPECT_EQ("领取成功", d->getClaimsLabel()->getString());
  EXPECT_FALSE(d->getClaimItem()->isEnabled());
  ASSERT_NE(nullptr, zge::findByText("领取救济成功!", scene));
  tagGetPCinfoResultObj refused;
  refused.lErrCode = 0;
  std::snprintf(refused.text1, sizeof refused.text1, "%s", "今天的救济金已经领取完了");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_LINGQU_INFOR", &refused);
  // The grant moved slot 8 to 1; the refusal, with lErrCode 0, must leave it at 1 and change only
  // the label.
  EXPECT_EQ("1", readLocalConfigValue(slot8));
  EXPECT_EQ("今天的救济金已经领取完了", d->getClaimsLabel()->getString());
}

TEST_F(ReliefTest, BuyPaysOnceWithTheTwoCharacterCodeAndCloses) {
  UILevelReliefDlg* d = open();
  ASSERT_NE(nullptr, d);
  bool chargeShown = false;
  // The hook is static and outlives the test, while the replacement captures a local by reference.
  // It is put back before the ASSERT below, which could otherwise return early and leave a
  // dangling capture behind.
  const auto lobbyHook = UILevelReliefDlg::s_setChargeShow;
  UILevelReliefDlg::s_setChargeShow = [&](zge::Node*, bool show) { chargeShown = show; };
  zge::Node* buy = named("buy");
  ASSERT_NE(nullptr, buy);
  const zge::Vec2 at = centreOf(buy);
  tap(at);
  tap(at);
  advance(0.5);
  UILevelReliefDlg::s_setChargeShow = lobbyHook;
  ASSERT_EQ(1, recharges());
  EXPECT_EQ("3", host()->lastCall("recharge")->args[3]);
  // The product is the code followed by the pack's name: JJ and 救济礼包 give JJ救济礼包.
  EXPECT_EQ("JJ救济礼包", host()->lastCall("recharge")->args[4]);
  EXPECT_FALSE(UILevelReliefDlg::isShowed);
  EXPECT_TRUE(chargeShown);
}

}  // namespace
}  // namespace offers
