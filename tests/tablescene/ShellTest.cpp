// The table scene's shell: the two ways in, the paced game messages, the connection watch and the
// room's notices, with the client seated at a game server of the test.
#include <chrono>
#include <thread>

#include "platform/engine/Clock.h"
#include "table/TRQsound.h"
#include "table/TableProto.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

class Shell : public TableSceneTest {
 protected:
  explicit Shell(int keepAliveMs = 5000) : TableSceneTest(keepAliveMs) {}
  // Frames at which SceneLogic took each message of this sub command, watching for `seconds`.
  std::vector<uint64_t> handoutsOf(uint16_t sub, double seconds) {
    const std::string line = "wSubCmdID:" + std::to_string(sub) + "...";
    std::vector<uint64_t> at;
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    int seen = logCount(line);
    for (double t = 0; t < seconds; t += dt) {
      frames(1);
      for (int n = logCount(line); seen < n; ++seen) at.push_back(zge::Director::getInstance()->getTotalFrames());
    }
    return at;
  }
  static std::vector<uint8_t> systemMessage(uint16_t flags) {
    const std::string text = standin::utf8ToGb("请重新连接");
    standin::Body b(4 + text.size());
    b.u16(0, flags).u16(2, static_cast<uint16_t>(text.size())).raw(4, text.data(), text.size());
    return b.bytes();
  }
};

// Without keep-alives the client's watchdog runs out after 30 s of silence.
class QuietShell : public Shell {
 protected:
  QuietShell() : Shell(0) {}
};

TEST_F(Shell, TwoMessagesOfOneFrameReachTheProtocolLayerHalfASecondApart) {
  enterAndSit();
  GameMessageProbe probe;
  server.send(100, SUB_PLAY_BEGINS);
  server.send(100, SUB_PLAY_BEGINS);
  const std::vector<uint64_t> at = handoutsOf(SUB_PLAY_BEGINS, 2);
  ASSERT_EQ(2u, probe.arrivals.size());
  ASSERT_EQ(probe.arrivals[0].frame, probe.arrivals[1].frame);
  ASSERT_EQ(2u, at.size());
  EXPECT_EQ(probe.arrivals[0].frame + 1, at[0]);
  // The first poll at which 0.5 s have passed: the 18th frame of 1/35 s.
  EXPECT_EQ(at[0] + 18, at[1]);
}

TEST_F(Shell, AMessageAfterSilenceIsHandledInTheNextFrame) {
  enterAndSit();
  GameMessageProbe probe;
  server.send(100, SUB_PLAY_BEGINS);
  ASSERT_EQ(1u, handoutsOf(SUB_PLAY_BEGINS, 3).size());
  server.send(100, SUB_PLAY_BEGINS);
  const std::vector<uint64_t> at = handoutsOf(SUB_PLAY_BEGINS, 1);
  ASSERT_EQ(2u, probe.arrivals.size());
  ASSERT_EQ(1u, at.size());
  EXPECT_EQ(probe.arrivals[1].frame + 1, at[0]);
}

TEST_F(Shell, NothingIsHandledAfterTheHandEnd) {
  enterAndSit();
  CMD_TableHandEnd end{};
  end.lEndPoint = 60;
  end.bBankerWin = 1;
  server.sendRecord(SUB_HAND_END, end);
  server.send(100, SUB_PLAY_BEGINS);
  seconds(3);
  EXPECT_EQ(1, logCount("wSubCmdID:65..."));
  EXPECT_EQ(1, logCount("游戏结束，消息队列 停止工作！"));
  EXPECT_FALSE(table()->isPolling());
  // Later ones wait in the queue too; the next table drops them.
  server.send(100, SUB_PLAY_BEGINS);
  seconds(2);
  EXPECT_EQ(0, logCount("wSubCmdID:59..."));
  EXPECT_EQ(2, g_GlobalUnits.m_messageQueue.count());
}

