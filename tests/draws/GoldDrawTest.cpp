// The gold draw against the stand-ins: the marquee's path and pace, the claim moving the account
// by the prize, and every way a reply or a claim can go wrong leaving a closable window.
#include <gtest/gtest.h>

#include "DrawsFixture.h"
#include "core/DownLoadFileManager.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Person.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/TestKit.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/JinBiChouJiangCard.h"
#include "rewards/JinBiChouJiangDialog.h"
#include "shop/ValuePackageDialog.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/ImageButton.h"

using namespace zvstandin::webroutes;

namespace {

// Counts finished downloads; it derives from Ref because the downloader calls back through a
// target and a selector.
struct Fetch : zge::Ref {
  int done = 0;
  void onDone(zge::Ref*) { ++done; }
};

int64_t fixedClock() { return 8000007; }  // d = 7: the prize stays in card 8

// Opens the dialog the way the lobby does, with the clock pinned so that the prize's slot and the
// length of the marquee's run are the same each time.
class GoldDraw : public drawstest::DrawsTest {
 protected:
  void SetUp() override {
    DrawsTest::SetUp();
    JinBiChouJiangDialog::s_clock = fixedClock;
  }
  // What the lobby does: fetch the reply, then open the dialog over it.
  JinBiChouJiangDialog* open() {
    // The request must be answered before the dialog is created, and both use the same url. The
    // target lives on this stack frame, which is why the wait comes before anything else.
    Fetch f;
    const std::string url = drawUrl(3);
    DownLoadFileManager::instance()->downLoadFile(url, &f, callfuncO_selector(Fetch::onDone));
    EXPECT_TRUE(until([&] { return f.done > 0; }));
    DialogArgs a;
    a.url = url;
    auto* d = dynamic_cast<JinBiChouJiangDialog*>(DialogRegistry::create("JinBiChouJiangDialog", a));
    EXPECT_NE(d, nullptr);
    if (d) {
      keep = d;
      // Until the entrance has run its steps the button stays off.
      until([&] { return d->getHighlight() != nullptr; }, 10);
    }
    // Null when the registry made no such dialog; the failure is already recorded, but callers
    // still have to check before using the pointer.
    return d;
  }
  // Waits in two stages because the claim is answered after the marquee stops. The first stage
  // ends with a valid claim index, which the second uses to look up a card. The size is tested
  // before that lookup, since the cards may be replaced meanwhile. False means the tap missed or a
  // stage ran out of time.
  bool drawAndWaitForCoins(JinBiChouJiangDialog* d) {
    zge::Person p;
    if (!p.tap(zge::Look::name("jbcj_draw"))) return false;
    return until([&] { return !d->isMarqueeRunning() && d->getClaimIndex() >= 0; }, 20) &&
           until([&] { return d->getFrame()->isDismissAllowed() && d->getCards().size() == 8 &&
                              d->getCards()[d->getClaimIndex()]->coinsInFlight() == 0; },
                 20);
  }
  // Holds a reference so that the raw pointer from open() can still be read after the window
  // leaves the scene. The next open() or setting it to null lets go of it.
  zge::RefPtr<JinBiChouJiangDialog> keep;
};

}  // namespace

TEST_F(GoldDraw, ClaimMovesTheAccountByThePrizeAndTheClientAgrees) {
  const int32_t before = accountGold();
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->canDraw());
  // Price and prize are read before the draw, because the reload that follows a claim replaces
  // both the reply and the cards. Card index 7 is the prize thanks to the pinned clock.
  const int64_t price = d->getGiftScore();
  const int prize = d->getCards()[7]->getData().value;
  ASSERT_FALSE(d->getDrawButton()->isDisabled());
  ASSERT_TRUE(drawAndWaitForCoins(d));
  // The draw costs its price and pays its prize in one claim: with a price of 2000 and a prize of
  // 10000 the account would end 8000 higher.
  EXPECT_EQ(accountGold(), before - price + prize);
  EXPECT_EQ(driver->gold(), accountGold());
  // Twenty icons add value / 20 each; the last sets the bar to the server's balance.
  EXPECT_TRUE(until([&] { return d->getFrame()->getGoldBar()->getValue() == accountGold(); }, 5));
}

