// The paid pop-ups: one purchase per dialog, the closing notification, the record's life.
#include "offers/OffersFixture.h"
#include "shop/CanTongJiangJiDialog.h"
#include "shop/PainfulBankruptcyDialog.h"
#include "shop/UIGiftDlg.h"
#include "shop/UISoonRechageDlg.h"
#include "shop/ValuePackageDialog.h"
#include "zv_dialog/LockSceneLayer.h"

#include <functional>

namespace offers {
namespace {

// Drives the paid pop-ups through purchase, dismissal and refusal, and checks that a dialog pays
// at most once however often its button is hit. A test makes a reference-counted offer, hands it
// to the dialog through the registry or a create call, then releases its own reference, so the
// dialog must keep the record alive. Payments are read from the host's recorded recharge calls and
// closings from posted notifications and the shown flags. Some dialogs put themselves on screen;
// others must be added to the scene by the test before they can be tapped.
TEST_F(OffersTest, BankruptcyOfferClosedWithoutBuyingPostsOnce) {
  tagGetCZinfoResultObj* r = offer(2, "B");
  DialogArgs args;
  args.record = r;
  ASSERT_NE(nullptr, DialogRegistry::create("PainfulBankruptcyDialog", args));
  r->release();  // the reader lets go after posting
  advance(1.2);
  EXPECT_TRUE(DialogRegistry::isShowed("PainfulBankruptcyDialog"));
  ASSERT_NE(nullptr, zge::findByText("超值礼包立得金币", scene));
  // A tap outside does not close it; the continue button does.
  tap(outside());
  advance(1);
  EXPECT_TRUE(DialogRegistry::isShowed("PainfulBankruptcyDialog"));
  ASSERT_TRUE(tapNamed("continue"));
  advance(1);
  EXPECT_FALSE(DialogRegistry::isShowed("PainfulBankruptcyDialog"));
  EXPECT_EQ(1, posted("MSG_UI_ROOM_GONGGAO_RECHARGE"));
  EXPECT_EQ(0, recharges());
}

// The two taps are 0.09 apart, so the second lands while the box is still closing and its button
// may still be there to hit. Each dialog must ignore it.
TEST_F(OffersTest, ASecondTapOnBuyWhileTheBoxClosesDoesNotPayAgain) {
  struct Case {
    const char* dialog;
    const char* code;
    const char* product;
  } cases[] = {{"PainfulBankruptcyDialog", "B", "B"}, {"CanTongJiangJiDialog", "JJ", "JJ保级礼包"}};
  for (const Case& c : cases) {
    // The host's calls outlast a round; without clearing them the second dialog would be counted
    // together with the first.
    host()->clearCalls();
    zge::NotificationCenter::getInstance()->clearPosted();
    tagGetCZinfoResultObj* r = offer(5, c.code, "保级礼包");
    DialogArgs args;
    args.record = r;
    ASSERT_NE(nullptr, DialogRegistry::create(c.dialog, args)) << c.dialog;
    r->release();
    advance(1.2);
    zge::Node* buy = named("buy");
    ASSERT_NE(nullptr, buy) << c.dialog;
    // The point is taken once, before the first tap, because the closing box may move or remove
    // the button.
    const zge::Vec2 at = centreOf(buy);
    tap(at);
    advance(0.09);
    tap(at);
    advance(1.5);
    EXPECT_EQ(1, recharges()) << c.dialog;
    const zjava::JavaCall* call = host()->lastCall("recharge");
    ASSERT_NE(nullptr, call);
    EXPECT_EQ("1", call->args[0]);
    EXPECT_EQ("370", call->args[1]);
    EXPECT_EQ("1001", call->args[2]);
    EXPECT_EQ("5", call->args[3]);
    // The bankruptcy dialog sends the code alone, B, while the level-down one appends the offer's
    // name: JJ and 保级礼包 give JJ保级礼包.
    EXPECT_EQ(c.product, call->args[4]);
    // Bought: closing tells the lobby nothing.
    EXPECT_EQ(0, posted("MSG_UI_ROOM_GONGGAO_RECHARGE")) << c.dialog;
    EXPECT_FALSE(DialogRegistry::isShowed(c.dialog));
  }
}

// The count runs 1 from offer(), 2 with the test's retain, 3 once the dialog holds the record, 2
// after the poster's release, and 1 when the dialog has gone. The last release then frees it. A
// missing release in the dialog would leave 2 at the end; an extra one would leave the test with a
// freed record.
TEST_F(OffersTest, TheOfferRecordOutlivesItsPosterAndIsFreedOnce) {
  tagGetCZinfoResultObj* r = offer(3, "JJ");
  r->retain();  // the test's own look at the count
  PainfulBankruptcyDialog* d = PainfulBankruptcyDialog::create(r);
  ASSERT_NE(nullptr, d);
  r->release();  // the poster's
  EXPECT_EQ(2u, r->getReferenceCount());
  d->show();
  advance(0.5);
  back();
  advance(1.5);
  EXPECT_FALSE(DialogRegistry::isShowed("PainfulBankruptcyDialog"));
  EXPECT_EQ(1u, r->getReferenceCount());
  r->release();
}

TEST_F(OffersTest, OffersUnderOneYuanAreNotOpened) {
  for (const char* name : {"PainfulBankruptcyDialog", "CanTongJiangJiDialog", "UIGiftDlg", "UILevelReliefDlg"}) {
    tagGetCZinfoResultObj* r = offer(0, "A");
    DialogArgs args;
    args.record = r;
    // UIGiftDlg reads kind as its mode, and 100 is the gift mode, so its refusal comes from the
    // price and not from an unknown mode.
    args.kind = 100;
    EXPECT_EQ(nullptr, DialogRegistry::create(name, args)) << name;
    r->release();
  }
  advance(1);
  // A dialog that was refused must not announce a closing either.
  EXPECT_EQ(0, posted("MSG_UI_ROOM_GONGGAO_RECHARGE"));
}

// Here the price counts in fen, unlike the other dialogs, where 5 is paid as 5 yuan. So 70 and 5
// are under one yuan and refused, while 150 opens and is paid as 1.5.
TEST_F(OffersTest, QuickRechargeRefusesSubYuanPricesAndPaysTheExactAmountOnce) {
  for (int fen : {70, 5}) {
    tagGetCZinfoResultObj* r = offer(fen, "XB");
    DialogArgs args;
    args.kind = 1;
    args.record = r;
    EXPECT_EQ(nullptr, DialogRegistry::create("UISoonRechageDlg", args)) << fen;
    r->release();
  }
  tagGetCZinfoResultObj* r = offer(150, "XB", "1.5元小礼包");
  DialogArgs args;
  args.kind = 1;
  args.record = r;
  zge::Node* d = DialogRegistry::create("UISoonRechageDlg", args);
  ASSERT_NE(nullptr, d);
  r->release();
  scene->addChild(d, 105);
  advance(1);
  EXPECT_TRUE(UISoonRechageDlg::isShowed);
  zge::Node* price = named("price");
  ASSERT_NE(nullptr, price);
  // The figure writes 1.5 with an equals sign in the place of the point; the payment below gets
  // the real point.
  EXPECT_EQ("1=5", price->describe());
  zge::Node* sure = named("sure");
  ASSERT_NE(nullptr, sure);
  const zge::Vec2 at = centreOf(sure);
  tap(at);
  // No time passes between the taps, so the first must already block the second, without help from
  // the closing animation.
  tap(at);
  advance(1);
  ASSERT_EQ(1, recharges());
  EXPECT_EQ("1.5", host()->lastCall("recharge")->args[3]);
  EXPECT_EQ("XB1.5元小礼包", host()->lastCall("recharge")->args[4]);
  EXPECT_FALSE(UISoonRechageDlg::isShowed);
}

TEST_F(OffersTest, ValuePackPaysTenYuanOnce) {
  auto* v = new ValuePackageArgs();
  v->body = "十元超值礼包";
  v->titleImage = "vp_img_sd.png";
  v->buttonImage = "ctpc_btn_mxfh.png";
  v->product = "VP";
  v->gold = 25000;
  v->coupons = 9999;
  DialogArgs args;
  args.record = v;
  ASSERT_NE(nullptr, DialogRegistry::create("ValuePackageDialog", args));
  v->release();
  advance(1);
  zge::Node* buy = named("buy");
  ASSERT_NE(nullptr, buy);
  const zge::Vec2 at = centreOf(buy);
  tap(at);
  advance(0.09);
  tap(at);
  advance(1.5);
  ASSERT_EQ(1, recharges());
  // The arguments carry no price; the dialog itself supplies the 10.
  EXPECT_EQ("10", host()->lastCall("recharge")->args[3]);
  EXPECT_EQ("VP", host()->lastCall("recharge")->args[4]);
}

TEST_F(OffersTest, GiftPackBuysOnceAndClosesByItsButtons) {
  tagGetCZinfoResultObj* r = offer(6, "E", "新手升级礼包", "6元得8万金币");
  DialogArgs args;
  args.kind = 100;
  args.record = r;
  zge::Node* d = DialogRegistry::create("UIGiftDlg", args);
  ASSERT_NE(nullptr, d);
  r->release();
  scene->addChild(d, 103);
  advance(1.5);
  EXPECT_TRUE(UIGiftDlg::isShowed);
  // A tap elsewhere reaches nothing and closes nothing.
  tap(outside());
  advance(0.2);
  EXPECT_TRUE(UIGiftDlg::isShowed);
  zge::Node* buy = named("buy");
  ASSERT_NE(nullptr, buy);
  const zge::Vec2 at = centreOf(buy);
  tap(at);
  tap(at);
  advance(0.5);
  EXPECT_EQ(1, recharges());
  // Only the code goes out as the product, without the pack's name 新手升级礼包.
  EXPECT_EQ("E", host()->lastCall("recharge")->args[4]);
  EXPECT_FALSE(UIGiftDlg::isShowed);
}

TEST_F(OffersTest, GiftDismissTwiceLeavesALaterLockAlone) {
  tagGetCZinfoResultObj* r = offer(3, "JJ");
  UIGiftDlg* d = UIGiftDlg::create(UIGiftDlg::kModeRelief);
  ASSERT_NE(nullptr, d);
  ASSERT_TRUE(d->showDlg(r));
  r->release();
  scene->addChild(d, 103);
  advance(1);
  // Holds the dialog past its first dismissal, which may drop the scene's reference; the second
  // call would otherwise run on a deleted object.
  zge::RefPtr<UIGiftDlg> keep(d);
  d->dissmiss();
  // Another screen locks for its own request; the relief path's second dismiss must not end it.
  LockSceneLayer::instance()->LockScene(5);
  d->dissmiss();
  EXPECT_TRUE(LockSceneLayer::instance()->isLocked());
  EXPECT_FALSE(UIGiftDlg::isShowed);
}

TEST_F(OffersTest, GiftReliefBackWithoutALoginServerAsksNothing) {
  tagGetCZinfoResultObj* r = offer(3, "JJ");
  DialogArgs args;
  args.kind = 101;
  args.record = r;
  zge::Node* d = DialogRegistry::create("UIGiftDlg", args);
  ASSERT_NE(nullptr, d);
  r->release();
  scene->addChild(d, 103);
  advance(1);
  // A value other than zero is set before Back, so that a reset of the origin on closing would
  // show.
  g_GlobalUnits.m_nOfferOrigin = 3;
  back();
  advance(0.5);
  // Mode 101: Back asks for relief first; nothing to ask, so the origin stays.
  EXPECT_EQ(3, g_GlobalUnits.m_nOfferOrigin);
  EXPECT_EQ(0, recharges());
  EXPECT_FALSE(UIGiftDlg::isShowed);
}

}  // namespace
}  // namespace offers

