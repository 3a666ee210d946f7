// 64-bit values of the per-user store: the slots that hold epoch seconds.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/GlobalUnits.h"
#include "core/JavaNatives.h"
#include "core/LocalConfig.h"
#include "platform/engine/Clock.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"

namespace {

using LocalConfigInt64 = zvtest::ZvTest;

// Checks that 64-bit values pass through the per-user store without loss. Numbers go in as raw
// text or through the int64 writer and are read back with a fallback that differs from the
// accepted values, so a refused text shows up as the fallback. The last test takes the longer
// path: it moves the clock, sets the signed-in user, calls the share callback and compares the
// stored slot with the clock.
TEST_F(LocalConfigInt64, WholeDecimalsInTheInt64RangeOrTheDefault) {
  struct Case {
    const char* stored;
    int64_t value;
  } cases[] = {
      {"1798761600", 1798761600},
      {"4102444800", 4102444800},  // 2100: past the 32-bit range
      {"-4102444800", -4102444800},
      {"0", 0},
      {"0042", 42},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", -1},
      {"-9223372036854775809", -1},
      {"99999999999999999999", -1},
      {"1798761600abc", -1},
      {"1798761600.5", -1},
      {"1.7e9", -1},
      {" 1798761600", -1},
      {"1798761600 ", -1},
      {"+1798761600", -1},
      {"0x10", -1},
      {"-", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeLocalConfigValue("k", c.stored));
    EXPECT_EQ(readLocalConfigInt64("k", -1), c.value) << c.stored;
  }
  EXPECT_EQ(readLocalConfigInt64("absent"), 0);
  EXPECT_EQ(readLocalConfigInt64("absent", 7), 7);
}

TEST_F(LocalConfigInt64, WritesReadBackWholeAtBothEnds) {
  for (int64_t v : {int64_t{0}, int64_t{4102444800}, int64_t{-1}, INT64_MAX, INT64_MIN}) {
    ASSERT_TRUE(writeLocalConfigInt64(localConfigKey(10001, 5), v));
    EXPECT_EQ(readLocalConfigInt64(localConfigKey(10001, 5), 12345), v);
  }
  ASSERT_TRUE(writeLocalConfigInt64(localConfigKey(10001, 5), 4102444800));
  // The value is kept as plain decimal text. The key is the user id directly followed by the slot,
  // so 10001 and 5 give "100015".
  EXPECT_EQ(readLocalConfigValue("100015"), "4102444800");
  // The int reader refuses what does not fit rather than cutting it.
  EXPECT_EQ(readLocalConfigInt("100015", -1), -1);
}

TEST_F(LocalConfigInt64, AShareAfter2038KeepsTheWholeTime) {
  zge::ManualClock& clock = zge::VirtualTime::install();
  // The jump is an offset in seconds, so the current time is subtracted to land on 4102444800.
  clock.jumpWall(4102444800.0 - static_cast<double>(zge::Clock::now()));
  const int64_t now = zge::Clock::now();
  ASSERT_GT(now, INT32_MAX);
  auto* u = new tagGlobalUserData();
  u->dwUserID = 10086;
  // The user must be set before the share call, because the slot it writes is keyed by this id.
  g_GlobalUnits.setGolbalUserData(u);
  weiXinShareSuccess(1, "ok");
  EXPECT_EQ(readLocalConfigInt64(localConfigKey(10086, 7)), now);
}

}  // namespace