TEST_F(Shell, FromTheLobbyTheTableLogsInOnceShown) {
  ASSERT_TRUE(connectAsLobby());
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  EXPECT_TRUE(SceneControl::isRoomToTable);
  EXPECT_EQ(0, server.count(1, 2));
  frames(2);
  ASSERT_NE(nullptr, table());
  EXPECT_FALSE(SceneControl::isRoomToTable);
  EXPECT_TRUE(table()->isWatching());
  EXPECT_EQ(1, server.count(1, 2));
  EXPECT_EQ(1, EntityMgr::m_gameTableRun);
}

// After a hand the result screen continues at the table: no second login, one request for the
// next hand, even when its tap and the continue notice come in the same frame.
TEST_F(Shell, FromTheResultScreenTheTableAsksForTheNextHandOnceWithoutLoggingIn) {
  enterAndSit();
  ASSERT_EQ(1, server.count(1, 2));
  zge::Director::getInstance()->replaceScene(named("result"));
  frames(2);
  EXPECT_EQ(SceneControl::ResultEntry::Entered, SceneControl::enterFromResult());
  EXPECT_EQ(SceneControl::ResultEntry::AlreadyPending, SceneControl::enterFromResult());
  frames(3);
  ASSERT_NE(nullptr, table());
  EXPECT_FALSE(table()->isWatching());
  EXPECT_EQ(1, server.count(1, 2));
  EXPECT_EQ(1, server.count(101, 558));
  EXPECT_EQ(0u, server.last(101, 558)->body.size());
  EXPECT_EQ(1, EntityMgr::m_gameTableRun);
}

TEST_F(Shell, FromTheResultScreenWithTheConnectionDownNothingChanges) {
  enterAndSit();
  zge::Director::getInstance()->replaceScene(named("result"));
  frames(2);
  server.closeClient();
  frames(3);
  EXPECT_EQ(SceneControl::ResultEntry::ConnectionDown, SceneControl::enterFromResult());
  frames(2);
  EXPECT_EQ("result", running()->getName());
  EXPECT_EQ(0, server.count(101, 558));
}

// The periodic check, the shut notice and a refused send each report the loss; the player sees
// one prompt.
TEST_F(QuietShell, EveryWayOfLosingTheConnectionTogetherShowsOnePrompt) {
  enterAndSit();
  ASSERT_TRUE(table()->isCheckingConnection());
  // 30 s of silence: the socket stays open, the watchdog calls it dead.
  ASSERT_TRUE(until([] { return !table()->isCheckingConnection(); }, 32));
  EXPECT_EQ(1, promptsOfType(22));
  // Then the server closes it: the shut notice.
  server.closeClient();
  ASSERT_TRUE(until([] { return logCount("收到断网通知：MSG_UI_ANS_NETWORKSHUT") == 1; }, 2));
  // Then the overlay's drag out of automatic play asks to leave it: the send is refused.
  GBEvent::instance()->fire(GBEVENT_CANCEL_TRUSTEE);
  frames(2);
  EXPECT_EQ(1, logCount("sub 69 not sent"));
  EXPECT_EQ(1, promptsOfType(22));
  EXPECT_EQ(SceneView::Link::LostShown, view()->link());
  // Its OK leads back to the lobby.
  PromptBox* box = firstPrompt();
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(tapButton(box->getOkButton()));
  frames(2);
  EXPECT_EQ("lobby", running()->getName());
}

// A table reached from the result screen does not hear the shut notice: its check alone finds the
// loss, once.
TEST_F(Shell, AtATableFromTheResultScreenTheCheckAloneFindsTheLoss) {
  enterAndSit();
  zge::Director::getInstance()->replaceScene(named("result"));
  frames(2);
  ASSERT_EQ(SceneControl::ResultEntry::Entered, SceneControl::enterFromResult());
  frames(2);
  ASSERT_NE(nullptr, table());
  ASSERT_FALSE(table()->isWatching());
  server.closeClient();
  ASSERT_TRUE(until([] { return !table()->isCheckingConnection(); }, 3));
  EXPECT_EQ(0, logCount("收到断网通知"));
  seconds(3);
  EXPECT_EQ(1, promptsOfType(22));
}

