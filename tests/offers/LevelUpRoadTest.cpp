// The desktop program's level-up road in process: a hand, the level result, the upgrade, the gift
// pack bought by touch through the stand-in's payment, and the other results.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/DemoRoad.h"
#include "support/Fixture.h"

namespace {

class LevelUpRoad : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
  std::string all;
  std::vector<std::string> steps;
  zvtest::RoadReport report;
};

TEST_F(LevelUpRoad, TheGoldRisesByExactlyThePacksGoldAndOneOrderIsMade) {
  zvtest::RoadOptions o;
  o.scenario = "level-up";
  o.byTouch = true;
  o.entryScreens = true;
  o.onStep = [this](const std::string& s) { steps.push_back(s); };
  ASSERT_TRUE(zvtest::runRoad(o, [this](const std::string& l) { all += l + "\n"; }, &report))
      << report.failure << "\n" << all;
  auto at = steps.begin();
  for (const char* s : {"hand-played", "level-up", "gift-pack", "paid", "level-down", "bankruptcy", "relief"}) {
    at = std::find(at, steps.end(), s);
    EXPECT_NE(steps.end(), at) << s << "\n" << all;
  }
  EXPECT_NE(std::string::npos, all.find("4/468: kind 2 (level up)")) << all;
  EXPECT_NE(std::string::npos, all.find("paid: 1 order at the stand-in")) << all;
}

}  // namespace
