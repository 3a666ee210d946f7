// The login and rounds draws: the shuffle, the prize under the finger, the claim through the
// stand-in, the side panel's ladder and lists, and the recoveries of the failure paths.
#include <gtest/gtest.h>

#include <set>

#include "DrawsFixture.h"
#include "core/DownLoadFileManager.h"
#include "core/LocalConfig.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Label.h"
#include "platform/engine/Person.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/DrawListTable.h"
#include "rewards/LuckDrawCard.h"
#include "rewards/LuckDrawDialog.h"
#include "rewards/LuckDrawSidePanel.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/ImageButton.h"

using namespace zvstandin::webroutes;

namespace {

struct Fetch : zge::Ref {
  int done = 0;
  void onDone(zge::Ref*) { ++done; }
};

// Drives the login and rounds draws through the same dialog, with helpers that open it and bring
// it to the point where a card can be tapped.
class LuckDraw : public drawstest::DrawsTest {
 protected:
  // Unlike the fixture's drawUrl, this one also carries the level members, both fixed at 1.
  std::string url(int type) const {
    return CGlobalUnits::serviceUrl(kOperatorHostKey, "/gameyw/getgiftbyuid1.asp?userid=" + std::to_string(userId()) +
                                                          "&type=" + std::to_string(type) + "&level=1&slevel=1");
  }
  // What the lobby does: the request, then the dialog over its answer. kind 2 login, 1 rounds.
  LuckDrawDialog* open(int kind) {
    Fetch f;
    // The two numberings run crosswise: the login draw is dialog kind 2 but request type 1, and
    // the rounds draw is kind 1 but type 2. Passing the kind straight through would fetch the
    // other draw's reply.
    const std::string u = url(kind == CHOUJIANG_LOGIN ? 1 : 2);
    DownLoadFileManager::instance()->downLoadFile(u, &f, callfuncO_selector(Fetch::onDone));
    EXPECT_TRUE(until([&] { return f.done > 0; }));
    DialogArgs a;
    a.kind = kind;
    a.url = u;
    auto* d = dynamic_cast<LuckDrawDialog*>(DialogRegistry::create("LuckDrawDialog", a));
    EXPECT_NE(d, nullptr);
    if (d) keep = d;
    return d;
  }
  // Draw button, turn, shuffle: until the cards take a tap.
  bool startDraw(LuckDrawDialog* d) {
    // The button has to be both visible and enabled, so with no draws left this times out and
    // reports the remaining count and the entrance step.
    if (!until([&] { return d->getDrawButton()->isVisible() && !d->getDrawButton()->isDisabled(); }, 10)) {
      ADD_FAILURE() << "no draw button: left " << d->getCiShu() << " visible " << d->getDrawButton()->isVisible() << " step " << d->getFrame()->getEntranceStep();
      return false;
    }
    zge::Person p;
    if (!p.tap(zge::Look::name("ld_draw"))) {
      ADD_FAILURE() << "the draw button took no tap";
      return false;
    }
    // The comma expression steps thirty more frames once taps are allowed and then yields true; if
    // the wait fails, no extra frames run.
    return until([&] { return d->getAllowClick(); }, 10) && (zge::VirtualTime::stepFrames(30), true);
  }
  zge::RefPtr<LuckDrawDialog> keep;
};

}  // namespace

// Each pass gives the new slot of every card. The set shows that no two cards share a slot, and
// the comparison with the previous pass shows that none stays put. The first pass is compared with
// the dealt order 0..7.
TEST(LuckDrawRules, EveryShufflePassMovesEveryCard) {
  for (long seed : {1L, 42L, 1700000000L, 1700000003L}) {
    std::array<int, 8> at{};
    for (int i = 0; i < 8; ++i) at[i] = i;
    for (const auto& pass : LuckDrawDialog::shufflePasses(seed)) {
      std::set<int> slots(pass.begin(), pass.end());
      EXPECT_EQ(slots.size(), 8u);
      for (int c = 0; c < 8; ++c) EXPECT_NE(pass[c], at[c]) << "seed " << seed << " card " << c;
      at = pass;
    }
  }
}