// On a device the check's second is real time: frames follow the real clock here, and a dead
// connection shows within about a second.
TEST_F(Shell, OnTheRealClockTheCheckFindsTheLossWithinASecond) {
  enterAndSit();
  zge::Director::getInstance()->replaceScene(named("result"));
  frames(2);
  ASSERT_EQ(SceneControl::ResultEntry::Entered, SceneControl::enterFromResult());
  frames(2);
  ASSERT_NE(nullptr, table());
  server.closeClient();
  using SteadyClock = std::chrono::steady_clock;
  const auto start = SteadyClock::now();
  auto last = start;
  double elapsed = 0;
  while (promptsOfType(22) == 0 && elapsed < 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(28));
    const auto now = SteadyClock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    zge::VirtualTime::install().advance(dt);
    zge::Director::getInstance()->mainLoop(dt);
    server.step(dt);
    elapsed = std::chrono::duration<double>(now - start).count();
  }
  EXPECT_EQ(1, promptsOfType(22));
  EXPECT_LT(elapsed, 1.5);
  EXPECT_FALSE(table()->isCheckingConnection());
}

TEST_F(Shell, ATableThatCannotBeBuiltLeavesTheLobbyAsItWas) {
  // No own room record: the protocol layer cannot be built.
  room()->reset();
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  frames(2);
  EXPECT_EQ("lobby", running()->getName());
  EXPECT_EQ(0, EntityMgr::m_gameTableRun);
  EXPECT_FALSE(SceneControl::isRoomToTable);
  EXPECT_EQ(1, logCount("table scene failed to build"));
}

TEST_F(Shell, TwoGotoGameInOneFrameBuildOneTable) {
  ASSERT_TRUE(connectAsLobby());
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  frames(3);
  ASSERT_NE(nullptr, table());
  EXPECT_EQ(1, EntityMgr::m_gameTableRun);
  EXPECT_EQ(1, server.count(1, 2));
  EXPECT_EQ(1, logCount("GOTO_GAME: a table scene is already on its way"));
}

TEST_F(Shell, TheRegionalVoicesFollowTheLocation) {
  const struct {
    const char* location;
    bool regional;
  } cases[] = {
      {"江西省南昌市", true}, {"南昌", true},   {"景德镇市", true},    {"鹰潭", true},  {"江西", true},
      {"湖南省长沙市", false}, {"北京市", false}, {"", false},           {"南京市", false},
  };
  ASSERT_TRUE(connectAsLobby());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    signIn(c.location);
    TRQsound::isInJiangXi = !c.regional;
    zge::RefPtr<SceneControl> scene(SceneControl::create());
    ASSERT_TRUE(scene);
    EXPECT_EQ(c.regional, TRQsound::isInJiangXi);
  }
  // A location that fills its field without a terminator is read within it.
  auto* u = new tagGlobalUserData{};
  std::memset(u->szLocation, 'x', sizeof u->szLocation);
  std::memcpy(u->szLocation + sizeof u->szLocation - 6, "南昌", 6);
  g_GlobalUnits.setGolbalUserData(u);
  zge::RefPtr<SceneControl> scene(SceneControl::create());
  EXPECT_TRUE(TRQsound::isInJiangXi);
}

// A user the room reports at the own table on a chair above 2 has no seat here: nothing is shown
// or kept for him.
TEST_F(Shell, AUserOnAChairAboveTwoIsIgnored) {
  enterAndSit(1);
  const SceneData before = SceneControl::m_SceneData;
  server.send(2, 100, userRecord(777, "第四人", 5, 1, 1, 0xFFFF, 0xFFFF, US_FREE));
  server.send(2, 101, statusRecord(777, kTable, 7, US_SIT));
  frames(3);
  EXPECT_EQ(1, logCount("user 777 at chair 7 has no seat"));
  EXPECT_EQ(0, std::memcmp(&before, &SceneControl::m_SceneData, sizeof before));
  EXPECT_EQ("左边", view()->seatPanel(1)->getNickname());
  EXPECT_EQ("右边", view()->seatPanel(2)->getNickname());
}

