// The seat panels follow the room until the own cards are dealt: who sits shows, who stands up
// goes, and from the deal on nothing changes.
#include "table/TableProto.h"
#include "tablescene/TableBodies.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

// With the client on chair 1, seatAt puts the left bot on chair (1 + 1) % 3 = 2 and the right bot
// on (1 + 2) % 3 = 0. The chair numbers in these tests depend on it.
constexpr uint16_t kSelf = 1;

class Seats : public TableSceneTest {
 protected:
  // 101/555: the server asks the table to show every other user at it again.
  void refreshTable() {
    std::vector<uint8_t> body(40, 0);
    body[0] = 100;
    body[2] = 100;
    server.send(101, 555, body);
    frames(3);
  }
};

TEST_F(Seats, TheOwnSeatShowsAtOnceWithTheCoupons) {
  ASSERT_TRUE(connectAsLobby());
  gotoGame();
  ASSERT_NE(nullptr, table());
  TRQUserInfoFromSprite* own = view()->seatPanel(0);
  EXPECT_TRUE(own->isVisible());
  EXPECT_EQ("卡萝", own->getNickname());
  EXPECT_EQ("table_tx_boy3.png", own->getFaceName());
  // signIn gives 50000 gold and 1234 coupons, so this text can only come from the coupons.
  EXPECT_EQ("1,234 礼券", own->getGoldLabel()->getString());
  EXPECT_FALSE(view()->seatPanel(1)->isVisible());
  EXPECT_FALSE(view()->seatPanel(2)->isVisible());
  EXPECT_EQ(kMe, uint32_t{SceneControl::m_SceneData.m_UserData[0].dwUserID});
}

TEST_F(Seats, PlayersWhoSitDownShowWithTheirRecords) {
  enterAndSit(kSelf);
  TRQUserInfoFromSprite* left = view()->seatPanel(1);
  TRQUserInfoFromSprite* right = view()->seatPanel(2);
  ASSERT_TRUE(left->isVisible());
  ASSERT_TRUE(right->isVisible());
  EXPECT_EQ("左边", left->getNickname());
  EXPECT_EQ(100000, left->getGold());
  EXPECT_EQ("湖南省长沙市", left->getLocation());
  EXPECT_EQ("右边", right->getNickname());
  EXPECT_EQ("table_tx_girl2.png", right->getFaceName());
  const SceneData& d = SceneControl::m_SceneData;
  EXPECT_EQ(kLeftBot, uint32_t{d.m_UserData[1].dwUserID});
  EXPECT_EQ(kRightBot, uint32_t{d.m_UserData[2].dwUserID});
  // Panel and m_UserData indexes count from the own seat (0 own, 1 left, 2 right), while these
  // three hold the server's chair numbers.
  EXPECT_EQ(2, d.m_WOrcLeftPlayerChairID);
  EXPECT_EQ(0, d.m_WOrcRightPlayerChairID);
  EXPECT_EQ(1, d.m_WOrcSelfChairID);
  EXPECT_EQ(1, SceneView::m_iSelfGender);
  EXPECT_EQ(0, SceneView::m_iLeftPlayerGender);
  EXPECT_EQ(1, d.m_iSelfGender);
  // Each newcomer is announced.
  EXPECT_EQ(1, logCount("sound_wanjiadaowei 1"));
  EXPECT_EQ(1, logCount("sound_wanjiadaowei 2"));
}

TEST_F(Seats, ASeatThatStandsUpBeforeTheDealGoes) {
  enterAndSit(kSelf);
  ASSERT_TRUE(view()->seatPanel(1)->isVisible());
  // The record still names the table and the chair; only the status US_FREE tells that the user
  // stood up.
  server.send(2, 101, statusRecord(kLeftBot, kTable, 2, US_FREE));
  server.send(2, 101, statusRecord(kMe, kTable, kSelf, US_FREE));
  refreshTable();
  EXPECT_FALSE(view()->seatPanel(1)->isVisible());
  EXPECT_TRUE(view()->seatPanel(2)->isVisible());
  // The own panel stays whatever the status.
  EXPECT_TRUE(view()->seatPanel(0)->isVisible());
}

// Repeats the left bot's stand-up and the refresh of the test before, so the stage is what makes
// the panel stay.
TEST_F(Seats, FromTheDealOnTheSeatsStayAsTheyAre) {
  enterAndSit(kSelf);
  server.send(100, SUB_DEAL, deal().body);
  // Game messages pass through a paced queue, so the deal needs more than the frame it arrives in.
  seconds(1);
  // Without this check the test could run before the deal took effect and prove nothing about the
  // dealt stage.
  ASSERT_EQ(SceneView::Stage::Dealt, view()->stage());
  server.send(2, 101, statusRecord(kLeftBot, kTable, 2, US_FREE));
  refreshTable();
  EXPECT_TRUE(view()->seatPanel(1)->isVisible());
  EXPECT_EQ("左边", view()->seatPanel(1)->getNickname());
}

}  // namespace
}  // namespace tablescene
