// The rolling counter: its cells, and the steps it takes to roll up to its value.
#include <climits>

#include "endanims/EndAnimsFixture.h"
#include "table/NumebrAction.h"
#include "table/UIRollNum.h"
#include "platform/engine/Label.h"

namespace endanims {
namespace {

class RollNumTest : public EndAnimsTest {
 protected:
  UIRollNum* make(int64_t value) {
    // Each cell is 36 wide and 48 high; the widths and texture offsets checked below are multiples
    // of that 36.
    UIRollNum* roll = UIRollNum::UIRollNumWith(value, zge::Vec2(100, 200), 36, 48);
    EXPECT_NE(roll, nullptr);
    if (roll) scene()->addChild(roll);
    return roll;
  }
  // Frames until the roll stops; false when it does not within the bound.
  bool rollOut(UIRollNum* roll, int frames = 5000) {
    // The bound turns a roll that never ends into a failed test instead of a hang. At 35 frames a
    // second, 5000 frames are about 143 seconds of virtual time.
    for (int i = 0; i < frames && roll->rolling(); ++i) stepFrames(1);
    return !roll->rolling();
  }
};

TEST_F(RollNumTest, ThousandAndFiveRollsInItsSteps) {
  UIRollNum* roll = make(1005);
  ASSERT_NE(roll, nullptr);
  // Before rolling, the text has its final length and separators, with each digit at zero.
  EXPECT_EQ(roll->shownText(), "0<000");
  // Six cells: four digits, one separator and the sign.
  EXPECT_NEAR(roll->getContentSize().width, 6 * 36, 1e-3);
  EXPECT_EQ(roll->getTextureRect().origin.x, UIRollNum::kPlusCell * 36);
  // The roll waits at first: after 0.9 seconds no step has been taken.
  advance(0.9);
  EXPECT_EQ(roll->steps(), 0);
  ASSERT_TRUE(rollOut(roll));
  // 5, 10, 10 and 1 steps for the digits and one that skips the separator.
  EXPECT_EQ(roll->steps(), 27);
  // One sound fewer than the steps, because the step over the separator is silent.
  EXPECT_EQ(countCalls("playEffect:rollcoins.mp3"), 26);
  EXPECT_EQ(roll->shownText(), "1<005");
}

TEST_F(RollNumTest, CellsAndSignOfEachValue) {
  struct Case {
    int64_t value;
    const char* text;
    int sign;
    int steps;
  };
  // A digit d costs d steps, but a zero costs a full turn of 10, and a separator costs one. So 0
  // takes 10 steps, -42 takes 2 + 4 = 6, and 123456 takes 21 for its digits and one more, 22. The
  // minus sign shows in the sign cell and not in the text.
  for (const Case& c : {Case{0, "0", UIRollNum::kPlusCell, 10}, Case{-42, "42", UIRollNum::kMinusCell, 6},
                        Case{123456, "123<456", UIRollNum::kPlusCell, 22}}) {
    SCOPED_TRACE(c.value);
    UIRollNum* roll = make(c.value);
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->getTextureRect().origin.x, c.sign * 36);
    ASSERT_TRUE(rollOut(roll));
    EXPECT_EQ(roll->shownText(), c.text);
    EXPECT_EQ(roll->steps(), c.steps);
    roll->removeFromParent();
  }
}

TEST_F(RollNumTest, MagnitudesBeyondThirtyTwoBits) {
  UIRollNum* big = make(5000000000LL);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->magnitude(), 5000000000ULL);
  EXPECT_EQ(big->shownText(), "0<000<000<000");
  ASSERT_TRUE(rollOut(big));
  EXPECT_EQ(big->shownText(), "5<000<000<000");
  // The magnitude of INT64_MIN is 2^63, one more than int64_t can hold, so it has to be kept
  // unsigned. Its 19 digits need 6 separators.
  UIRollNum* least = make(INT64_MIN);
  ASSERT_NE(least, nullptr);
  EXPECT_EQ(least->magnitude(), 9223372036854775808ULL);
  EXPECT_EQ(least->shownText().size(), 19u + 6u);
}

TEST_F(RollNumTest, FlipCounterSwapsValues) {
  NumebrAction* flip = NumebrAction::create();
  ASSERT_NE(flip, nullptr);
  ASSERT_TRUE(flip->initWithString("7", "gjs_winner_num.png", 36, 48, '0'));
  scene()->addChild(flip);
  flip->toMinScale(0.8f);
  // With -1 as the last argument the outgoing number is the neighbour of the new one: 8 + 1 = 9
  // for true and 8 - 1 = 7 for false. Another value, such as 12 below, is shown as given.
  flip->setNum(8, true, 0.3f, -1);
  EXPECT_EQ(flip->incoming()->getString(), "8");
  EXPECT_EQ(flip->outgoing()->getString(), "9");
  flip->setNum(8, false, 0.3f, -1);
  EXPECT_EQ(flip->outgoing()->getString(), "7");
  flip->setNum(8, false, 0.3f, 12);
  EXPECT_EQ(flip->outgoing()->getString(), "12");
  // Longer than the 0.3 second flip, so both labels are at rest: the incoming one opaque at the
  // scale given to toMinScale, the outgoing one transparent at 1.1.
  advance(0.5);
  EXPECT_NEAR(flip->incoming()->getScale(), 0.8f, 1e-4);
  EXPECT_EQ(flip->incoming()->getOpacity(), 255);
  EXPECT_EQ(flip->outgoing()->getOpacity(), 0);
  EXPECT_NEAR(flip->outgoing()->getScale(), 1.1f, 1e-4);
  EXPECT_FALSE(flip->initWithString("1", "", 36, 48, '0'));
}

}  // namespace
}  // namespace endanims