TEST_F(Shell, MovingToAnotherServerLogsInThere) {
  ScriptedServer second;
  ASSERT_TRUE(second.start());
  // Two servers listed: the busier one first.
  tagGameServer entries[2] = {};
  const uint16_t ports[2] = {server.port(), second.port()};
  for (int i = 0; i < 2; ++i) {
    entries[i].wKindID = 370;
    entries[i].wServerID = static_cast<uint16_t>(7 + i);
    entries[i].wServerPort = ports[i];
    entries[i].dwServerAddr = htonl(INADDR_LOOPBACK);
    entries[i].dwOnLineCount = static_cast<uint32_t>(20 - i);
    entries[i].dwMaxCount = 1000;
  }
  const CMD_Command cmd{2, 103};
  dispatch()->onSocketMainServerList(&cmd, entries, sizeof entries);
  dispatch()->resetGameServerList();
  ASSERT_TRUE(dispatch()->connectGameServer());
  tagUserData me{};
  me.dwUserID = kMe;
  me.wTableID = me.wChairID = 0xFFFF;
  me.cbUserStatus = US_FREE;
  room()->setMeUserItem(&me);
  gotoGame();
  ASSERT_NE(nullptr, table());
  server.send(10, 100, systemMessage(0x0008));
  for (int i = 0; i < 5; ++i) {
    frames(1);
    second.step(1.0 / 35);
  }
  EXPECT_TRUE(table()->isWatching());
  EXPECT_EQ(1, second.count(1, 2));
  EXPECT_EQ(0, promptsOfType(19));
}

TEST_F(Shell, MovingToAnotherServerWithoutOneShowsTheNetworkPrompt) {
  enterAndSit();
  server.send(10, 100, systemMessage(0x0008));
  frames(3);
  EXPECT_FALSE(table()->isWatching());
  EXPECT_EQ(1, promptsOfType(19, table()));
  const zge::Node* box = firstPrompt();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(table(), box->getParent());
  EXPECT_EQ(SceneControl::kPromptZ, box->getZOrder());
}

TEST_F(Shell, ALoginElsewhereClosesTheTableAndAsksToLogInAgain) {
  enterAndSit();
  // Two messages: the second still waits in the queue when the notice comes.
  server.send(100, SUB_PLAY_BEGINS);
  server.send(100, SUB_PLAY_BEGINS);
  frames(3);
  ASSERT_EQ(1, logCount("wSubCmdID:59..."));
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_REPLACETOLOGINLAYER");
  EXPECT_FALSE(table()->isWatching());
  EXPECT_EQ(nullptr, room()->getMeUserItem());
  EXPECT_FALSE(dispatch()->gameSock().isOpen());
  EXPECT_EQ(1, promptsOfType(26));
  // The room's records are gone: what was still queued is not handed to the protocol layer.
  seconds(1);
  EXPECT_EQ(1, logCount("wSubCmdID:59..."));
  EXPECT_EQ(1, logCount("the room was left, message 59 dropped"));
  // The connection was closed on purpose: no lost-connection prompt over this one.
  EXPECT_EQ(0, promptsOfType(22));
  // Its OK opens the login screen.
  PromptBox* box = firstPrompt();
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(tapButton(box->getOkButton()));
  frames(2);
  EXPECT_EQ("login", running()->getName());
}

TEST_F(Shell, NoOpponentsOfTheLevelOpensTheMatchDialog) {
  zge::Node* shown = nullptr;
  tableLayerSlots().matchDialog = [&] {
    shown = zge::Layer::create();
    shown->setName("match");
    return shown;
  };
  enterAndSit();
  server.send(10, 100, systemMessage(0x0004));
  frames(3);
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(table(), shown->getParent());
  EXPECT_EQ(SceneControl::kMatchDialogZ, shown->getZOrder());
  tableLayerSlots().matchDialog = nullptr;
}

}  // namespace
}  // namespace tablescene