TEST(LuckDrawRules, ThePrizeMovesUnderTheTappedCard) {
  std::vector<luckDrawCardData> list(8);
  // The ids are 10 + index, so a moved card can be recognised: the prize at index 5 has id 15.
  for (int i = 0; i < 8; ++i) list[i] = {1, 100 * i, 0, 10 + i};
  list[5].flag = 1;
  std::vector<luckDrawCardData> same = list;
  // Tapping the prize itself moves nothing and returns -1, as does a list with no prize further
  // down.
  EXPECT_EQ(LuckDrawDialog::exchangeCardData(same, 5), -1);
  EXPECT_EQ(same[5].id, 15);
  // Tapping index 2 exchanges it with the prize and returns the prize's old index, 5. Whole
  // records change places, so id 15 is now at 2 and id 12 at 5; moving only the flag would claim
  // the wrong id.
  EXPECT_EQ(LuckDrawDialog::exchangeCardData(list, 2), 5);
  EXPECT_EQ(list[2].flag, 1);
  EXPECT_EQ(list[2].id, 15);
  EXPECT_EQ(list[5].id, 12);
  std::vector<luckDrawCardData> none(8);
  EXPECT_EQ(LuckDrawDialog::exchangeCardData(none, 0), -1);
}

// Progress moves in steps and not in proportion to the days: 10 before the first milestone at 2
// days, 20 from day 3, 60 from day 10 and 100 at day 15. Day 9 therefore still shows 20.
TEST(LuckDrawRules, LoginProgressReadsWholeMilestones) {
  const std::string rules[3] = {"3天", "10天", "15天"};
  EXPECT_EQ(LuckDrawSidePanel::progressPercent(2, rules), 10);
  EXPECT_EQ(LuckDrawSidePanel::progressPercent(3, rules), 20);
  // "10天" is ten days, not one.
  EXPECT_EQ(LuckDrawSidePanel::progressPercent(9, rules), 20);
  EXPECT_EQ(LuckDrawSidePanel::progressPercent(10, rules), 60);
  EXPECT_EQ(LuckDrawSidePanel::progressPercent(15, rules), 100);
}

TEST_F(LuckDraw, LoginDrawClaimsThePrizeUnderTheFingerAndTheBalancesAgree) {
  const int32_t before = accountGold();
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  int64_t prizeId = 0;
  // The prize's id is noted before anything is tapped, since the exchange moves its record to
  // another card.
  for (const luckDrawCardData& c : d->getReply().cards)
    if (c.flag == 1) prizeId = c.id;
  ASSERT_GT(prizeId, 0);
  const int left = d->getCiShu();
  ASSERT_TRUE(startDraw(d));
  // A card that is not the prize.
  LuckDrawCard* tapped = nullptr;
  // Any card without the flag will do. It is chosen after the shuffle, right before the tap, so
  // that the exchange really has work to do.
  for (LuckDrawCard* c : d->getCards())
    if (c->getData().flag != 1) tapped = c;
  ASSERT_NE(tapped, nullptr);
  ASSERT_TRUE(zge::tapNode(tapped->getContent()));
  ASSERT_TRUE(until([&] { return d->getWonCard() != nullptr; }, 5));
  // The tapped card wins, yet the claimed id is the one the server flagged: the prize came to the
  // finger, and the claim did not change.
  EXPECT_EQ(d->getWonCard(), tapped);
  EXPECT_EQ(d->getClaimedId(), prizeId);
  EXPECT_EQ(tapped->getData().flag, 1);
  // The count drops once the claim has been answered, so this wait must come before the balances
  // are read.
  ASSERT_TRUE(until([&] { return d->getCiShu() == left - 1; }, 10));
  // Nothing is taken off for a login draw, unlike the gold draw; the account rises by the prize
  // alone.
  EXPECT_EQ(accountGold(), before + 5000);
  EXPECT_EQ(driver->gold(), accountGold());
  ASSERT_TRUE(until([&] { return d->isRedealPending(); }, 15));
  EXPECT_EQ(d->getFrame()->getGoldBar()->getValue(), accountGold());
  EXPECT_TRUE(d->getFrame()->isDismissAllowed());
}