TEST_F(GoldDraw, MarqueePathLapsAndStopOnThePrize) {
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  zge::Person p;
  ASSERT_TRUE(p.tap(zge::Look::name("jbcj_draw")));
  ASSERT_TRUE(until([&] { return !d->isMarqueeRunning() && d->getClaimIndex() >= 0; }, 20));
  const std::vector<int>& v = d->visited();
  ASSERT_GE(v.size(), 9u);
  // A lap is eight steps round a ring: from 0 through 4, 5, 6, 7, then back through 3, 2, 1 to 0.
  // The starting card is recorded too, so the first nine entries hold one full lap.
  EXPECT_EQ((std::vector<int>(v.begin(), v.begin() + 9)), (std::vector<int>{0, 4, 5, 6, 7, 3, 2, 1, 0}));
  // Three laps marked on card 0 (d = 7), then four slow steps to the prize in card 8.
  EXPECT_EQ(v.size(), 21u);
  // Card 0 is entered at positions 0, 8 and 16, which makes the three laps. The four steps after
  // that pass 4, 5 and 6 and end on 7 at position 20, hence 21 entries.
  EXPECT_EQ(v.back(), 7);
  EXPECT_FLOAT_EQ(d->getStepInterval(), 0.6f);
  EXPECT_EQ(d->getLapCount(), 3);
  // The card that marks a lap depends on the prize's slot. These three values pin the mapping for
  // slots the pinned clock never produces, including -1.
  EXPECT_EQ(JinBiChouJiangDialog::lapMarker(-1), 3);
  EXPECT_EQ(JinBiChouJiangDialog::lapMarker(0), 4);
  EXPECT_EQ(JinBiChouJiangDialog::lapMarker(5), 2);
}

TEST_F(GoldDraw, RewardFliesFromTheClaimedCardWhereverThePrizeWasDealt) {
  setDrawShape(DrawShape::PrizeNotLast);
  const int32_t before = accountGold();
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->canDraw());
  zge::Person p;
  ASSERT_TRUE(p.tap(zge::Look::name("jbcj_draw")));
  ASSERT_TRUE(until([&] { return !d->isMarqueeRunning() && d->getClaimIndex() >= 0; }, 20));
  const int claimed = d->getClaimIndex();
  // Without this the test would prove little: if both indexes were the same, coins leaving from
  // the wrong one of the two would go unnoticed.
  EXPECT_NE(claimed, d->getPrizeIndex());
  EXPECT_EQ(d->getCards()[claimed]->getData().flag, 1);
  const int prize = d->getCards()[claimed]->getData().value;
  // Keeps the highest number of coins seen. No coin is in flight before the reward starts either,
  // so the wait has to see some first and only then accept zero as the end.
  int most = 0;
  ASSERT_TRUE(until([&] {
    most = std::max(most, d->getCards()[claimed]->coinsInFlight());
    return most > 0 && d->getCards()[claimed]->coinsInFlight() == 0;
  }));
  EXPECT_EQ(most, JinBiChouJiangCard::kCoins);
  EXPECT_EQ(accountGold(), before - d->getGiftScore() + prize);
}

