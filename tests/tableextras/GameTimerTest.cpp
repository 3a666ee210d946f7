// The turn clock as a player sees it: the face at the seat to play, the seconds, the beeps, red
// at five and the ring filling.
#include "table/GameTimer.h"

#include <algorithm>
#include <string>

#include "ExtrasFixture.h"
#include "platform/engine/Label.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "table/TRQUserInfoFromSprite.h"

namespace extras {
namespace {

// Steps the turn clock through simulated time and reads back what it shows: remaining seconds,
// label text and colour, ring percentage, face position and the marker of each seat.
// playerCountDown() takes the index of a seat in the seat array, with 0 for the player's own.
// Beeps are counted from the headless audio log, which SetUp() empties last, so each test begins
// at zero.
class GameTimerTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      seat[i] = TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(zge::Vec2(100.0f + 300 * i, 300), "tx_boy1.png", i);
      ASSERT_NE(seat[i], nullptr);
      scene->addChild(seat[i]);
    }
    timer = GameTimer::create(seat[0], seat[1], seat[2], nullptr);
    ASSERT_NE(timer, nullptr);
    scene->addChild(timer, 4);
    stepFrames(1);
    zge::headlessAudio()->clearCalls();
  }
  // The count is cumulative since the log was last cleared, not per tick.
  int beeps() const {
    const auto& c = zge::headlessAudio()->calls();
    return static_cast<int>(std::count_if(c.begin(), c.end(), [](const std::string& s) {
      return s.find("timeup.mp3") != std::string::npos;
    }));
  }
  std::string label() const { return timer->getLabel()->getString(); }
  bool red() const {
    const zge::Color3B c = timer->getLabel()->getColor();
    return c.r == 255 && c.g == 0 && c.b == 0;
  }
  bool marker(int i) const { return seat[i]->getTurnMarker()->isVisible(); }
  TRQUserInfoFromSprite* seat[3] = {};
  GameTimer* timer = nullptr;
};

TEST_F(GameTimerTest, LeftSeatCountsFifteenDownToZero) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  timer->playerCountDown(1, 15, false);
  EXPECT_TRUE(timer->getFace()->isVisible());
  EXPECT_TRUE(marker(1));
  EXPECT_FALSE(marker(0));
  EXPECT_FALSE(marker(2));
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionX(), 0.15f * win.width);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionY(), (0.86f - 0.06f) * win.height);
  EXPECT_EQ(label(), "15");
  EXPECT_FLOAT_EQ(timer->getRing()->getPercentage(), 0);

  // One row per tick: seconds left, beeps so far, red, ring.
  struct Row {
    int left;
    int beeps;
    bool red;
  };
  // Beeps start at 9 seconds left and come once per tick down to 0, ten in all; red starts at 5.
  const Row rows[] = {{14, 0, false}, {13, 0, false}, {12, 0, false}, {11, 0, false}, {10, 0, false},
                      {9, 1, false},  {8, 2, false},  {7, 3, false},  {6, 4, false},  {5, 5, true},
                      {4, 6, true},   {3, 7, true},   {2, 8, true},   {1, 9, true},   {0, 10, true}};
  for (const Row& r : rows) {
    advance(1.0);
    SCOPED_TRACE("seconds left " + std::to_string(r.left));
    EXPECT_EQ(timer->getRemaining(), r.left);
    EXPECT_EQ(label(), std::to_string(r.left));
    EXPECT_EQ(beeps(), r.beeps);
    EXPECT_EQ(red(), r.red);
    // The ring fills over 14 ticks: 14 left gives 1/14, about 7.14, and 1 left gives 100. At 0 the
    // formula would give 107.1, hence the cap.
    EXPECT_NEAR(timer->getRing()->getPercentage(), std::min(100.0f, (15.0f - r.left) / 14 * 100), 0.01);
  }
  EXPECT_FLOAT_EQ(timer->getRing()->getPercentage(), 100);
  // The clock stays at 0: no negative count, no more beeps, the face still shown.
  advance(5.0);
  EXPECT_EQ(timer->getRemaining(), 0);
  EXPECT_EQ(label(), "0");
  EXPECT_EQ(beeps(), 10);
  EXPECT_TRUE(timer->getFace()->isVisible());
  EXPECT_TRUE(timer->getLabel()->isVisible());
}

