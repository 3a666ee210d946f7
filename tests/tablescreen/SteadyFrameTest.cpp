// Steady frames of the card layer allocate nothing: every sprite exists from the start, and a
// frame with the hand on screen and nothing moving only visits the tree.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tablescreen/CardTable.h"
#include "support/CountingAllocator.h"

namespace {
std::atomic<bool>& g_counting = zvtest::allocCounting;
std::atomic<long>& g_allocs = zvtest::allocCount;
}  // namespace

namespace cardtest {
namespace {

class SteadyFrame : public CardTableTest {
 protected:
  void TearDown() override {
    g_counting = false;
    CardTableTest::TearDown();
  }
  long allocsOver(int frames) {
    zge::Log::setCapture(false);
    g_allocs = 0;
    g_counting = true;
    stepFrames(frames);
    g_counting = false;
    return g_allocs.load();
  }
};

TEST_F(SteadyFrame, TheCounterSeesAllocations) {
  g_counting = true;
  { std::vector<int> probe(3); }
  g_counting = false;
  EXPECT_GT(g_allocs.load(), 0);
}

TEST_F(SteadyFrame, AFullHandWhileBurying) {
  Cards d = deck();
  dealAndShow(Cards(d.begin(), d.begin() + 28));
  ASSERT_EQ(msg(SUB_BANKER, bankerBody(0, Cards(d.begin() + 46, d.begin() + 54), true)), 1);
  ASSERT_EQ(msg(SUB_TRUMP, trumpBody(0x20)), 1);
  advance(8);
  ASSERT_EQ(shownHand().size(), 36u);
  ASSERT_TRUE(cards->maiPaiButton()->isVisible());
  EXPECT_EQ(allocsOver(70), 0);
}

TEST_F(SteadyFrame, AHandInPlayWithATrickOnTheTable) {
  PlaySnapshot s;
  s.banker = 1;
  s.oneOut = 1;
  s.plays = 4;
  Cards d = deck();
  s.hand.assign(d.begin(), d.begin() + 27);
  s.turn[1] = {0x3C};
  s.pointCards = {0x34, 0x39};
  ASSERT_EQ(snapshot(GS_PLAY, s.body()), 1);
  advance(3);
  ASSERT_TRUE(cards->outCard(1, 0)->isVisible());
  EXPECT_EQ(allocsOver(70), 0);
}

}  // namespace
}  // namespace cardtest
