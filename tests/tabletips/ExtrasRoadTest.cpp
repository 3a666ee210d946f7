// The desktop program's table-extras road, end to end against the embedded stand-ins: every step
// it pictures is reached, by touches alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/DemoRoad.h"
#include "support/Fixture.h"

namespace tabletips {
namespace {

class ExtrasRoad : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
};

TEST_F(ExtrasRoad, ReachesEveryPicturedStep) {
  zvtest::RoadOptions o;
  o.scenario = "table-extras";
  std::vector<std::string> steps, lines;
  o.onStep = [&](const std::string& s) { steps.push_back(s); };
  zvtest::RoadReport report;
  const bool ok = zvtest::runRoad(o, [&](const std::string& l) { lines.push_back(l); }, &report);
  std::string trace;
  for (const std::string& l : lines) trace += l + "\n";
  ASSERT_TRUE(ok) << report.failure << "\n" << trace;
  const std::vector<std::string> wanted = {"match-dialog", "broadcast",    "open-chest",    "auto-play",
                                           "auto-play-left", "reward-popup", "break-through", "result"};
  for (const std::string& w : wanted)
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), w)) << w << "\n" << trace;
}

}  // namespace
}  // namespace tabletips