TEST_F(GameTimerTest, NoNegativeCountdown) {
  // A start at or below zero must show 0 at once and stay there, even after four seconds.
  for (int start : {0, -3}) {
    SCOPED_TRACE("start " + std::to_string(start));
    timer->playerCountDown(2, start, false);
    advance(4.0);
    EXPECT_EQ(timer->getRemaining(), 0);
    EXPECT_EQ(label(), "0");
  }
}

TEST_F(GameTimerTest, BuryingCountdownLeavesTheRingEmptyUntilFifteenRemain) {
  timer->playerCountDown(2, 40, false);
  // 40 - 25 = 15 seconds left: the ring is still at 0, and no beep has sounded because they begin
  // at 9. One tick later the ring holds its first fourteenth.
  advance(25.0);
  EXPECT_EQ(timer->getRemaining(), 15);
  EXPECT_FLOAT_EQ(timer->getRing()->getPercentage(), 0);
  EXPECT_EQ(beeps(), 0);
  advance(1.0);
  EXPECT_NEAR(timer->getRing()->getPercentage(), 100.0f / 14, 0.01);
}

TEST_F(GameTimerTest, NewCountdownRestartsWhiteAtTheNewSeat) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  timer->playerCountDown(1, 15, false);
  // Ten ticks leave 5, so the label is red, and the eleventh tick is half a second away.
  advance(10.5);
  ASSERT_TRUE(red());
  timer->playerCountDown(2, 15, false);
  EXPECT_FALSE(red());
  EXPECT_EQ(label(), "15");
  EXPECT_TRUE(timer->getLabel()->isVisible());
  EXPECT_FALSE(marker(1));
  EXPECT_TRUE(marker(2));
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionX(), 0.83f * win.width);
  // The old tick would have fallen 0.5 s after the restart; the label still reading 15 at 0.9 s
  // shows that the old phase is gone. The new tick lands at 1 s, before the check at 1.1 s.
  advance(0.9);
  EXPECT_EQ(label(), "15") << "the tick restarted with the new countdown";
  advance(0.2);
  EXPECT_EQ(label(), "14");
}

TEST_F(GameTimerTest, OwnClockPlacesAndFreezesInAutoPlay) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  timer->dingZhuCountDown(40);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionX(), 0.225f * win.width);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionY(), 0.56f * win.height);
  EXPECT_TRUE(marker(0));

  // The own clock has several places, so the face is checked after each call; both the start value
  // and updateTimerPosition() differ between this countdown and the next.
  timer->playerCountDown(0, 16, false);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionX(), 0.23f * win.width);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionY(), 0.7f * win.height + 100);
  timer->updateTimerPosition();
  timer->playerCountDown(0, 15, false);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionX(), 0.347f * win.width);
  EXPECT_FLOAT_EQ(timer->getFace()->getPositionY(), 0.6f * win.height);
  advance(1.0);
  EXPECT_EQ(label(), "14");
  timer->setTuoGuan(true);
  // This tick still lowers the count from 14 to 13 but leaves the label at 14, and the three
  // seconds after it change neither.
  advance(1.0);
  advance(3.0);
  EXPECT_EQ(timer->getRemaining(), 13) << "the tick that found auto-play stopped the clock";
  EXPECT_EQ(label(), "14");

  timer->hidenCountDown();
  EXPECT_FALSE(timer->getFace()->isVisible());
  // Hiding must clear the markers of all seats, not just the one that was counting.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(marker(i));
}

}  // namespace
}  // namespace extras
