// The result screen's winners' amounts roll up; the losers keep their labels.
#include "resultscreen/ResultFixture.h"

#include "table/UIRollNum.h"

namespace tabletips {
namespace {

class ResultRoll : public resultscreen::ResultTest {};

TEST_F(ResultRoll, TheBankersWinRollsUpAndTheLosersShowTheirLoss) {
  SceneData& d = hand(true, 0);
  // Four digits bring in the thousands mark. The score is set before open(), which builds the
  // screen from this data.
  d.m_iSeatScore[0] = 1005;
  GameJieSuan* screen = open(d);
  ASSERT_NE(nullptr, screen);
  UIRollNum* roll = screen->rollNumber(0);
  ASSERT_NE(nullptr, roll) << "the banker's board rolls";
  EXPECT_EQ(nullptr, screen->amountLabel(0));
  EXPECT_EQ(1005u, roll->magnitude());
  EXPECT_TRUE(roll->rolling());
  EXPECT_EQ(nullptr, screen->rollNumber(1));
  ASSERT_NE(nullptr, screen->amountLabel(1));
  // The number labels use other characters for their signs: ';' stands before a loss, and the '<'
  // in "1<005" separates the thousands.
  EXPECT_EQ(";18", screen->amountLabel(1)->getString());
  seconds(6);
  EXPECT_FALSE(roll->rolling());
  EXPECT_EQ("1<005", roll->shownText());
}

// A board has either a rolling number or a plain label, never both here: the losing banker at seat
// 0 gets the label, and seats 1 and 2 roll, each at its own place on its board.
TEST_F(ResultRoll, WhenTheBankerLosesBothOthersRoll) {
  SceneData& d = hand(false, 0);
  GameJieSuan* screen = open(d);
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ(nullptr, screen->rollNumber(0));
  ASSERT_NE(nullptr, screen->amountLabel(0));
  ASSERT_NE(nullptr, screen->rollNumber(1));
  ASSERT_NE(nullptr, screen->rollNumber(2));
  EXPECT_EQ(nullptr, screen->amountLabel(1));
  EXPECT_FLOAT_EQ(250, screen->rollNumber(1)->getPosition().x);
  EXPECT_FLOAT_EQ(65, screen->rollNumber(1)->getPosition().y);
  EXPECT_FLOAT_EQ(225, screen->rollNumber(2)->getPosition().x);
  EXPECT_FLOAT_EQ(95, screen->rollNumber(2)->getPosition().y);
}

}  // namespace
}  // namespace tabletips
