// The stand-ins stepped from the client's frame loop: one virtual clock for both sides, no server
// thread, and a hand that survives every drop of its connection.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "platform/engine/Clock.h"
#include "support/DemoRoad.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"

namespace {

int threadsOfThisProcess() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "Threads:") {
      int n = 0;
      in >> n;
      return n;
    }
    std::getline(in, key);
  }
  return -1;
}

class SteppedServers : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
  void TearDown() override {
    if (driver) driver->table().close();
    if (driver) driver->leaveGame();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  static standin::Options options() {
    standin::Options o;
    o.loginPort = 0;
    o.startWeb = false;
    o.stepped = true;
    o.table.botDelay = 0.1;
    return o;
  }
  void start(const standin::Options& o = options()) {
    ASSERT_TRUE(servers.start(o));
    driver.reset(new zvtest::Driver([this](const std::string& l) { lines.push_back(l); }));
    driver->release();
    driver->setPace(zvtest::Driver::Pace::Stepped, [this](double dt) {
      servers.step(dt);
      if (onFrame) onFrame();
    });
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->registerAccount("dora", "pw-dora")) << driver->lastError();
    ASSERT_TRUE(driver->login("dora", "pw-dora")) << driver->lastError();
  }
  standin::GameServer* server() {
    for (size_t i = 0; i < servers.gameServerCount(); ++i)
      if (servers.game(i)->options().serverId == driver->connectedServerId()) return servers.game(i);
    return nullptr;
  }
  std::string trace() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  std::vector<std::string> lines;
  std::function<void()> onFrame;
};

TEST_F(SteppedServers, RunWithoutAThreadOfTheirOwn) {
  const int before = threadsOfThisProcess();
  ASSERT_GT(before, 0);
  start();
  EXPECT_EQ(before, threadsOfThisProcess());
  ASSERT_TRUE(driver->enterGame()) << driver->lastError() << "\n" << trace();
  EXPECT_EQ(before, threadsOfThisProcess());
}

// The watchdog (30 s) and the keep-alives (10 s) count the same virtual seconds: a long quiet
// spell at the table is bridged by keep-alives alone.
TEST_F(SteppedServers, KeepAlivesKeepAQuietGameConnectionAliveOnTheVirtualClock) {
  start();
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  std::shared_ptr<zvstandin::PacketServer::Connection> c = server()->packets().lastConnection();
  ASSERT_NE(nullptr, c);
  const uint32_t echoes = c->keepAliveEchoes();
  driver->pause(95);
  EXPECT_TRUE(EntityMgr::instance()->getDispatch()->GetGameSocketState());
  EXPECT_EQ(echoes + 9, c->keepAliveEchoes());
}

// The bots' delay is virtual time too: a hand of slow bots costs frames, not seconds.
TEST_F(SteppedServers, SlowBotsTakeTheirTimeOnTheVirtualClock) {
  zvtest::RoadOptions o;
  o.botDelay = 4;
  zvtest::RoadReport report;
  const double before = zge::Clock::monotonic();
  ASSERT_TRUE(zvtest::runRoad(o, [this](const std::string& l) { lines.push_back(l); }, &report))
      << report.failure << "\n" << trace();
  const double took = zge::Clock::monotonic() - before;
  EXPECT_EQ(1, report.handsPlayed);
  EXPECT_TRUE(report.goldAgrees);
  // Two bots move in every one of the 20-odd tricks at least.
  EXPECT_GT(took, 2 * 20 * o.botDelay);
  EXPECT_EQ(std::string::npos, trace().find("connection lost")) << trace();
}

// Every input of the run is fixed (the seeds, the accounts, the clock), so two runs tell the
// same story.
TEST_F(SteppedServers, TwoRunsOfTheRoadTellTheSameStory) {
  auto run = [](std::vector<std::string>& out) {
    zvtest::RoadOptions o;
    o.hands = 2;
    zvtest::RoadReport report;
    EXPECT_TRUE(zvtest::runRoad(o, [&](const std::string& l) { out.push_back(l); }, &report)) << report.failure;
    EXPECT_EQ(2, report.handsPlayed);
    ASSERT_FALSE(out.empty());
    out.erase(out.begin());  // the line with the ports
  };
  std::vector<std::string> first, second;
  run(first);
  run(second);
  EXPECT_EQ(first, second);
}

// Each drop gets its own reconnection; the hand goes on from the server's snapshot every time.
TEST_F(SteppedServers, EveryDropOfTheGameConnectionGetsAReconnection) {
  start();
  ASSERT_TRUE(driver->enterTable()) << driver->lastError();
  int drops = 0;
  onFrame = [&] {
    standin::GameServer* g = server();
    if (!g || g->faults().dropAfterPlays != 0 || drops >= 3) return;
    ++drops;
    g->faults().dropAfterPlays = g->playsTaken() + 5;
  };
  ASSERT_TRUE(driver->playHand(600, 1)) << driver->lastError() << "\n" << trace();
  EXPECT_EQ(3, driver->reconnections()) << trace();
  size_t restores = 0;
  for (const std::string& l : lines) restores += l.find("table restored from the snapshot") != std::string::npos;
  EXPECT_EQ(3u, restores) << trace();
  standin::GameServer::HandRecord r;
  ASSERT_TRUE(server()->handRecord(driver->user().dwUserID, &r));
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.goldChange, driver->table().ownResult());
  EXPECT_EQ(0, driver->table().cardsInHand());
}

// A reason for every stop, and the tries that came before it.
TEST_F(SteppedServers, TheRoadNamesWhyItStoppedAfterItsTries) {
  uint16_t closedPort = 0;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    closedPort = a.local_endpoint().port();
  }
  zvtest::RoadOptions o;
  o.loginHost = "127.0.0.1";
  o.loginPort = closedPort;
  o.attempts = 2;
  o.retryPause = 0.1;
  zvtest::RoadReport report;
  EXPECT_FALSE(zvtest::runRoad(o, [this](const std::string& l) { lines.push_back(l); }, &report));
  EXPECT_NE(std::string::npos,
            report.failure.find("cannot connect to the login server 127.0.0.1:" + std::to_string(closedPort)))
      << report.failure;
  EXPECT_NE(std::string::npos, report.failure.find("(2 attempts)")) << report.failure;
  EXPECT_NE(std::string::npos, trace().find("the configuration failed (attempt 1 of 2)")) << trace();
  EXPECT_EQ(std::string::npos, trace().find("attempt 2 of 2")) << trace();
}

TEST_F(SteppedServers, ARefusedSeatIsTriedAgainThenNamed) {
  // Threaded servers and a login host: the road on the real clock.
  standin::Options so = options();
  so.stepped = false;
  ASSERT_TRUE(servers.start(so));
  for (size_t i = 0; i < servers.gameServerCount(); ++i) servers.game(i)->faults().refuseSeat = true;
  zvtest::RoadOptions o;
  o.loginHost = "127.0.0.1";
  o.loginPort = servers.loginPort();
  o.attempts = 3;
  o.retryPause = 0.1;
  zvtest::RoadReport report;
  EXPECT_FALSE(zvtest::runRoad(o, [this](const std::string& l) { lines.push_back(l); }, &report));
  EXPECT_FALSE(report.seated);
  EXPECT_EQ(0u, report.failure.find("not seated: ")) << report.failure;
  EXPECT_NE(std::string::npos, trace().find("the seating failed (attempt 2 of 3)")) << trace();
}

}  // namespace
