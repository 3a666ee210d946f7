/*
 * Checks the engine clock's microsecond readings against a hand-driven source and against the
 * system, and the random generator's seeding. The clock source is shared by the whole process, so
 * the first test puts the system clock back when it is done.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Clock.h"

namespace {

TEST(ClockTest, MonotonicMicrosFollowTheInstalledSource) {
  auto manual = std::make_unique<zge::ManualClock>();
  // The raw pointer is taken before ownership moves to the clock. It is good only until
  // setSource(nullptr) replaces the source.
  zge::ManualClock* clock = manual.get();
  zge::Clock::setSource(std::move(manual));
  EXPECT_EQ(zge::Clock::monotonicMicros(), 0);
  clock->advance(0.25);
  EXPECT_EQ(zge::Clock::monotonicMicros(), 250000);
  clock->advance(1.0 / 35);
  // 1/35 s is 28571.4 microseconds, so the sum is 278571 with the fraction dropped.
  EXPECT_EQ(zge::Clock::monotonicMicros(), 278571);
  zge::Clock::setSource(nullptr);
}

TEST(ClockTest, SystemMicrosAgreeWithSecondsAndNeverGoBack) {
  zge::Clock::setSource(nullptr);
  int64_t last = zge::Clock::monotonicMicros();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = zge::Clock::monotonicMicros();
    // Equal readings are fine, as two calls can fall within one microsecond.
    ASSERT_GE(now, last);
    last = now;
  }
  const double seconds = zge::Clock::monotonic();
  // The two readings are taken one after the other, so they may differ a little; 0.01 s leaves
  // room for that.
  EXPECT_NEAR(static_cast<double>(zge::Clock::monotonicMicros()) / 1e6, seconds, 0.01);
}

// Seeds that differ only above their low 32 bits give different sequences.
TEST(ClockTest, RandomTakesSixtyFourBitSeeds) {
  zge::Random::seed64(0x0000000100000007ull);
  const uint32_t a1 = zge::Random::next(), a2 = zge::Random::next();
  zge::Random::seed64(0x0000000200000007ull);
  const uint32_t b1 = zge::Random::next(), b2 = zge::Random::next();
  // Both seeds have 7 in their low half. Two values are compared, so a chance match of one does
  // not fail the test.
  EXPECT_FALSE(a1 == b1 && a2 == b2);
  zge::Random::seed64(0x0000000100000007ull);
  EXPECT_EQ(zge::Random::next(), a1);
  EXPECT_EQ(zge::Random::next(), a2);
}

}  // namespace