TEST_F(LuckDraw, RoundsDrawZeroesTheGamesCountOnOpeningAndAfterTheClaim) {
  const std::string key = localConfigKey(static_cast<long>(userId()), LuckDrawDialog::kRoundsSlot);
  // A nonzero count is planted so that the reset on opening can be seen. Reading with a default of
  // -1 tells a stored 0 from a missing entry.
  writeLocalConfigInt(key, 7);
  LuckDrawDialog* d = open(CHOUJIANG_ROUNDS);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(readLocalConfigInt(key, -1), 0);
  ASSERT_TRUE(startDraw(d));
  // Opening has already set the count to 0, so a fresh value is needed to show that the claim
  // resets it again.
  writeLocalConfigInt(key, 2);
  ASSERT_TRUE(zge::tapNode(d->getCards()[3]->getContent()));
  ASSERT_TRUE(until([&] { return readLocalConfigInt(key, -1) == 0; }, 10));
}

TEST_F(LuckDraw, ClaimWithAnErrorTextShowsItAndTheWindowCloses) {
  setClaimShape(ClaimShape::StatsError);
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  const int32_t gold = driver->gold();
  ASSERT_TRUE(startDraw(d));
  ASSERT_TRUE(zge::tapNode(d->getCards()[0]->getContent()));
  // A refused claim ends the window and never reaches the redeal, so the wait is for closing and
  // not for the won card's animation.
  ASSERT_TRUE(until([&] { return d->getFrame()->isClosing(); }, 10));
  EXPECT_NE(zge::findByText("系统维护中，请稍后再试"), nullptr);
  EXPECT_EQ(driver->gold(), gold);
}

TEST_F(LuckDraw, ClaimWithoutAScoreKeepsTheGold) {
  setClaimShape(ClaimShape::NoScore);
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  const int32_t gold = driver->gold();
  ASSERT_TRUE(startDraw(d));
  ASSERT_TRUE(zge::tapNode(d->getCards()[0]->getContent()));
  // An answer without a score still counts as success: the draw runs on to the redeal, and only
  // the gold is left as it was.
  ASSERT_TRUE(until([&] { return d->isRedealPending(); }, 15));
  EXPECT_EQ(driver->gold(), gold);
  EXPECT_NE(driver->gold(), 0);
}

TEST_F(LuckDraw, AFailedLevelRequestRestoresTheTab) {
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  LuckDrawSidePanel* side = d->getSidePanel();
  // The tabs are not enabled straight after opening, and the earlier selection can only be
  // compared once they are.
  ASSERT_TRUE(until([&] { return side->tabsEnabled(); }, 10));
  const int before = side->getSelected();
  servers.web()->setPathMode("/gameyw/getgiftbyuid1.asp", zvstandin::WebServer::Mode::Drop);
  // Picks a tab that is certain to differ from the current one: 6, or 5 when 6 is already
  // selected.
  const int other = before == 6 ? 5 : 6;
  side->onDengjiTabClick(side->getBadge(other));
  // The selection moves at once, before the request is answered, which is why a failure has to put
  // the old one back.
  EXPECT_EQ(side->getSelected(), other);
  ASSERT_TRUE(until([&] { return UIMessageBox::isShowed; }, 10));
  EXPECT_EQ(side->getSelected(), before);
  EXPECT_TRUE(side->tabsEnabled());
  EXPECT_TRUE(d->getFrame()->isDismissAllowed());
}

TEST_F(LuckDraw, APressLeftByRemovedCardsBlocksNoLaterDraw) {
  // Stands in for a press left over from cards that were removed before their release arrived. The
  // flag is shared by all cards, so if opening did not reset it, no card would take a tap.
  LuckDrawCard::s_otherCardCanTouch = false;
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(LuckDrawCard::s_otherCardCanTouch);
  ASSERT_TRUE(startDraw(d));
  // A finger down on a card, then the cards go (a level change).
  const zge::Vec2 at = zge::worldCenter(d->getCards()[1]->getContent());
  // The finger goes down and is never lifted, so no release can clear the flag; replacing the
  // cards has to do it.
  zge::touchDown(at);
  EXPECT_FALSE(LuckDrawCard::s_otherCardCanTouch);
  // Uses the address that open() has already fetched, so the cards are dealt again from an answer
  // that is there.
  d->rearrangeCardDataCallBack(zge::String::create(url(1)));
  zge::VirtualTime::stepFrames(120);
  EXPECT_TRUE(LuckDrawCard::s_otherCardCanTouch);
}

