// The break-through show: which seat, which cards and which scores it shows.
#include <climits>

#include "endanims/EndAnimsFixture.h"
#include "platform/engine/Label.h"
#include "table/ChongGuan.h"
#include "table/PokerCard.h"

namespace endanims {
namespace {

// The fixture's data starts from initSceneData for each test, so a test sets just the seat fields
// it needs before it calls run, which hands that data to the show by address.
class BreakThroughTest : public EndAnimsTest {
 protected:
  ChongGuan* run(int seat) {
    ChongGuan* show = ChongGuan::create(seat);
    EXPECT_NE(show, nullptr);
    // EXPECT_NE records the failure without leaving the function, so this return keeps the lines
    // below off a null pointer. Callers assert on the result for the same reason.
    if (!show) return nullptr;
    scene()->addChild(show);
    show->showAnim(&data);
    return show;
  }
  // Until the cards and scores are up (before the show clears itself).
  void untilCards() { advance(2.4); }
};

// Card bytes of the deck, from diamonds up.
std::vector<uint8_t> deckBytes(size_t n) {
  // The high four bits hold the suit and the low four the rank, so suit 1 rank 2 is 1 * 16 + 2 =
  // 0x12. Thirty cards take two full suits and four of the third, ending at 0x24. More than 52
  // cannot be had.
  std::vector<uint8_t> out;
  for (int suit = 0; suit < 4 && out.size() < n; ++suit)
    for (int rank = 1; rank <= 13 && out.size() < n; ++rank) out.push_back(static_cast<uint8_t>(suit * 16 + rank));
  return out;
}

TEST_F(BreakThroughTest, TheHubSlotBuildsTheShow) {
  ASSERT_TRUE(tableLayerSlots().breakThrough);
  IBreakThrough* made = tableLayerSlots().breakThrough(1);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<ChongGuan*>(made), nullptr);
  scene()->addChild(made->node());
  // Seats run from 0 to 2; a seat outside that range yields null instead of a show.
  EXPECT_EQ(ChongGuan::create(3), nullptr);
  EXPECT_EQ(ChongGuan::create(-1), nullptr);
}

TEST_F(BreakThroughTest, ThirtyNonZeroCardsShowTwentyEight) {
  tagSeatEndRecord& r = data.m_SeatEnd[1];
  r.cbSpecialCount = 2;
  const std::vector<uint8_t> cards = deckBytes(30);
  // Zeros among the cards: only the non-zero bytes count.
  size_t at = 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    // The zeros land at bytes 3, 11 and 22, so the 30 cards fill 33 bytes of the record.
    if (i == 3 || i == 10 || i == 20) r.cbCards[at++] = 0;
    r.cbCards[at++] = cards[i];
  }
  ASSERT_LE(at, sizeof r.cbCards);
  ChongGuan* show = run(1);
  ASSERT_NE(show, nullptr);
  untilCards();
  ASSERT_EQ(show->cards().size(), 28u);
  for (size_t i = 0; i < 28; ++i) {
    // The frame name holds the byte in decimal: cards[13] is 0x11, so its picture is poker_17.png.
    // Comparing by index also proves that the first 28 cards are kept in order and the last two
    // dropped.
    EXPECT_EQ(show->cards()[i]->getFrameName(), "poker_" + std::to_string(cards[i]) + ".png") << i;
    EXPECT_NEAR(show->cards()[i]->getScale(), ChongGuan::kCardScale, 1e-6);
  }
}

TEST_F(BreakThroughTest, ZerosBetweenCardsAreSkipped) {
  tagSeatEndRecord r{};
  r.cbCards[0] = 0x01;
  r.cbCards[2] = 0x12;
  r.cbCards[7] = 0x23;
  // A card this far behind a run of zeros shows that a zero does not end the list.
  r.cbCards[35] = 0x34;
  EXPECT_EQ(ChongGuan::shownCards(r), (std::vector<uint8_t>{0x01, 0x12, 0x23, 0x34}));
  EXPECT_TRUE(ChongGuan::shownCards(tagSeatEndRecord{}).empty());
}

TEST_F(BreakThroughTest, ScoresReadPlusForTheBreakerAndMinusHalfForTheOthers) {
  struct Case {
    int32_t amount;
    const char* breaker;
    const char* other;
  };
  // In these strings ':' stands for plus, ';' for minus and '<' for the thousands separator. The
  // sign of the amount is ignored, and half of an odd amount is rounded down: 3001 gives 1500 and
  // 7 gives 3. INT32_MIN has the magnitude 2147483648, which no int32_t can hold.
  for (const Case& c : {Case{3001, ":3<001", ";1<500"}, Case{7, ":7", ";3"}, Case{-3001, ":3<001", ";1<500"},
                        Case{INT32_MIN, ":2<147<483<648", ";1<073<741<824"}}) {
    SCOPED_TRACE(c.amount);
    data.m_SeatEnd[2].cbSpecialCount = 0;
    data.m_SeatEnd[0].cbSpecialCount = 0;
    data.m_SeatEnd[2].cbSpecialCount = 5;
    data.m_SeatEnd[2].lAmount = c.amount;
    data.m_SeatEnd[2].cbCards[0] = 0x05;
    ChongGuan* show = run(2);
    ASSERT_NE(show, nullptr);
    untilCards();
    EXPECT_EQ(show->breakingSeat(), 2);
    ASSERT_NE(show->scoreLabel(2), nullptr);
    EXPECT_EQ(show->scoreLabel(2)->getString(), c.breaker);
    EXPECT_EQ(show->scoreLabel(2)->getCharMapFile(), "gjs_winner_num.png");
    for (int other : {0, 1}) {
      ASSERT_NE(show->scoreLabel(other), nullptr);
      EXPECT_EQ(show->scoreLabel(other)->getString(), c.other);
      EXPECT_EQ(show->scoreLabel(other)->getCharMapFile(), "gjs_loser_num.png");
    }
    show->removeFromParent();
  }
}

TEST_F(BreakThroughTest, ShowRunsItsSoundsAndClearsItself) {
  data.m_iSelfGender = 1;
  data.m_SeatEnd[0].cbSpecialCount = 4;
  data.m_SeatEnd[0].lAmount = 100;
  data.m_SeatEnd[0].cbCards[0] = 0x21;
  ChongGuan* show = run(0);
  ASSERT_NE(show, nullptr);
  advance(5.0);
  // The list is compared whole, so a repeated, extra or reordered sound fails too.
  EXPECT_EQ(sounds(), (std::vector<std::string>{"voice:chongguan", "sound_maipai.mp3", "sound_chongguanfly.mp3",
                                                "sound_chongguanword.mp3"}));
  EXPECT_EQ(show->getChildrenCount(), 0u);
}

// No seat is given a special count here, so naming seat 1 in create is not enough to start the
// show.
TEST_F(BreakThroughTest, NoBreakingSeatShowsNothing) {
  ChongGuan* show = run(1);
  ASSERT_NE(show, nullptr);
  advance(3.0);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(show->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace endanims
