// The end of a hand: the card show and banner, the task wish and the break-through show when there
// are any, then the result screen with the table state, each step at its time after the end record.
#include "tablescene/LaterLayers.h"
#include "tablescene/TableBodies.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

constexpr uint16_t kRight = 0, kSelf = 1, kLeft = 2;

struct EndCase {
  const char* name;
  bool cardsPlayed;   // false: the banker conceded before any card
  bool taskDone;      // the tips hold a finished task
  int breakChair;     // the server chair with a break-through number, -1 none
  double resultAfter;  // seconds from the end record to the result screen
  int breakView;      // the view chair of the break-through show
};
std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

const EndCase kCases[] = {
    {"Played", true, false, -1, 7.0, -1},
    {"Conceded", false, false, -1, 4.5, -1},
    {"PlayedWithAWish", true, true, -1, 12.0, -1},
    {"PlayedWithABreakThrough", true, false, kLeft, 12.0, 1},
    {"ConcededWithABreakThrough", false, false, kRight, 9.5, 2},
    {"PlayedWithAWishAndABreakThrough", true, true, kSelf, 17.0, 0},
};

class EndOfHand : public TableSceneTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  LaterLayers later;
};

TEST_P(EndOfHand, TheResultScreenComesAtItsTime) {
  const EndCase& c = GetParam();
  enterAndSit(kSelf);
  std::vector<Message> hand = {deal(), bidTurn(0xFFFF, kSelf, 105, 0), banker(kLeft, 80)};
  if (c.cardsPlayed) {
    hand.push_back(trump(0x20));
    hand.push_back(buried(std::vector<uint8_t>(8, 0)));
    hand.push_back(playBegins());
    hand.push_back(played(kLeft, kSelf, kLeft, kLeft, false, {0x3D}));
  } else {
    hand.push_back({SUB_CONCEDED, {}});
  }
  for (const Message& m : hand) server.send(100, m.sub, m.body);
  seconds(0.5 * hand.size() + 3);
  later.tips->complete = c.taskDone;

  CMD_TableHandEnd end{};
  end.bBankerWin = 0;
  end.cbLevel = 1;
  end.cbMultiple = 1;
  if (c.breakChair >= 0) {
    end.seat[c.breakChair].cbSpecialCount = 3;
    end.seat[c.breakChair].lAmount = 3001;
  }
  server.sendRecord(SUB_HAND_END, end);
  ASSERT_TRUE(until([] { return logCount("wSubCmdID:65...") == 1; }, 2));
  EXPECT_EQ(c.cardsPlayed ? 5 : -1, SceneControl::m_SceneData.m_iLastTurnWinner);
  EXPECT_EQ(SceneView::EndStep::Show, view()->endStep());
  EXPECT_EQ(1, later.endAnims->shown);

  seconds(c.resultAfter - 0.1);
  EXPECT_EQ(nullptr, later.resultData) << "too early";
  EXPECT_NE(nullptr, table());
  if (c.taskDone) EXPECT_EQ(1, later.tips->wishes);
  EXPECT_EQ(c.breakView < 0 ? std::vector<int>{} : std::vector<int>{c.breakView}, later.breakThroughSeats);
  if (c.breakView >= 0) {
    ASSERT_NE(nullptr, later.breakThrough);
    EXPECT_EQ(&SceneControl::m_SceneData, later.breakThrough->data);
    EXPECT_EQ(view(), later.breakThrough->getParent());
    // The banner is gone once the break-through show begins.
    EXPECT_EQ(nullptr, view()->endAnimations());
  }
  seconds(0.2);
  EXPECT_EQ(&SceneControl::m_SceneData, later.resultData);
  frames(1);
  EXPECT_EQ(nullptr, table());
  EXPECT_NE(nullptr, zge::findByName("result"));
  EXPECT_EQ(0, EntityMgr::m_gameTableRun);
  // The result screen keeps reading the record after the table scene has gone.
  EXPECT_EQ(80, SceneControl::m_SceneData.m_ByteBankerScore);
}

INSTANTIATE_TEST_SUITE_P(Hands, EndOfHand, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tablescene
