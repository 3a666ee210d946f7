// The card sprite and the hand display: pictures and rule values, the hand's rows for every size
// of hand, and the banker's bottom joining the hand whenever the trump is named.
#include "tablescreen/CardTable.h"

namespace cardtest {
namespace {

const float kW = 1136, kH = 640;
const float kS = kW / 23.5f, kS2 = kW / 19.5f;

TEST_F(CardTableTest, CardPictureAndRuleValueFollowTheByte) {
  struct Case {
    int byte;
    int rule;
    const char* frame;
  } cases[] = {
      {0, 0, "poker_0.png"},       {0x01, 2, "poker_1.png"},  {0x06, 7, "poker_6.png"},
      {0x3D, 14, "poker_61.png"},  {0x4E, 78, "poker_78.png"}, {0x4F, 79, "poker_79.png"},
  };
  for (const Case& c : cases) {
    PokerCard* card = PokerCard::create(c.byte);
    ASSERT_NE(card, nullptr) << c.byte;
    EXPECT_EQ(card->getPokerRuleValue(), c.rule) << c.byte;
    EXPECT_EQ(card->getFrameName(), c.frame);
    EXPECT_FLOAT_EQ(card->getRaise(), 0.175f * card->getContentSize().height);
  }
  // Bytes without a picture make no card, and change none.
  for (int bad : {0x0E, 0x3F, 0x40, 0x4D, 0x50, 0xFF, -1, 300}) EXPECT_EQ(PokerCard::create(bad), nullptr) << bad;
  PokerCard* card = PokerCard::create(0x2D);
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->changePoker(0x5A));
  EXPECT_EQ(card->getPokerByte(), 0x2D);
  EXPECT_EQ(card->getFrameName(), "poker_45.png");
  EXPECT_TRUE(zge::Log::contains("byte 90 has no picture"));
  // Byte 0 shows the back with rule value 0.
  EXPECT_TRUE(card->changePoker(0));
  EXPECT_EQ(card->getFrameName(), "poker_0.png");
  EXPECT_EQ(card->getPokerRuleValue(), 0);
}

// Expected x of card j of n by the hand's rules, and whether it lies in the upper row.
struct Place {
  float x;
  bool upper;
};
Place expected(int n, int j) {
  if (n <= 16) return {(kW - kS2 * (n - 1)) / 2 + j * kS2, false};
  if (n <= 21) return {(kW - kS * (n - 1)) / 2 + j * kS, false};
  int up = n - 21;
  if (j >= up) return {(kW - 20 * kS) / 2 + (j - up) * kS, false};
  if (n < 29) return {kW - kS * (n - 21) + (j - 1) * kS + 10, true};
  return {(kW - kS * (n - 10)) / 2 + (j + 9) * kS, true};
}

class HandLayout : public CardTableTest, public ::testing::WithParamInterface<int> {};

TEST_P(HandLayout, RowsAndStepsFollowTheCardCount) {
  const int n = GetParam();
  Cards d = deck();
  // A dealt hand of up to 28 cards; above that the banker's bottom completes it.
  int dealt = n > 28 ? n - 8 : n;
  Cards hand(d.begin(), d.begin() + dealt);
  dealAndShow(hand);
  if (n > 28) {
    Cards bottom(d.begin() + 46, d.begin() + 54);
    ASSERT_EQ(msg(SUB_BANKER, bankerBody(0, bottom)), 1);
    advance(4.5);
  }
  std::vector<PokerCard*> shown = shownHand();
  ASSERT_EQ(static_cast<int>(shown.size()), n);
  bool twoRows = n > 21;
  for (int j = 0; j < n; ++j) {
    Place p = expected(n, j);
    EXPECT_NEAR(shown[j]->getPositionX(), p.x, 0.01) << "card " << j << " of " << n;
    float y = !twoRows ? 0.22f * kH : (p.upper ? 0.22f * kH : 0.10f * kH);
    EXPECT_NEAR(shown[j]->getPositionY(), y, 0.01) << "card " << j << " of " << n;
    EXPECT_EQ(shown[j]->getTag(), PlayerPokerManager::kTagFree);
  }
  if (twoRows) {
    int upper = 0;
    for (PokerCard* c : shown) upper += c->isUpperRow();
    EXPECT_EQ(upper, n - 21);
  }
  // Every card shows what the hand holds.
  EXPECT_EQ(sorted(shownBytes()), sorted(handArray()));
}

INSTANTIATE_TEST_SUITE_P(Counts, HandLayout, ::testing::Values(36, 29, 28, 21, 17, 16, 12));

TEST_F(CardTableTest, TheDealShowsTheHandOnceTheCardsReachTheSeats) {
  Cards d = deck();
  Cards hand(d.begin(), d.begin() + 28);
  ASSERT_EQ(msg(SUB_DEAL, dealBody(hand)), 1);
  advance(2.0);
  EXPECT_TRUE(shownHand().empty()) << "the hand waits for the deal";
  advance(4.0);
  EXPECT_EQ(sorted(shownBytes()), sorted(hand));
  EXPECT_EQ(cards->phase(), PokerPhase::Bidding);
  // The deal order of the protocol layer: jokers, sevens and twos first.
  EXPECT_EQ(shownBytes(), Cards(data.m_ByteHandCard, data.m_ByteHandCard + 28));
  // The deal's sounds: a card sound a frame, then the end of the deal.
  EXPECT_GE(std::count(hub.sounds.begin(), hub.sounds.end(), "sound_outpoker"), 29);
  EXPECT_EQ(std::count(hub.sounds.begin(), hub.sounds.end(), "sound_fapaiend"), 7);
}

// The banker is known; the trump is named a little before or after the bottom's 4-second display.
class BottomTiming : public CardTableTest, public ::testing::WithParamInterface<double> {};

TEST_P(BottomTiming, TheHandEndsWithExactlyTheServersCards) {
  Cards d = deck();
  Cards hand(d.begin(), d.begin() + 28);
  Cards bottom(d.begin() + 46, d.begin() + 54);
  dealAndShow(hand);
  ASSERT_EQ(msg(SUB_BANKER, bankerBody(0, bottom)), 1);
  advance(GetParam());
  ASSERT_EQ(msg(SUB_TRUMP, trumpBody(0x10)), 1);
  advance(3);

  Cards all = hand;
  all.insert(all.end(), bottom.begin(), bottom.end());
  EXPECT_EQ(sorted(handArray()), sorted(all)) << "the view never writes the hand";
  EXPECT_EQ(sorted(shownBytes()), sorted(all));
  // Trump order now: big joker first, clubs (the trump suit) right after the twos.
  Cards order = shownBytes();
  Cards byKey = order;
  cardrules::sortByPlayKey(byKey.data(), byKey.size(), 0x10);
  EXPECT_EQ(order, byKey);
  // All selectable: the banker buries any 8 of them.
  for (PokerCard* c : shownHand()) EXPECT_EQ(c->getColor(), zge::Color3B::white()) << c->getPokerByte();
  EXPECT_EQ(cards->phase(), PokerPhase::Burying);
  tapCard(shownHand().back());
  EXPECT_EQ(cards->selectedCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(TrumpAt, BottomTiming, ::testing::Values(3.9, 4.1));

TEST_F(CardTableTest, BeforeTheTrumpTheNewBottomCardsAreGreyWhite) {
  Cards d = deck();
  Cards hand(d.begin(), d.begin() + 28);
  Cards bottom(d.begin() + 46, d.begin() + 54);
  dealAndShow(hand);
  ASSERT_EQ(msg(SUB_BANKER, bankerBody(0, bottom)), 1);
  advance(3.5);
  EXPECT_EQ(shownHand().size(), 28u) << "the bottom waits 4 s";
  advance(1);
  ASSERT_EQ(shownHand().size(), 36u);
  int greyWhite = 0;
  for (PokerCard* c : shownHand()) greyWhite += c->getColor() == zge::Color3B(200, 200, 200);
  EXPECT_EQ(greyWhite, 8);
}

TEST_F(CardTableTest, AnotherBankerLeavesTheHandAsDealt) {
  Cards d = deck();
  Cards hand(d.begin(), d.begin() + 28);
  dealAndShow(hand);
  ASSERT_EQ(msg(SUB_BANKER, bankerBody(2, Cards(d.begin() + 46, d.begin() + 54))), 1);
  advance(5);
  EXPECT_EQ(sorted(shownBytes()), sorted(hand));
  ASSERT_EQ(msg(SUB_TRUMP, trumpBody(0x30)), 1);
  EXPECT_FALSE(cards->maiPaiButton()->isVisible());
  EXPECT_FALSE(cards->buryHint()->isVisible());
}

}  // namespace
}  // namespace cardtest

namespace cardtest {
namespace {

TEST_F(CardTableTest, ABankerKnownDuringTheDealShowsTheHandAtOnceAndKeepsItsChoice) {
  Cards d = deck();
  Cards hand(d.begin(), d.begin() + 28);
  Cards bottom(d.begin() + 46, d.begin() + 54);
  ASSERT_EQ(msg(SUB_DEAL, dealBody(hand)), 1);
  advance(0.5);
  // The first bidder took the bottom at once and named the trump.
  ASSERT_EQ(msg(SUB_BANKER, bankerBody(0, bottom)), 1);
  ASSERT_EQ(msg(SUB_TRUMP, trumpBody(0x20)), 1);
  EXPECT_EQ(shownHand().size(), 36u);
  advance(0.5);
  std::vector<PokerCard*> shown = shownHand();
  tapCard(shown[30]);
  tapCard(shown[31]);
  ASSERT_EQ(cards->selectedCount(), 2);
  // Long past the deal's own timing: nothing lays the hand out again under the banker's fingers.
  advance(8);
  EXPECT_EQ(cards->selectedCount(), 2);
  EXPECT_TRUE(raised(shown[30]));
  EXPECT_TRUE(raised(shown[31]));
  EXPECT_EQ(sorted(shownBytes()), sorted(handArray()));
  for (PokerCard* c : shownHand()) EXPECT_EQ(c->getColor(), zge::Color3B::white());
  EXPECT_FALSE(cards->bottomCard(0)->isVisible()) << "the deal's bottom is gone";
}

}  // namespace
}  // namespace cardtest
