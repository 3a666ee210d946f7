// Ways off the table and out of automatic play: the back button and the Back key, the Java part's
// return to the login screen, the overlay's drag out of automatic play; and the multiplier lamps.
#include "platform/engine/Nodes.h"
#include "tablescene/LaterLayers.h"
#include "tablescene/TableBodies.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

constexpr uint16_t kSelf = 1, kLeft = 2;

class Leaving : public TableSceneTest {
 protected:
  LaterLayers later;
};

TEST_F(Leaving, TheBackButtonAsksBeforeLeavingTheGame) {
  enterAndSit(kSelf);
  ASSERT_TRUE(zge::tapNode(view()->backItem()));
  ASSERT_EQ(1, promptsOfType(24));
  PromptBox* box = firstPrompt();
  EXPECT_EQ(view(), box->getParent());
  EXPECT_EQ(SceneView::kPromptZ, box->getZOrder());
  // No: the box goes, the table stays.
  ASSERT_TRUE(tapButton(box->getNoButton()));
  frames(2);
  EXPECT_EQ(0, promptsOfType(24));
  ASSERT_NE(nullptr, table());
  // Yes: back to the lobby, the game connection closed and the room emptied.
  ASSERT_TRUE(zge::tapNode(view()->backItem()));
  ASSERT_TRUE(tapButton(firstPrompt()->getOkButton()));
  frames(2);
  EXPECT_EQ("lobby", running()->getName());
  EXPECT_FALSE(dispatch()->gameSock().isOpen());
  EXPECT_EQ(nullptr, room()->getMeUserItem());
  EXPECT_EQ(0, EntityMgr::m_gameTableRun);
}

TEST_F(Leaving, TheBackKeyAsksTooButNotOverAnOpenPrompt) {
  enterAndSit(kSelf);
  zge::pressBack();
  ASSERT_EQ(1, promptsOfType(24));
  // The open box takes this one: it closes and no second box comes.
  zge::pressBack();
  frames(2);
  EXPECT_EQ(0, promptsOfType(24));
  ASSERT_NE(nullptr, table());
}

TEST_F(Leaving, AfterTheDealTheButtonIsGoneAndTheKeyStillAsks) {
  enterAndSit(kSelf);
  server.send(100, SUB_DEAL, deal().body);
  seconds(1);
  EXPECT_FALSE(zge::isVisibleInTree(view()->backItem()));
  zge::tapAt(zge::worldCenter(view()->backItem()));
  EXPECT_EQ(0, promptsOfType(24));
  zge::pressBack();
  EXPECT_EQ(1, promptsOfType(24));
}

TEST_F(Leaving, TheJavaPartsReturnToLoginLeavesForTheLoginScreen) {
  sSDKName = "baidu";
  enterAndSit(kSelf);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SDK_RETURNTOLOGIN");
  EXPECT_FALSE(dispatch()->gameSock().isOpen());
  EXPECT_EQ(nullptr, room()->getMeUserItem());
  EXPECT_EQ(1, later.accountChanges);
  EXPECT_EQ(0, logCount("returnToLoginLayer"));
  frames(2);
  EXPECT_EQ(1, logCount("returnToLoginLayer"));
  EXPECT_EQ("login", running()->getName());
  EXPECT_EQ(1, host()->countCalls("showFuChuang"));
  sSDKName = "0";
}

TEST_F(Leaving, AnotherChannelReturnsToLoginWithoutTheFloatingWindow) {
  enterAndSit(kSelf);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SDK_RETURNTOLOGIN");
  frames(2);
  EXPECT_EQ("login", running()->getName());
  EXPECT_EQ(0, host()->countCalls("showFuChuang"));
}

TEST_F(Leaving, DraggingOutOfAutomaticPlayAsksTheServerToTakeTheSeatBack) {
  enterAndSit(kSelf);
  for (const Message& m : {deal(), bidTurn(0xFFFF, kLeft, 105, 0), trustee(kSelf, true)})
    server.send(100, m.sub, m.body);
  seconds(3);
  ASSERT_TRUE(view()->isAutoPlay());
  ASSERT_TRUE(later.trustee->isVisible());
  // The overlay announces the drag past its limit on the bus.
  GBEvent::instance()->fire(GBEVENT_CANCEL_TRUSTEE);
  frames(2);
  EXPECT_FALSE(view()->isAutoPlay());
  EXPECT_FALSE(later.trustee->isVisible());
  EXPECT_FALSE(later.timer->autoPlay);
  const Packet* leave = server.last(100, SUB_TRUSTEE);
  ASSERT_NE(nullptr, leave);
  EXPECT_EQ((std::vector<uint8_t>{kSelf, 0, 0, 0}), leave->body);
  // In again later: the overlay comes back.
  server.send(100, SUB_TRUSTEE, trustee(kSelf, true).body);
  seconds(1);
  EXPECT_TRUE(later.trustee->isVisible());
  EXPECT_EQ(2, later.trustee->timesShown);
}

// The lamps follow the bids' multiplier level: level n lights lamp n and puts out the lower ones;
// level 0 shows the background only; a level above 4 changes nothing.
TEST_F(Leaving, TheMultiplierLampsFollowTheLevel) {
  const struct {
    uint8_t level;
    bool background;
    std::vector<int> lit;
  } steps[] = {
      {0, true, {}}, {1, true, {1}}, {3, true, {3}}, {5, true, {3}}, {4, true, {4}},
  };
  enterAndSit(kSelf);
  // The deal and the opening turn light nothing.
  server.send(100, SUB_DEAL, deal().body);
  server.send(100, SUB_BID, bidTurn(0xFFFF, kLeft, 105, 0).body);
  seconds(2);
  EXPECT_FALSE(view()->lampBackground()->isVisible());
  uint8_t score = 100;
  for (const auto& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.level));
    server.send(100, SUB_BID, bidTurn(kLeft, kSelf, score, s.level).body);
    score = static_cast<uint8_t>(score - 5);
    seconds(1);
    EXPECT_EQ(s.background, view()->lampBackground()->isVisible());
    std::vector<int> lit;
    for (int n = 1; n <= SceneView::kLamps; ++n)
      if (view()->lamp(n)->isVisible()) lit.push_back(n);
    EXPECT_EQ(s.lit, lit);
  }
}

}  // namespace
}  // namespace tablescene
