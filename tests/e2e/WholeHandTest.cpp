// Whole hands over loopback: the real client code (room, table protocol, message queue, card
// rules) seated at a stand-in game server with two bots, stepped under the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Log.h"
#include "platform/engine/TestKit.h"
#include "support/DemoRoad.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "table/TableProto.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"

namespace {

using zvtest::TablePlayer;
using zvtest::TableStyle;
using zvtest::TurnKind;

// What the table and the room log when they refuse a body.
const char* const kRefusalTexts[] = {"数据出错", "数据有误", "refused", "too short", "too large"};

// Each test starts the servers and a logged-in driver, seats it, plays, and then compares three
// views of the hand: the client's table, the server's record and the stored account. Styles set on
// the table steer the seat's choices.
class WholeHand : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
  // The driver is missing if start stopped early. The client side goes first, while the servers it
  // is connected to still run.
  void TearDown() override {
    if (driver) driver->table().close();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  // Options are passed in because limits such as the bid timeout must be set before the servers
  // start. The style, by contrast, is set on the table after this call and before seating.
  void start(standin::Options o = options()) {
    ASSERT_TRUE(servers.start(o));
    driver.reset(new zvtest::Driver([this](const std::string& l) { lines.push_back(l); }));
    driver->release();
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->registerAccount("carol", "pw-carol")) << driver->lastError();
    ASSERT_TRUE(driver->login("carol", "pw-carol")) << driver->lastError();
    // Taken after login and before any hand, as the base for the first gold comparison.
    goldBefore = driver->gold();
  }
  static standin::Options options() {
    standin::Options o;
    // Port 0 lets the system pick a free port; start reads the real one back through loginPort().
    o.loginPort = 0;
    o.startWeb = false;
    // The client's watchdog counts virtual seconds, which pass faster than real ones.
    o.keepAliveMs = 200;
    o.table.botDelay = 0.05;
    return o;
  }
  TablePlayer& table() { return driver->table(); }
  // Finds the game server the client is connected to by its id. Null means no server matches, so
  // callers check the result.
  standin::GameServer* server() {
    for (size_t i = 0; i < servers.gameServerCount(); ++i)
      if (servers.game(i)->options().serverId == driver->connectedServerId()) return servers.game(i);
    return nullptr;
  }
  // A missing server or record fails the test here but still returns a default record, so the
  // caller's own checks run on.
  standin::GameServer::HandRecord record() {
    standin::GameServer::HandRecord r;
    standin::GameServer* g = server();
    EXPECT_TRUE(g && g->handRecord(driver->user().dwUserID, &r));
    return r;
  }
  // Reads the servers' account store, not the client's copy, so the two can be compared.
  int32_t accountGold() {
    standin::Account a;
    EXPECT_TRUE(servers.accounts().findById(driver->user().dwUserID, a));
    return a.gold;
  }
  std::string trace() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  // After a hand: the client's end record, the server's hand and the gold on both sides agree.
  void expectHandAgrees(int32_t before) {
    const standin::GameServer::HandRecord r = record();
    // The remaining fields are compared only for a hand the server has closed.
    ASSERT_TRUE(r.finished);
    const SceneData& d = table().data();
    EXPECT_EQ(r.goldChange, table().ownResult());
    EXPECT_EQ(r.bankerWon, d.m_iBankerWin != 0);
    EXPECT_EQ(r.points, d.m_iEndPoint);
    EXPECT_EQ(r.contract, d.m_ByteBankerScore);
    // A conceded hand ends before it is played out, so its tricks and trump are not compared.
    if (!r.conceded) {
      EXPECT_EQ(r.tricks, table().tricksSeen());
      EXPECT_EQ(r.trump, d.m_byteNtFlower);
    }
    // The server numbers chairs by table and the client by view, so the banker's chair is
    // converted relative to the own chair first. The own seat is view chair 0.
    EXPECT_EQ(viewChairOf(r.banker, d.m_WSelfChairID), d.m_WBanker);
    // The server's score message follows the end record.
    EXPECT_TRUE(driver->pump([&] { return driver->gold() == before + r.goldChange; }, 3))
        << driver->gold() << " vs " << before << " + " << r.goldChange;
    // Comes after the pump, because the client's gold is only up to date once the score message
    // has arrived.
    EXPECT_EQ(accountGold(), driver->gold());
  }
  // Looks in three places, since a refused body may show in only one of them: the table's counter,
  // the server's counter and the captured log, where each line is searched for each refusal text.
  void expectNoRefusals() {
    EXPECT_EQ(0, table().refusals()) << trace();
    ASSERT_NE(nullptr, server());
    EXPECT_EQ(0u, server()->tableRefusals()) << trace();
    for (const std::string& line : zge::Log::captured())
      for (const char* text : kRefusalTexts) EXPECT_EQ(std::string::npos, line.find(text)) << line;
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  std::vector<std::string> lines;
  int32_t goldBefore = 0;
};

TEST_F(WholeHand, PlaysAHandToTheEndRecordAndTheGoldMatchesTheServers) {
  start();
  ASSERT_TRUE(driver->enterTable()) << driver->lastError();
  ASSERT_TRUE(driver->playHand()) << driver->lastError() << "\n" << trace();
  EXPECT_TRUE(table().handEnded());
  EXPECT_FALSE(table().polling());
  EXPECT_GT(table().ownPlays(), 0);
  EXPECT_EQ(0, table().trusteeEntered());
  EXPECT_EQ(0, driver->reconnections());
  expectHandAgrees(goldBefore);
  expectNoRefusals();
  EXPECT_EQ(1u, server()->handsFinished());

  // The hand's messages in the order the table expects them, ending with the end record.
  const std::vector<uint16_t>& subs = table().handled();
  ASSERT_GE(subs.size(), 2u);
  EXPECT_EQ(SUB_CELL, subs[0]);
  EXPECT_EQ(SUB_DEAL, subs[1]);
  EXPECT_EQ(SUB_HAND_END, subs.back());
  // Position of the first message of a kind. A kind that never came gives subs.size(), which can't
  // be less than any other position, so it fails as the left side of a comparison.
  auto first = [&](uint16_t sub) { return std::find(subs.begin(), subs.end(), sub) - subs.begin(); };
  EXPECT_LT(first(SUB_BID), first(SUB_BANKER));
  EXPECT_LT(first(SUB_BANKER), first(SUB_TRUMP));
  EXPECT_LT(first(SUB_TRUMP), first(SUB_BURIED));
  EXPECT_LT(first(SUB_BURIED), first(SUB_PLAY_BEGINS));
  EXPECT_LT(first(SUB_PLAY_BEGINS), first(SUB_PLAY));
  // Every card of the hand was played: nothing is left in the own hand.
  EXPECT_EQ(0, table().cardsInHand());
}

TEST_F(WholeHand, TheQueuePacesMessagesHalfASecondApartAndStopsAfterTheEnd) {
  start();
  ASSERT_TRUE(driver->enterTable());
  ASSERT_TRUE(driver->playHand()) << driver->lastError();
  const std::vector<double>& gaps = table().handoutGaps();
  // Enough gaps to make the smallest one meaningful; a stalled hand would leave too few.
  ASSERT_GT(gaps.size(), 20u);
  const double smallest = *std::min_element(gaps.begin(), gaps.end());
  // The small allowance absorbs rounding in the summed frame times. At 1/35 s a frame, 17 frames
  // give 0.486 s and 18 give 0.514 s, which lies between this bound and the next one of about 0.53
  // s.
  EXPECT_GE(smallest, 0.5 - 1e-4);
  // Messages that came together went out at the first frame past the delay (18 frames at 1/35 s).
  EXPECT_LT(smallest, 0.5 + 1.0 / 35 + 1e-3);

  // After the end record nothing more reaches the table.
  const size_t handled = table().handled().size();
  GameMessageArg late{};
  late.wSubCmdID = SUB_PLAY;
  // The length is right, so the message stays unhandled because the hand is over and not because
  // its body is refused.
  late.size = sizeof(CMD_TableCardsPlayed);
  GBEvent::instance()->fire(GBEVENT_GAME_MESSAGE, late);
  zge::VirtualTime::advance(3);
  EXPECT_EQ(handled, table().handled().size());
  EXPECT_EQ(1, table().leftInQueue());
}

TEST_F(WholeHand, TwoHandsInARowAtTheSameTable) {
  start();
  ASSERT_TRUE(driver->enterTable());
  ASSERT_TRUE(driver->playHand()) << driver->lastError();
  expectHandAgrees(goldBefore);
  // The second hand is measured from here; measured from goldBefore, it would include the first
  // hand's change.
  const int32_t afterFirst = driver->gold();
  ASSERT_TRUE(driver->nextHand()) << driver->lastError();
  // Getting the next hand under way must clear the end flag left by the first.
  EXPECT_FALSE(table().handEnded());
  ASSERT_TRUE(driver->playHand()) << driver->lastError() << "\n" << trace();
  expectHandAgrees(afterFirst);
  expectNoRefusals();
  EXPECT_EQ(2u, server()->handsFinished());
}

TEST_F(WholeHand, ABankerWhoConcedesEndsTheHandAtOnce) {
  start();
  TableStyle s;
  // Only the banker can concede, so the seat has to win the bidding first.
  s.alwaysBid = true;
  s.concede = true;
  table().setStyle(s);
  ASSERT_TRUE(driver->enterTable());
  ASSERT_TRUE(driver->playHand()) << driver->lastError() << "\n" << trace();
  // View chair 0 is the own seat, so this says the player was the banker.
  EXPECT_EQ(0, table().data().m_WBanker);
  EXPECT_EQ(0, table().ownPlays());
  const standin::GameServer::HandRecord r = record();
  EXPECT_TRUE(r.conceded);
  EXPECT_NE(table().handled().end(),
            std::find(table().handled().begin(), table().handled().end(), SUB_CONCEDED));
  EXPECT_LT(r.goldChange, 0);
  expectHandAgrees(goldBefore);
  expectNoRefusals();
}

TEST_F(WholeHand, ASeatThatTimesOutIsPlayedForAndComesBack) {
  standin::Options o = options();
  o.table.bidTimeout = 1.5;
  start(o);
  TableStyle s;
  int bids = 0;
  // Holds back the first bid only. The counter moves just on bid turns, because the kind is tested
  // before it; the server's 1.5 s limit then runs out and the seat is played for. Later bids go
  // through.
  s.hold = [&bids](TurnKind k, const SceneData&) { return k == TurnKind::Bid && bids++ == 0; };
  table().setStyle(s);
  ASSERT_TRUE(driver->enterTable());
  ASSERT_TRUE(driver->playHand()) << driver->lastError() << "\n" << trace();
  EXPECT_EQ(1, table().trusteeEntered());
  EXPECT_GT(table().ownPlays(), 0);  // back out of automatic play, the seat played itself
  expectHandAgrees(goldBefore);
  expectNoRefusals();
}

// The connection drops at a chosen turn of the seat; the driver reconnects to the locked server
// and the hand goes on from the server's snapshot of that status.
struct DropCase {
  const char* name;
  TurnKind at;
  // Tricks that must have been seen before the turn is held; 0 takes the first turn of that kind.
  int afterTricks;
  uint8_t status;  // the snapshot's hand status
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DroppedMidHand : public WholeHand, public ::testing::WithParamInterface<DropCase> {};

// Holding the turn freezes the hand at a known point, the server then cuts the connections, and
// the same seat finishes the hand after the restore.
TEST_P(DroppedMidHand, ReconnectsAndFinishesTheHandFromTheSnapshot) {
  const DropCase c = GetParam();
  start();
  TableStyle s;
  s.alwaysBid = true;  // the seat is the banker, so its trump and bury turns come
  TablePlayer* t = &table();
  s.hold = [c, t](TurnKind k, const SceneData&) { return k == c.at && t->tricksSeen() >= c.afterTricks; };
  table().setStyle(s);
  ASSERT_TRUE(driver->enterTable());
  ASSERT_TRUE(driver->pump([&] { return table().held(); }, 30)) << trace();
  // Kept from before the drop, to prove that the reconnection leads back to the same server.
  const uint32_t lockedServer = driver->user().dwLockServerID;
  EXPECT_EQ(driver->connectedServerId(), lockedServer);
  const int tricksBefore = table().tricksSeen();

  server()->packets().closeAll();
  // Without this the restored seat would hold the same turn again. The changed style has to be
  // handed to the table once more to take effect.
  s.hold = nullptr;
  table().setStyle(s);
  ASSERT_TRUE(driver->playHand(60, 1)) << driver->lastError() << "\n" << trace();
  EXPECT_EQ(1, driver->reconnections());
  EXPECT_EQ(lockedServer, driver->connectedServerId());
  EXPECT_EQ(1, table().snapshotsRestored());
  // Still the restored value although the hand is over by now, so it shows which snapshot was
  // sent.
  EXPECT_EQ(c.status, table().data().m_iGameStatus);
  EXPECT_GE(table().tricksSeen(), tricksBefore);
  EXPECT_EQ(0, table().trusteeEntered());
  EXPECT_NE(std::string::npos, trace().find("restored from the snapshot: status " + std::to_string(c.status)));
  expectHandAgrees(goldBefore);
  expectNoRefusals();
  EXPECT_EQ(0, table().cardsInHand());
}

// The status names the step already reached, not the one awaited: a seat about to name the trump
// gets GS_BANKER, and one about to bury gets GS_TRUMP. Following waits for three tricks, so that
// its snapshot comes from the middle of play. The names become part of the test names and must be
// unique.
INSTANTIATE_TEST_SUITE_P(Turns, DroppedMidHand,
                         ::testing::Values(DropCase{"Bidding", TurnKind::Bid, 0, GS_BID},
                                           DropCase{"NamingTheTrump", TurnKind::Trump, 0, GS_BANKER},
                                           DropCase{"Burying", TurnKind::Bury, 0, GS_TRUMP},
                                           DropCase{"Leading", TurnKind::Lead, 0, GS_PLAY},
                                           DropCase{"Following", TurnKind::Follow, 3, GS_PLAY}),
                         [](const ::testing::TestParamInfo<DropCase>& i) { return std::string(i.param.name); });

// Start is not called: the road runs with its default options and brings its own driver. The texts
// are looked up one by one, so their presence is checked but not their order.
TEST_F(WholeHand, TheDemoRoadPlaysAndPrintsAWholeHand) {
  std::vector<std::string> out;
  zvtest::RoadReport report;
  ASSERT_TRUE(zvtest::runRoad(zvtest::RoadOptions(), [&](const std::string& l) { out.push_back(l); }, &report));
  std::string all;
  for (const std::string& l : out) all += l + "\n";
  EXPECT_TRUE(report.seated);
  EXPECT_EQ(1, report.handsPlayed);
  EXPECT_EQ(0, report.refusals);
  EXPECT_EQ(0, report.serverRefusals);
  EXPECT_TRUE(report.goldAgrees) << all;
  EXPECT_NE(report.goldBefore, report.goldAfter);
  for (const char* step : {"seated at table", "deal: my 28 cards", "bidding opens", "banker: ", "trump: ",
                           "trick 1: ", " wins", "hand over: catchers", "the server's account of the hand:",
                           "gold after the hand: ", ": agrees"})
    EXPECT_NE(std::string::npos, all.find(step)) << step << "\n" << all;
}

}  // namespace