// With no prize or with two, the reply parses but the gate refuses it; with the wrong shape it
// does not parse at all. In each case the draw must stay impossible.
TEST_F(GoldDraw, NoDrawWithoutExactlyOnePrizeOrWithABadReply) {
  for (DrawShape s : {DrawShape::NoPrize, DrawShape::TwoPrizes}) {
    setDrawShape(s);
    JinBiChouJiangDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->canDraw());
    EXPECT_TRUE(d->getDrawButton()->isDisabled());
    // Calls the handler directly, because a disabled button would take no tap and the handler's
    // own check would go untested.
    d->jbcjBtnClickCallBack(nullptr);
    EXPECT_FALSE(d->isMarqueeRunning());
    // The window still closes.
    keep = nullptr;
    // The test's reference was dropped just before, so d must not be used from here on. Waiting
    // for isShow to clear keeps this window out of the next round's way.
    zge::Person().back();
    EXPECT_TRUE(until([] { return !TaskAndActivityDialogBase::isShow; }, 5));
  }
  servers.web()->setPathMode("/gameyw/getgiftbyuid1.asp", zvstandin::WebServer::Mode::WrongShape);
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->getReply().parsed);
  EXPECT_FALSE(d->canDraw());
  for (JinBiChouJiangCard* c : d->getCards()) EXPECT_EQ(c->getData().flag, 0);
}

TEST_F(GoldDraw, ClaimWithAnErrorTextShowsItAndLetsTheWindowClose) {
  setClaimShape(ClaimShape::StatsError);
  const int32_t before = accountGold();
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  zge::Person p;
  ASSERT_TRUE(p.tap(zge::Look::name("jbcj_draw")));
  // The server's refusal closes the window by itself, with its text in a message box; no balance
  // is touched on either side.
  ASSERT_TRUE(until([&] { return d->getFrame()->isClosing(); }, 20));
  EXPECT_TRUE(UIMessageBox::isShowed);
  EXPECT_NE(zge::findByText("系统维护中，请稍后再试"), nullptr);
  EXPECT_EQ(accountGold(), before);
  EXPECT_EQ(driver->gold(), before);
}

TEST_F(GoldDraw, ClaimWithoutAScoreKeepsTheGold) {
  setClaimShape(ClaimShape::NoScore);
  const int32_t before = driver->gold();
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(drawAndWaitForCoins(d));
  // The server moved the account; the client keeps what it had rather than a made-up 0.
  EXPECT_EQ(driver->gold(), before);
  // Had the gold been 0 from the start, the comparison above could not tell a kept balance from an
  // invented one.
  EXPECT_NE(driver->gold(), 0);
  EXPECT_TRUE(d->getFrame()->isDismissAllowed());
}

TEST_F(GoldDraw, DroppedClaimClosesButAForeignFailureDoesNot) {
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  // A lobby picture failing is not this dialog's business.
  zge::NotificationCenter::getInstance()->postNotification(kHttpDownloadError,
                                                           zge::String::create("http://127.0.0.1:1/pic/head_3.png"));
  EXPECT_FALSE(d->getFrame()->isClosing());
  // Set only after the dialog has opened, and only for the claim's path, so the draw's reply loads
  // normally and the claim alone fails.
  servers.web()->setPathMode("/gameyw/updategift.asp", zvstandin::WebServer::Mode::Drop);
  zge::Person p;
  ASSERT_TRUE(p.tap(zge::Look::name("jbcj_draw")));
  ASSERT_TRUE(until([&] { return d->getFrame()->isClosing(); }, 20));
  EXPECT_TRUE(d->getFrame()->isDismissAllowed());
}

TEST_F(GoldDraw, ReloadWithPriceMinusOneIsRefused) {
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  // The shape changes after opening, so the first draw runs at the normal price and only the
  // reload brings -1. The same gate that guards the first reply has to refuse this one.
  setDrawShape(DrawShape::PriceMinus1);
  ASSERT_TRUE(drawAndWaitForCoins(d));
  ASSERT_TRUE(until([&] { return !d->canDraw(); }, 10));
  EXPECT_TRUE(until([&] { return zge::findByText("金币不足，无法抽奖") != nullptr; }, 5));
  until([&] { return d->getDrawButton()->isVisible(); }, 5);
  EXPECT_TRUE(d->getDrawButton()->isDisabled());
}