namespace offers {
namespace {

// The buy handlers themselves, called twice as a button whose press lands during the closing
// animation would call them: the second call pays nothing.
TEST_F(OffersTest, EachBuyHandlerPaysOncePerDialog) {
  // One record with price 5 serves four of the dialogs; the value pack takes its contents as plain
  // arguments. SoonRechageDlgWith, called directly with false, is expected to accept the price
  // that the registry refuses for kind 1.
  tagGetCZinfoResultObj* r = offer(5, "B");
  PainfulBankruptcyDialog* broke = PainfulBankruptcyDialog::create(r);
  CanTongJiangJiDialog* down = CanTongJiangJiDialog::create(r);
  UIGiftDlg* gift = UIGiftDlg::create(UIGiftDlg::kModeGift);
  ValuePackageDialog* value = ValuePackageDialog::create("十元礼包", "vp_img_sd.png", "ctpc_btn_mxfh.png", 1, 1);
  UISoonRechageDlg* soon = UISoonRechageDlg::SoonRechageDlgWith(r, false);
  ASSERT_TRUE(broke && down && gift && value && soon);
  ASSERT_TRUE(gift->showDlg(r));
  r->release();
  broke->show();
  down->show();
  value->show();
  scene->addChild(gift);
  scene->addChild(soon);
  advance(0.5);
  // The handlers are called through raw pointers, and the first purchase may take a dialog off the
  // scene. These references keep all five valid for the second call and until the closing
  // animations have run.
  zge::RefPtr<zge::Node> keep[] = {broke, down, gift, value, soon};
  struct Case {
    const char* what;
    std::function<void()> buy;
  } cases[] = {
      {"bankruptcy", [&] { broke->onManXueFuHuo(nullptr); }}, {"level down", [&] { down->onManXueFuHuo(nullptr); }},
      {"gift pack", [&] { gift->onMenuBuyClicked(nullptr); }},  {"value pack", [&] { value->onLinQu(nullptr); }},
      {"quick recharge", [&] { soon->onMenuSureClicked(nullptr); }},
  };
  for (const Case& c : cases) {
    // Cleared for each dialog, so the count of 1 belongs to its own two calls. With no frame
    // between them, only a check inside the handler can stop the second payment.
    host()->clearCalls();
    c.buy();
    c.buy();
    EXPECT_EQ(1, recharges()) << c.what;
  }
  // Lets the closings finish while the references above still hold the dialogs.
  advance(1.5);
}

}  // namespace
}  // namespace offers
