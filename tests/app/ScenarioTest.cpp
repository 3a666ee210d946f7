// zvdemo's named roads, and the pictures that carry the road's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Programs.h"
#include "platform/engine/Picture.h"
#include "support/Fixture.h"

namespace {

// Each test has a folder of its own, where it keeps the storage, the pictures and the programs'
// output side by side.
class ZvdemoScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zvtest::makeTempDir("zvdemo-scenario");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  // The picture names in the folder, sorted (their numbers give the order).
  std::vector<std::string> pictures(const std::string& folder) const {
    std::vector<std::string> names;
    // A folder that does not exist yields an empty list instead of an exception. "last-scene.png"
    // is left out because it carries no number and would break the order.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().extension() == ".png" && e.path().filename() != "last-scene.png")
        names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting by name works because the names begin with a
    // two-digit number.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir;
};

// A refused login is an ordinary end of this road: exit status 1, one error line, the refusal and
// "road failed" as the last two lines of output, and no seat at a table.
TEST_F(ZvdemoScenario, BadLoginEndsWithTheLoginRefusal) {
  zvtest::Program demo(dir, "bad");
  ASSERT_TRUE(demo.start({ZV_DEMO_PROGRAM, "--storage", dir + "st/", "--shots", dir + "shots/", "--seconds", "0",
                          "--scenario", "bad-login"}));
  ASSERT_EQ(1, demo.wait(90)) << demo.out() << demo.err();
  const std::vector<std::string> err = zvtest::linesOf(demo.err());
  ASSERT_EQ(1u, err.size()) << demo.err();
  EXPECT_EQ(0u, err[0].find("zvdemo: road failed: login refused: ")) << err[0];
  const std::vector<std::string> out = zvtest::linesOf(demo.out());
  // Guards the index below: with fewer than two lines, size() - 2 would wrap around to a huge
  // number.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(0u, out[out.size() - 2].find("login refused: ")) << demo.out();
  EXPECT_EQ("road failed", out.back());
  EXPECT_EQ(std::string::npos, demo.out().find("seated at table"));
  if (!zge::Picture::available()) GTEST_SKIP() << "no picture renderer in this build";
  const std::vector<std::string> shots = pictures(dir + "shots/");
  ASSERT_FALSE(shots.empty());
  // substr(3) drops the number and its dash, so the check does not depend on how many pictures
  // came before the last one.
  EXPECT_EQ("bad-login-login-refused.png", shots.back().substr(3)) << shots.back();
}

// Runs the program twice on one storage folder, without --scenario. The first run must register,
// the second must log in with what the first one stored.
TEST_F(ZvdemoScenario, MainIsTheDefaultAndItsPicturesNameEachStep) {
  zvtest::Program demo(dir, "main");
  ASSERT_TRUE(demo.start({ZV_DEMO_PROGRAM, "--storage", dir + "st/", "--shots", dir + "shots/", "--seconds", "0"}));
  ASSERT_EQ(0, demo.wait(90)) << demo.out() << demo.err();
  EXPECT_NE(std::string::npos, demo.out().find("road finished"));
  if (!zge::Picture::available()) GTEST_SKIP() << "no picture renderer in this build";
  std::vector<std::string> steps;
  for (const std::string& p : pictures(dir + "shots/")) {
    // "NN-main-STEP[-SCENE].png": numbered from 01 in the order they were taken.
    ASSERT_EQ(0u, p.find(std::string(p.substr(0, 2)) + "-main-")) << p;
    // The number must equal the count of steps so far plus one, so a gap or a repeated number
    // fails at the picture where it occurs.
    EXPECT_EQ(static_cast<size_t>(std::stoi(p.substr(0, 2))), steps.size() + 1) << p;
    // Cuts the 8 characters of "NN-main-" and the 4 of ".png": "01-main-opening.png" has 19
    // characters, and 19 - 12 = 7 leaves "opening".
    steps.push_back(p.substr(8, p.size() - 12));
  }
  // Keeps the known step names in their order and drops other pictures, such as those with a scene
  // suffix. "config" is in neither expected list and "login" only in the second, so either one
  // turning up elsewhere fails the comparison.
  auto roadSteps = [](const std::vector<std::string>& all) {
    std::vector<std::string> road;
    for (const std::string& s : all)
      if (s == "opening" || s == "loading" || s == "login-screen" || s == "registration" || s == "config" ||
          s == "login" || s == "seated" || s == "hand-1")
        road.push_back(s);
    return road;
  };
  // A fresh storage folder registers on the login screen.
  EXPECT_EQ((std::vector<std::string>{"opening", "loading", "login-screen", "registration", "seated", "hand-1"}),
            roadSteps(steps));

  // The second run on that folder logs in with the remembered account.
  zvtest::Program again(dir, "again");
  // Same storage, but a new picture folder, so the first run's pictures are not counted again.
  ASSERT_TRUE(again.start({ZV_DEMO_PROGRAM, "--storage", dir + "st/", "--shots", dir + "shots2/", "--seconds", "0"}));
  ASSERT_EQ(0, again.wait(90)) << again.out() << again.err();
  std::vector<std::string> second;
  for (const std::string& p : pictures(dir + "shots2/")) second.push_back(p.substr(8, p.size() - 12));
  EXPECT_EQ((std::vector<std::string>{"opening", "loading", "login-screen", "login", "seated", "hand-1"}),
            roadSteps(second));
}

// A long run pictures its first and last hands only.
TEST_F(ZvdemoScenario, OfManyHandsTheFirstAndTheLastArePictured) {
  // Three hands are the smallest run with one in the middle, which must get no step picture.
  zvtest::Program demo(dir, "three");
  ASSERT_TRUE(demo.start({ZV_DEMO_PROGRAM, "--storage", dir + "st/", "--shots", dir + "shots/", "--seconds", "0",
                          "--hands", "3"}));
  ASSERT_EQ(0, demo.wait(90)) << demo.out() << demo.err();
  if (!zge::Picture::available()) GTEST_SKIP() << "no picture renderer in this build";
  std::vector<std::string> hands;
  bool resultPictured = false;
  // In "05-main-hand-3.png" the part "-main-hand-" starts at 2 and is 11 long, so the hand number
  // starts at 13. Another dash from there on, as in "05-main-hand-3-Scene.png", marks a scene
  // picture, which is not collected.
  for (const std::string& p : pictures(dir + "shots/")) {
    // The step pictures of the hands; the result screen that follows the last hand is a scene
    // picture of its own ("hand-3-Scene").
    if (p.find("-main-hand-") == 2 && p.find('-', 13) == std::string::npos) hands.push_back(p.substr(8));
    // Position 2 is right after the two-digit number, so only a picture whose step begins with
    // "result" counts.
    if (p.find("-main-result") == 2) resultPictured = true;
  }
  EXPECT_EQ((std::vector<std::string>{"hand-1.png", "hand-3.png"}), hands);
  EXPECT_TRUE(resultPictured);
}

TEST_F(ZvdemoScenario, AnUnknownRoadIsABadArgumentAndHelpListsTheRoads) {
  zvtest::Program bad(dir, "unknown");
  ASSERT_TRUE(bad.start({ZV_DEMO_PROGRAM, "--storage", dir + "st/", "--scenario", "lobby"}));
  // The same status as other bad arguments, where a road that fails ends with 1.
  EXPECT_EQ(2, bad.wait(30));
  EXPECT_NE(std::string::npos, bad.err().find("zvdemo: --scenario wants one of the roads --help lists, not 'lobby'"))
      << bad.err();
  // The name is refused before anything is written, so the storage folder must not even have been
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir + "st/"));
  zvtest::Program help(dir, "help");
  ASSERT_TRUE(help.start({ZV_DEMO_PROGRAM, "--help"}));
  ASSERT_EQ(0, help.wait(30));
  EXPECT_NE(std::string::npos, help.out().find("--scenario NAME")) << help.out();
  EXPECT_NE(std::string::npos, help.out().find("main, bad-login")) << help.out();
}

}  // namespace
