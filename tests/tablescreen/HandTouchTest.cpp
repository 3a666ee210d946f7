// Selecting cards by touch: identical twins when leading and following, the bury button's count,
// and a hand that stays touchable whenever a play did not go out or will never be answered.
#include "tablescreen/CardTable.h"

namespace cardtest {
namespace {

// A hand in play restored from a snapshot: the player (chair 0) to act, hearts trump, banker at
// chair 1. `lead` is what the left seat (chair 1) led, none when the player leads.
class PlayingTest : public CardTableTest {
 protected:
  void play(const Cards& hand, const Cards& lead = {}) {
    PlaySnapshot s;
    s.banker = 1;
    s.current = 0;
    s.oneOut = lead.empty() ? 0 : 1;
    s.hand = hand;
    s.turn[1] = lead;
    s.plays = lead.empty() ? 3 : 4;
    s.history[0] = {{0x05}};
    s.history[1] = {{0x08}};
    s.history[2] = {{0x0A}};
    ASSERT_EQ(snapshot(GS_PLAY, s.body()), 1);
    advance(0.5);
    ASSERT_TRUE(cards->isTouchRegistered());
    ASSERT_TRUE(cards->outCardButton()->isVisible());
  }
  bool playLit() const { return cards->outCardButton()->getColor() == zge::Color3B::white(); }
};

const Cards kHand = {0x3A, 0x3A, 0x39, 0x39, 0x37, 0x35, 0x1C, 0x1B, 0x0D, 0x4F, 0x26, 0x21};

TEST_F(PlayingTest, LeadingRaisesBothTwinsAndLowersOnlyTheTappedOne) {
  play(kHand);
  tapByte(0x3A);
  EXPECT_EQ(raisedBytes(), (Cards{0x3A, 0x3A}));
  EXPECT_EQ(cards->selectedCount(), 2);
  EXPECT_TRUE(playLit()) << "a pair may lead";
  tapByte(0x3A, 0);
  EXPECT_EQ(raisedBytes(), Cards{0x3A});
  EXPECT_EQ(cards->selectedCount(), 1);
  EXPECT_TRUE(playLit()) << "a single may lead";
  // Two different side cards may not.
  tapByte(0x35);
  EXPECT_EQ(cards->selectedCount(), 2);
  EXPECT_FALSE(playLit());
}

TEST_F(PlayingTest, FollowingASingleRaisesOnlyTheTappedCard) {
  play(kHand, {0x3C});
  tapByte(0x3A);
  EXPECT_EQ(raisedBytes(), Cards{0x3A});
  EXPECT_TRUE(playLit());
  // Cards of another class are greyed by the follow rule and do not move.
  tapByte(0x1B);
  EXPECT_EQ(raisedBytes(), Cards{0x3A});
}

TEST_F(PlayingTest, FollowingAPairRaisesTheTwinToo) {
  play(kHand, {0x3C, 0x3C});
  tapByte(0x39);
  EXPECT_EQ(raisedBytes(), (Cards{0x39, 0x39}));
  EXPECT_TRUE(playLit());
}

TEST_F(PlayingTest, AHiddenCardIsNeitherTappedNorATwin) {
  play(kHand);
  // One of the twins alone is played; it leaves the hand display at once.
  PokerCard* kept = shownCard(0x3A, 0);
  PokerCard* played = shownCard(0x3A, 1);
  tapCard(kept);
  tapCard(kept);
  ASSERT_TRUE(raised(played));
  ASSERT_FALSE(raised(kept));
  tapNode(cards->outCardButton());
  ASSERT_EQ(hub.sentOf(SUB_PLAY).size(), 1u);
  ASSERT_FALSE(played->isVisible());
  // Its answer never comes: the connection is gone and the hand is released.
  logic->sendViewMessage(LV_CONNECTION_LOST);
  ASSERT_FALSE(cards->isTouchLocked());

  tapCard(kept);
  EXPECT_TRUE(raised(kept));
  EXPECT_EQ(cards->selectedCount(), 1) << "the hidden twin stays out of the selection";
  EXPECT_NE(played->getTag(), PlayerPokerManager::kTagSelected);
  // A finger where the hidden card lay reaches only what is shown there.
  tapCard(kept);
  tapCard(played);
  EXPECT_NE(played->getTag(), PlayerPokerManager::kTagSelected);
  for (int i = 0; i < PlayerPokerManager::kHandSprites; ++i) {
    PokerCard* c = cards->handCard(i);
    if (c->getTag() == PlayerPokerManager::kTagSelected) {
      EXPECT_TRUE(c->isVisible()) << i;
    }
  }
}

TEST_F(CardTableTest, TheBuryButtonTakesExactlyEightCards) {
  Cards d = deck();
  Cards hand(d.begin(), d.begin() + 28);
  Cards bottom(d.begin() + 46, d.begin() + 54);
  dealAndShow(hand);
  ASSERT_EQ(msg(SUB_BANKER, bankerBody(0, bottom, true)), 1);
  ASSERT_EQ(msg(SUB_TRUMP, trumpBody(0x20)), 1);
  advance(2.5);
  zge::Sprite* bury = cards->maiPaiButton();
  ASSERT_TRUE(bury->isVisible());
  EXPECT_TRUE(cards->banHeButton()->isVisible()) << "the banker may concede";
  EXPECT_EQ(cards->buryHint()->getString(), "还需选择8张牌才可埋底");

  std::vector<PokerCard*> shown = shownHand();
  ASSERT_EQ(shown.size(), 36u);
  Cards picked;
  for (int i = 0; i < 7; ++i) {
    tapCard(shown[20 + i]);
    picked.push_back(static_cast<uint8_t>(shown[20 + i]->getPokerByte()));
  }
  EXPECT_EQ(cards->selectedCount(), 7) << "no twins while burying";
  EXPECT_EQ(cards->buryHint()->getString(), "还需选择1张牌才可埋底");
  tapNode(bury);
  EXPECT_TRUE(hub.sentOf(SUB_BURY).empty());

  tapCard(shown[30]);
  tapCard(shown[31]);
  EXPECT_EQ(cards->buryHint()->getString(), "多选择了1张牌！");
  tapNode(bury);
  EXPECT_TRUE(hub.sentOf(SUB_BURY).empty());
  EXPECT_TRUE(bury->isVisible());

  tapCard(shown[31]);
  EXPECT_EQ(cards->buryHint()->getString(), "可以埋底了");
  picked.push_back(static_cast<uint8_t>(shown[30]->getPokerByte()));
  tapNode(bury);
  auto sent = hub.sentOf(SUB_BURY);
  ASSERT_EQ(sent.size(), 1u);
  Cards body(sent[0].body.begin(), sent[0].body.end());
  Cards expect = {8};
  expect.insert(expect.end(), picked.begin(), picked.end());
  EXPECT_EQ(body, expect) << "the 8 cards in the order they were chosen";
  EXPECT_FALSE(bury->isVisible());
  EXPECT_FALSE(cards->buryHint()->isVisible());

  // The server buries them; the hand shows the 28 left.
  ASSERT_EQ(msg(SUB_BURIED, buriedBody(picked)), 1);
  advance(0.5);
  EXPECT_EQ(shownHand().size(), 28u);
  EXPECT_EQ(sorted(shownBytes()), sorted(handArray()));
}

// A play that did not go out: the connection is down, or it takes nothing.
class PlayNotSent : public PlayingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayNotSent, LeavesTheHandTouchable) {
  play(kHand);
  if (GetParam()) {
    hub.up = false;
  } else {
    hub.refuse = true;
  }
  tapByte(0x35);
  ASSERT_TRUE(playLit());
  tapNode(cards->outCardButton());
  EXPECT_TRUE(hub.sentOf(SUB_PLAY).empty());
  EXPECT_EQ(std::count(hub.views.begin(), hub.views.end(), LV_CONNECTION_LOST), 1);
  EXPECT_FALSE(cards->isTouchLocked());
  // The card is still in the hand, still raised, and the play button is still there.
  EXPECT_EQ(raisedBytes(), Cards{0x35});
  EXPECT_EQ(sorted(shownBytes()), sorted(kHand));
  EXPECT_TRUE(cards->outCardButton()->isVisible());
  EXPECT_FALSE(cards->outCard(0, 0)->isVisible());
  EXPECT_EQ(hub.countdownsHidden, 0);
  tapByte(0x35);
  EXPECT_TRUE(raisedBytes().empty()) << "the hand answers";
  tapByte(0x0D);
  EXPECT_EQ(raisedBytes(), Cards{0x0D});
}

INSTANTIATE_TEST_SUITE_P(Links, PlayNotSent, ::testing::Values(true, false));

TEST_F(PlayingTest, ASentPlayLocksTheHandUntilItsAnswerTheLostConnectionOrTheNextTurn) {
  play(kHand);
  tapByte(0x35);
  tapNode(cards->outCardButton());
  ASSERT_EQ(hub.sentOf(SUB_PLAY).size(), 1u);
  EXPECT_EQ(hub.countdownsHidden, 1);
  EXPECT_TRUE(cards->isTouchLocked());
  EXPECT_EQ(cards->outCard(0, 0)->getPokerByte(), 0x35);
  tapByte(0x0D);
  EXPECT_TRUE(raisedBytes().empty()) << "locked while the play is on its way";

  // The table finds the connection gone: nothing will answer the play.
  logic->sendViewMessage(LV_CONNECTION_LOST);
  EXPECT_FALSE(cards->isTouchLocked());
  tapByte(0x0D);
  EXPECT_EQ(raisedBytes(), Cards{0x0D});
}

TEST_F(PlayingTest, TheNextTurnReleasesAPlayThatWasNeverAnswered) {
  play(kHand);
  tapByte(0x35);
  tapNode(cards->outCardButton());
  ASSERT_TRUE(cards->isTouchLocked());
  // A reconnection brings the table back with the player to lead again.
  PlaySnapshot s;
  s.banker = 1;
  s.hand = kHand;
  ASSERT_EQ(snapshot(GS_PLAY, s.body()), 1);
  advance(0.5);
  EXPECT_FALSE(cards->isTouchLocked());
  tapByte(0x0D);
  EXPECT_EQ(raisedBytes(), Cards{0x0D});
}

}  // namespace
}  // namespace cardtest