TEST_F(LuckDraw, LadderAtLevelsOneAndSeven) {
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  LuckDrawSidePanel* side = d->getSidePanel();
  // Levels count from 1 and tabs from 0, so level 1 selects tab 0. No level lies below it, so no
  // badge is disabled or marked as reached.
  side->refreshDengJiTab(1);
  EXPECT_EQ(side->getSelected(), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(side->getBadge(i)->isDisabled()) << i;
    EXPECT_FALSE(side->getReachedMark(i)->isVisible()) << i;
  }
  side->refreshDengJiTab(7);
  EXPECT_EQ(side->getSelected(), 6);
  // At level 7 the six lower levels are behind the player: marked as reached and no longer
  // selectable. The current one, tab 6, stays enabled.
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(side->getBadge(i)->isDisabled()) << i;
    EXPECT_TRUE(side->getReachedMark(i)->isVisible()) << i;
  }
  EXPECT_FALSE(side->getBadge(6)->isDisabled());
}

TEST_F(LuckDraw, ListsShowServerTextsAsTheyCame) {
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  LuckDrawSidePanel* side = d->getSidePanel();
  // The panel starts on the winners' texts from list2, one line for each.
  EXPECT_EQ(side->getList()->getLines().size(), d->getReply().list2.size());
  // Makes sure the reply really holds a percent sign; without one, the lookup below would not show
  // that texts escape being used as format strings.
  bool percent = false;
  for (const std::string& s : d->getReply().list2) percent = percent || s.find('%') != std::string::npos;
  EXPECT_TRUE(percent);
  zge::VirtualTime::stepFrames(5);
  EXPECT_NE(zge::findByText("玩家阿福抽中100%大奖"), nullptr);
  side->showList(LuckDrawSidePanel::kRecords);
  EXPECT_FALSE(side->getHint()->isVisible());
  drawreply::DrawReply empty;
  // Marked as parsed so that it counts as a good answer with no records and not as a failed one.
  empty.parsed = true;
  side->setReply(empty);
  EXPECT_TRUE(side->getHint()->isVisible());
  EXPECT_EQ(side->getHint()->getString(), "亲，暂无抽奖记录，\n快试试手气吧！");
  // The hint belongs to the records list, so changing to the rules hides it even though the reply
  // is still empty.
  side->showList(LuckDrawSidePanel::kRules);
  EXPECT_FALSE(side->getHint()->isVisible());
}

TEST_F(LuckDraw, NoDrawsLeftKeepsTheCardsCoveredAndSaysSo) {
  // Use up the day's draws at the stand-in.
  for (int k = 0; k < 3; ++k) {
    LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
    ASSERT_NE(d, nullptr);
    if (d->getCiShu() == 0) break;
    ASSERT_TRUE(startDraw(d));
    ASSERT_TRUE(zge::tapNode(d->getCards()[0]->getContent()));
    ASSERT_TRUE(until([&] { return d->isRedealPending() || d->getFrame()->isClosing(); }, 15));
    d->getFrame()->dismiss();
    // The dialog must be gone before the next one is opened, so the shared isShowed flag is
    // awaited before the reference is dropped.
    until([] { return !LuckDrawDialog::isShowed; }, 5);
    keep = nullptr;
  }
  LuckDrawDialog* d = open(CHOUJIANG_LOGIN);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getCiShu(), 0);
  // With a count of 0 the entrance still runs its course, but it ends in the hint in place of the
  // button, and the cards are not turned over.
  ASSERT_TRUE(until([&] { return d->getHint()->isVisible(); }, 10));
  EXPECT_EQ(d->getHint()->getString(), "剩余次数不足！");
  EXPECT_FALSE(d->getDrawButton()->isVisible());
  for (LuckDrawCard* c : d->getCards()) EXPECT_TRUE(c->isCoverShown());
}
