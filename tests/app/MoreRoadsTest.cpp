// Every further named road of zvdemo runs to its end against the embedded stand-ins, with a
// picture of each of its steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Programs.h"
#include "platform/engine/Picture.h"
#include "support/Fixture.h"

namespace {

// The parameter is the road's name as given to --scenario; each road starts from an empty folder.
class MoreRoads : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = zvtest::makeTempDir("zvdemo-road");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  std::string dir;
};

TEST_P(MoreRoads, RunsToItsEndWithAPicturePerStep) {
  const std::string name = GetParam();
  zvtest::Program demo(dir, name);
  ASSERT_TRUE(demo.start({ZV_DEMO_PROGRAM, "--storage", dir + "st/", "--shots", dir + "shots/", "--seconds", "0",
                          "--scenario", name}));
  // A killed or failed run shows up here as a status other than 0, with both outputs in the
  // message.
  ASSERT_EQ(0, demo.wait(600)) << demo.out() << demo.err();
  EXPECT_NE(std::string::npos, demo.out().find("road finished")) << demo.out();
  // Skips only after the road itself was checked, so builds without a renderer still test that it
  // finishes.
  if (!zge::Picture::available()) GTEST_SKIP() << "no picture renderer in this build";
  size_t steps = 0;
  // With an error code, a missing folder gives an empty loop instead of an exception, and the
  // count of 0 fails below.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir + "shots/", ec)) {
    const std::string f = e.path().filename().string();
    // The dashes on both sides match the name as a whole part, as in "01-level-up-...".
    if (f.find("-" + name + "-") != std::string::npos) ++steps;
  }
  EXPECT_GE(steps, 5u) << demo.out();
}

INSTANTIATE_TEST_SUITE_P(Named, MoreRoads,
                         ::testing::Values("table-extras", "rewards", "level-up", "share", "draws", "shop", "hall",
                                           "register"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           // GoogleTest allows no dashes in test names, so "table-extras" becomes
                           // "table_extras".
                           std::string n = p.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
