// The demo road on the real table scene: entered from the lobby's table slot, every move a touch,
// the gold after each hand the server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "support/DemoRoad.h"
#include "support/Fixture.h"
#include "table/SceneControl.h"

namespace {

class TouchRoad : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
  bool run(zvtest::RoadOptions o) {
    o.byTouch = true;
    o.onStep = [this](const std::string& s) { steps.push_back(s); };
    const bool ok = zvtest::runRoad(o, [this](const std::string& l) { all += l + "\n"; }, &report);
    return ok;
  }
  bool stepSeen(const std::string& s) const { return std::find(steps.begin(), steps.end(), s) != steps.end(); }
  std::string all;
  std::vector<std::string> steps;
  zvtest::RoadReport report;
};

TEST_F(TouchRoad, PlaysAHandByTouchesAndTheGoldIsTheServers) {
  ASSERT_TRUE(run(zvtest::RoadOptions())) << report.failure << "\n" << all;
  EXPECT_TRUE(report.seated);
  EXPECT_EQ(1, report.handsPlayed);
  EXPECT_EQ(0, report.serverRefusals) << all;
  EXPECT_TRUE(report.goldAgrees) << all;
  EXPECT_NE(report.goldBefore, report.goldAfter);
  for (const char* line : {"on the table scene from the lobby", "by touch: play ", ": agrees"})
    EXPECT_NE(std::string::npos, all.find(line)) << line << "\n" << all;
  // The steps a person wants to see, in the order they come.
  // From the lobby's quick start back to the lobby through the result screen.
  const std::vector<std::string> wanted = {"lobby",       "seated", "deal",   "bidding",    "trump", "bury",
                                           "trick",       "final-trick", "hand-1", "result", "lobby-after"};
  auto at = steps.begin();
  for (const std::string& s : wanted) {
    at = std::find(at, steps.end(), s);
    EXPECT_NE(steps.end(), at) << s;
  }
  // The stand-in's cell score reached the table's header figure.
  EXPECT_EQ(10u, SceneControl::m_SceneData.m_lCellScore);
  // The road lets go of the table scene before the room goes.
  EXPECT_EQ(nullptr, dynamic_cast<SceneControl*>(zge::Director::getInstance()->getRunningScene()));
}

TEST_F(TouchRoad, TheNextHandComesFromTheResultScreenAndIsPlayedToo) {
  zvtest::RoadOptions o;
  o.hands = 2;
  ASSERT_TRUE(run(o)) << report.failure << "\n" << all;
  EXPECT_EQ(2, report.handsPlayed);
  EXPECT_TRUE(report.goldAgrees) << all;
  EXPECT_EQ(0, report.serverRefusals) << all;
  EXPECT_TRUE(stepSeen("hand-2"));
  // The first hand bids 0 and becomes the banker's; the second opens and passes.
  EXPECT_NE(std::string::npos, all.find("by touch: trump hearts")) << all;
  EXPECT_NE(std::string::npos, all.find("by touch: pass")) << all;
  EXPECT_NE(std::string::npos, all.find("next hand asked for from the result screen")) << all;
}

}  // namespace
