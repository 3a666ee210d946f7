// The result screen's rounds-draw seam with the real prompt: its buttons answer the screen.
#include <gtest/gtest.h>

#include "platform/engine/Person.h"
#include "resultscreen/ResultFixture.h"
#include "rewards/TaskLuckDrawDialog.h"

namespace resultscreen {
namespace {

class ResultPrompt : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    g_GlobalUnits.m_nFeatureWord = FEATURE_ROUNDS_DRAW;
    g_GlobalUnits.m_nDrawRounds = 0x060606;
    sSDKName = "test";
  }
  // The registry's slot as the rewards fill it; the fixture empties it after each test.
  TaskLuckDrawDialog* prompt() {
    return dynamic_cast<TaskLuckDrawDialog*>(
        zge::findNode([](zge::Node* n) { return std::string(n->kind()) == "TaskLuckDrawDialog"; }));
  }
};

}  // namespace

TEST_F(ResultPrompt, GoLeavesForTheLobbyAndWaitPlaysOn) {
  ASSERT_TRUE(DialogRegistry::has(GameJieSuan::kDrawDialog));
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  zge::RefPtr<GameJieSuan> keep(screen);  // read after the screen has gone
  setSlot4(7);
  seconds(4.5);
  tapScreen();
  ASSERT_EQ(GameJieSuan::Exit::DrawPrompt, screen->exitTaken());
  TaskLuckDrawDialog* p = prompt();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ("已经完成6局游戏，可以去抽奖啦！", p->getText());
  seconds(1);
  zge::Person person;
  ASSERT_TRUE(person.tap(zge::Look::name("tld_go")));
  frames(2);
  EXPECT_EQ(GameJieSuan::Exit::LuckDraw, screen->exitTaken());
  EXPECT_EQ("lobby", running()->getName());
}

TEST_F(ResultPrompt, WaitAsksForTheNextHand) {
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  zge::RefPtr<GameJieSuan> keep(screen);  // read after the screen has gone
  setSlot4(7);
  seconds(4.5);
  tapScreen();
  ASSERT_NE(nullptr, prompt());
  seconds(1);
  zge::Person person;
  ASSERT_TRUE(person.tap(zge::Look::name("tld_wait")));
  frames(2);
  EXPECT_NE(GameJieSuan::Exit::DrawPrompt, screen->exitTaken());
  EXPECT_NE(GameJieSuan::Exit::LuckDraw, screen->exitTaken());
}

}  // namespace resultscreen