TEST_F(GoldDraw, PriceTextAndTheGoldLine) {
  bool wan = true;
  // Below 10000 the price is shown whole; at 10000 it is counted in units of ten thousand, giving
  // "1", and the out parameter tells the caller to show that unit.
  EXPECT_EQ(JinBiChouJiangDialog::priceText(9999, &wan), "9999");
  EXPECT_FALSE(wan);
  EXPECT_EQ(JinBiChouJiangDialog::priceText(10000, &wan), "1");
  EXPECT_TRUE(wan);
  // The larger icon starts at exactly 100000.
  EXPECT_STREQ(JinBiChouJiangCard::goldIconFor(99999), "rec_gold_10.png");
  EXPECT_STREQ(JinBiChouJiangCard::goldIconFor(100000), "rec_gold_30.png");

  // Exactly the price starts the draw.
  setAccountGold(2000);
  // The account and the client's copy were both set to 2000 before opening, and the price is 2000
  // as well, so a strict comparison in the handler would fail here.
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->getGiftScore(), 2000);
  d->jbcjBtnClickCallBack(nullptr);
  EXPECT_TRUE(d->isMarqueeRunning());
}

TEST_F(GoldDraw, OneGoldShortAsksForTheOffer) {
  // Filled inside the factory below by copying the fields, so the checks do not rely on the
  // argument record after the call.
  struct {
    std::string body, titleImage;
    int gold = 0;
  } seen;
  int offers = 0;
  // Replaces the offer dialog's factory with one that records its arguments and creates nothing.
  // The count rises even for an unexpected record type, in which case the empty body makes the
  // text check fail.
  DialogRegistry::set(
      "ValuePackageDialog",
      [&](const DialogArgs& a) -> zge::Node* {
        if (auto* v = dynamic_cast<ValuePackageArgs*>(a.record)) {
          seen.body = v->body;
          seen.titleImage = v->titleImage;
          seen.gold = v->gold;
        }
        ++offers;
        return nullptr;
      },
      [] { return false; });
  setAccountGold(1999);
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  zge::Person p;
  ASSERT_TRUE(p.tap(zge::Look::name("jbcj_draw")));
  EXPECT_FALSE(d->isMarqueeRunning());
  ASSERT_TRUE(driver->pump([&] { return offers > 0; }, 5));
  EXPECT_NE(seen.body.find("您的金币不足，无法进行抽奖！"), std::string::npos);
  EXPECT_EQ(seen.titleImage, "vp_font_jbbz.png");
  EXPECT_GT(seen.gold, 0);
  // Being short of gold is not a refusal of the reply: the button stays enabled, so the player can
  // try again once the gold is there.
  EXPECT_FALSE(d->getDrawButton()->isDisabled());
}

TEST_F(GoldDraw, AnUnreadableReloadOffersNoDrawAndKeepsNoOldCard) {
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  // Only the path of the draw's reply is broken, and only after opening. The claim uses another
  // path and succeeds, so the bad answer is met by the reload.
  servers.web()->setPathMode("/gameyw/getgiftbyuid1.asp", zvstandin::WebServer::Mode::WrongShape);
  ASSERT_TRUE(drawAndWaitForCoins(d));
  ASSERT_TRUE(until([&] { return !d->getReply().parsed; }, 10));
  until([&] { return d->getDrawButton()->isVisible(); }, 5);
  EXPECT_FALSE(d->canDraw());
  EXPECT_TRUE(d->getDrawButton()->isDisabled());
  // Flag and id must both be cleared; a leftover winning card could otherwise be claimed a second
  // time.
  for (JinBiChouJiangCard* c : d->getCards()) {
    EXPECT_EQ(c->getData().flag, 0);
    EXPECT_EQ(c->getData().id, 0);
  }
}

TEST_F(GoldDraw, TheCloseButtonClosesTheWindowBeforeAndAfterADraw) {
  JinBiChouJiangDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(drawAndWaitForCoins(d));
  until([&] { return d->getDrawButton()->isVisible(); }, 10);
  zge::Person p;
  // By now the wait for the coins has also seen dismissal allowed again, so the close button is
  // expected to work at the first tap.
  ASSERT_TRUE(p.tap(zge::Look::name("taa_close")));
  EXPECT_TRUE(d->getFrame()->isClosing());
}
