// The headless table without sockets: game messages fired on the event bus go through the global
// message queue at the table's pace; snapshots go straight to the protocol layer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "support/Fixture.h"
#include "table/TableProto.h"
#include "tools/driver/TablePlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/TestKit.h"
#include "zv_net/RoomFrame.h"

namespace {

// Drives a lone table with hand-made events. Firing only queues a game message; frames have to be
// stepped before the table sees it.
class TablePacing : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    tagUserData me{};
    // The table takes its own seat from this user, so the room must know it before the table
    // opens. The snapshot test finds chair 1 again as m_WSelfChairID.
    me.dwUserID = 4242;
    me.wTableID = 3;
    me.wChairID = 1;
    me.cbUserStatus = 5;
    EntityMgr::instance()->createActor()->getRoomFrame()->setMeUserItem(&me);
    table.reset(new zvtest::TablePlayer());
    // Gives up the reference from new, leaving the RefPtr as the only owner.
    table->release();
    table->open();
  }
  void TearDown() override {
    table->close();
    table.reset();
    // The room frame belongs to a singleton and would carry this user into the next test.
    EntityMgr::instance()->createActor()->getRoomFrame()->reset();
    ZvTest::TearDown();
  }
  // The body is all zeros; size alone claims its length, which is what the length check looks at.
  static void message(uint16_t sub, size_t size) {
    GameMessageArg m{};
    m.wSubCmdID = sub;
    m.size = static_cast<uint32_t>(size);
    GBEvent::instance()->fire(GBEVENT_GAME_MESSAGE, m);
  }
  size_t handled() const { return table->handled().size(); }

  zge::RefPtr<zvtest::TablePlayer> table;
};

// Frames last 1/35 s. After the first handout, 17 frames make 17/35 = 0.486 s, short of the half
// second, and the 18th makes 0.514 s, so the second message goes out there.
TEST_F(TablePacing, MessagesArrivingTogetherReachTheTableHalfASecondApart) {
  message(SUB_PLAY_BEGINS, 0);
  message(SUB_PLAY_BEGINS, 0);
  EXPECT_EQ(0u, handled());  // nothing before the next frame
  stepFrames(1);
  EXPECT_EQ(1u, handled());
  stepFrames(17);  // 0.486 s
  EXPECT_EQ(1u, handled());
  stepFrames(1);  // 0.514 s
  EXPECT_EQ(2u, handled());
}

// The pause is measured from the last handout, so after 3 s it has long run out and adds no delay.
TEST_F(TablePacing, AMessageAfterSilenceIsHandledInTheNextFrame) {
  message(SUB_PLAY_BEGINS, 0);
  stepFrames(1);
  advance(3);
  message(SUB_PLAY_BEGINS, 0);
  stepFrames(1);
  EXPECT_EQ(2u, handled());
}

TEST_F(TablePacing, NothingIsHandledAfterTheHandEnd) {
  message(SUB_HAND_END, sizeof(CMD_TableHandEnd));
  message(SUB_PLAY_BEGINS, 0);
  advance(3);
  EXPECT_TRUE(table->handEnded());
  EXPECT_FALSE(table->polling());
  ASSERT_EQ(1u, handled());
  EXPECT_EQ(SUB_HAND_END, table->handled()[0]);
  // Arriving after the end, a message waits in the queue for the next table.
  message(SUB_PLAY_BEGINS, 0);
  advance(1);
  EXPECT_EQ(1u, handled());
  // Three messages were fired and one was handled, yet one is counted as left: the message queued
  // behind the end record is no longer among them.
  EXPECT_EQ(1, table->leftInQueue());
}

TEST_F(TablePacing, ASnapshotGoesStraightToTheProtocolLayer) {
  GameSceneArg s{};
  s.cbGameStatus = GS_DEAL;
  s.size = sizeof(CMD_TableSceneDeal);
  // Byte 6 of the scene body lands in the first hand card. No frame is stepped before the checks,
  // so the restore happens inside fire itself.
  s.data[6] = 0x4F;
  GBEvent::instance()->fire(GBEVENT_GAME_SCENE, s);
  EXPECT_EQ(1, table->snapshotsRestored());
  EXPECT_EQ(GS_DEAL, table->data().m_iGameStatus);
  EXPECT_EQ(1, table->data().m_WSelfChairID);
  EXPECT_EQ(0x4F, table->data().m_ByteHandCard[0]);
  EXPECT_EQ(0u, handled());
}

TEST_F(TablePacing, ABodyOfTheWrongLengthIsCountedAsRefused) {
  zge::Log::clearCaptured();
  // One byte short of the struct. Such a body counts as a refusal and not as a handled message.
  message(SUB_PLAY, sizeof(CMD_TableCardsPlayed) - 1);
  stepFrames(1);
  EXPECT_EQ(1, table->refusals());
  EXPECT_EQ(0, table->messagesHandled());
  EXPECT_TRUE(zge::Log::contains("出牌数据出错！"));
}

TEST_F(TablePacing, AFreshTableDropsWhatTheLastOneLeftQueued) {
  message(SUB_PLAY_BEGINS, 0);
  message(SUB_PLAY_BEGINS, 0);
  message(SUB_PLAY_BEGINS, 0);
  stepFrames(1);
  // Opening again clears the handled list as well as the queue. The 3 s that follow would be
  // enough to hand out both leftovers at half a second each.
  table->open();
  advance(3);
  EXPECT_EQ(0u, handled());
}

}  // namespace
