#include <gtest/gtest.h>

#include <asio.hpp>

#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Node.h"
#include "support/DemoRoad.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/ServerCodec.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

namespace {

// The table's game messages (event 9).
class GameMessages : public BaseObject {
 public:
  // Listens from construction to destruction, so an object made before enterGame also sees the
  // first messages of the table. The destructor must name the same event and handler to take the
  // entry out again.
  GameMessages() { GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(GameMessages::on)); }
  ~GameMessages() override {
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(GameMessages::on));
  }
  void on(const GameMessageArg& a) { subs.push_back(a.wSubCmdID); }
  std::vector<uint16_t> subs;
};

// Holds the servers and the driver for one test; neither exists in a usable state until the test
// calls start, which lets each test choose its own options first.
class EndToEnd : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
  void TearDown() override {
    // The client side is let go before the servers stop, so it is not left connected to servers
    // that are gone.
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  // The options are taken by value because the login port is replaced by 0, whatever the caller
  // set. The driver then gets the port the system chose.
  void start(standin::Options o = standin::Options()) {
    o.loginPort = 0;
    ASSERT_TRUE(servers.start(o));
    driver.reset(new zvtest::Driver());
    driver->release();  // RefPtr holds the one reference
    driver->setLoginServer("127.0.0.1", servers.loginPort());
  }
  // Registering does not stand in for logging in here: both steps run, and the driver's last error
  // is printed when one fails.
  void registerAndLogin(const std::string& account = "alice", const std::string& pw = "pw-123") {
    ASSERT_TRUE(driver->registerAccount(account, pw)) << driver->lastError();
    ASSERT_TRUE(driver->login(account, pw)) << driver->lastError();
  }
  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

TEST_F(EndToEnd, RegisterLoginAndBeSeatedWithTwoBots) {
  start();
  ASSERT_TRUE(driver->fetchConfig()) << driver->lastError();
  registerAndLogin();
  EXPECT_EQ(1u, servers.accounts().count());
  EXPECT_STREQ("alice", driver->user().szAccount);
  EXPECT_EQ(5000, driver->gold());
  EXPECT_EQ(2u, driver->serverCount());
  EXPECT_EQ(7, driver->thresholdsSeen());
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  // The busiest server with room comes first.
  EXPECT_EQ(1u, driver->connectedServerId());
  // The own user and two bots make three.
  EXPECT_EQ(3u, driver->tableUsers().size());
  // Event 8 for the own user, then each bot as it sits down.
  ASSERT_EQ(3u, driver->tableEvents().size());
  EXPECT_EQ(driver->user().dwUserID, driver->tableEvents()[0]);
  // The hand starts after the scene: the server is locked into the user record.
  EXPECT_TRUE(driver->pump([&] { return driver->user().dwLockServerID == 1; }, 5));
  EXPECT_EQ(1u, servers.game(0)->handsStarted());
}

TEST_F(EndToEnd, TheHostedTableGameDealsAfterTheHandStarts) {
  start();
  GameMessages messages;
  registerAndLogin();
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  // At least three messages must be there before the indexes 0 to 2 are read.
  ASSERT_TRUE(driver->pump([&] { return messages.subs.size() >= 3; }, 5));
  // The cell score, the deal to the own chair, then the first bidding turn.
  EXPECT_EQ(600, messages.subs[0]);
  EXPECT_EQ(51, messages.subs[1]);
  EXPECT_EQ(41, messages.subs[2]);
}

TEST_F(EndToEnd, WrongPasswordIsRefused) {
  start();
  ASSERT_TRUE(driver->registerAccount("bob", "right"));
  EXPECT_FALSE(driver->login("bob", "wrong"));
  EXPECT_TRUE(driver->loginFailed());
  EXPECT_NE(std::string::npos, driver->lastError().find("密码"));
  // An unknown account fails just like a wrong password, and the correct login after both shows
  // that a refusal leaves the driver usable.
  EXPECT_FALSE(driver->login("nobody", "right"));
  EXPECT_TRUE(driver->login("bob", "right"));
}

TEST_F(EndToEnd, SecondRegistrationOfAnAccountFails) {
  start();
  ASSERT_TRUE(driver->registerAccount("carol", "pw"));
  EXPECT_FALSE(driver->registerAccount("carol", "other"));
  EXPECT_FALSE(driver->lastError().empty());
  // The refused second attempt must not have added a row.
  EXPECT_EQ(1u, servers.accounts().count());
}

TEST_F(EndToEnd, RefusedSeatGoesBackToTheLobbyState) {
  // A bare lobby: the lobby screen reads the return code and resets it on entering.
  ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return zge::Scene::create(); });
  start();
  registerAndLogin();
  // The fault is set after login and before enterGame, so only the seat request meets it.
  servers.game(0)->faults().refuseSeat = true;
  EXPECT_FALSE(driver->enterGame());
  EXPECT_EQ(7, driver->returnCode());
  // After the refusal the room must be empty again: no own user and nobody else, or the next
  // attempt would start from old entries.
  RoomFrame* room = EntityMgr::instance()->getActor()->getRoomFrame();
  EXPECT_EQ(nullptr, room->getMeUserItem());
  EXPECT_EQ(0u, room->userCount());
}

TEST_F(EndToEnd, RefusedGameLoginSetsTheErrorText) {
  // A bare lobby: the lobby screen reads the return code and resets it on entering.
  ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return zge::Scene::create(); });
  start();
  registerAndLogin();
  servers.game(0)->faults().refuseLogin = true;
  EXPECT_FALSE(driver->enterGame(3));
  EXPECT_EQ(7, driver->returnCode());
  EXPECT_NE(std::string::npos, driver->lastError().find("维护"));
}

TEST_F(EndToEnd, FailsOverToTheNextGameServer) {
  standin::Options o;
  // Server 1 is the busier one, 500 against 100, and so would be tried first; its last field is
  // false, and the driver has to end up on server 2.
  o.gameServers = {{1, 0, 500, 1000, false}, {2, 0, 100, 1000, true}};
  start(o);
  registerAndLogin();
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  EXPECT_EQ(2u, driver->connectedServerId());
}

TEST_F(EndToEnd, FullServersAreNotCandidates) {
  standin::Options o;
  // 950 of 1000 already counts as full. Without that rule server 1 would win as the busier one, as
  // it does in the first test.
  o.gameServers = {{1, 0, 950, 1000, true}, {2, 0, 10, 1000, true}};
  start(o);
  registerAndLogin();
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  EXPECT_EQ(2u, driver->connectedServerId());
}

TEST_F(EndToEnd, ReconnectionTakesTheLockedServerFirst) {
  start();
  registerAndLogin();
  // An unfinished hand on the less busy server, as the login server reports it.
  standin::Account a;
  // The whole record is read first and written back with two fields changed, so the gold and
  // password stay as registered.
  ASSERT_TRUE(servers.accounts().findByAccount("alice", a));
  a.lockedServer = 2;
  a.lockedKind = 370;
  ASSERT_TRUE(servers.accounts().update(a));
  // The client learns of the lock only from a login reply, so it has to log in again.
  ASSERT_TRUE(driver->login("alice", "pw-123"));
  EXPECT_EQ(2u, driver->user().dwLockServerID);
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  // Without the lock the same default servers lead to server 1, as the first test shows.
  EXPECT_EQ(2u, driver->connectedServerId());
}

TEST_F(EndToEnd, DroppedWhilePlayingIsSeatedAgainOnTheSameServer) {
  start();
  registerAndLogin();
  ASSERT_TRUE(driver->enterGame());
  // Leaving before the lock arrives would be an ordinary departure and not a drop in the middle of
  // a hand.
  ASSERT_TRUE(driver->pump([&] { return driver->user().dwLockServerID == 1; }, 5));
  driver->leaveGame();
  ASSERT_TRUE(driver->enterGame()) << driver->lastError();
  EXPECT_EQ(1u, driver->connectedServerId());
  EXPECT_EQ(3u, driver->tableUsers().size());
  // One seat and not two: the returning user takes the old seat back.
  EXPECT_EQ(1u, servers.game(0)->seatedCount());
}

TEST_F(EndToEnd, WrongCheckCodeShutsTheGameConnection) {
  start();
  registerAndLogin();
  servers.game(0)->faults().wrongCheckCode = true;
  EXPECT_FALSE(driver->enterGame(2));
  EXPECT_TRUE(driver->networkShut());
}

TEST_F(EndToEnd, RefusingLoginServer) {
  start();
  ASSERT_TRUE(driver->registerAccount("dave", "pw"));
  servers.login()->faults().refuseLogin = true;
  EXPECT_FALSE(driver->login("dave", "pw"));
  EXPECT_NE(std::string::npos, driver->lastError().find("维护"));
  // Clearing the fault on the running server is enough; the same driver logs in without a restart.
  servers.login()->faults().refuseLogin = false;
  EXPECT_TRUE(driver->login("dave", "pw"));
}

TEST_F(EndToEnd, DroppedGameConnectionIsNoticed) {
  start();
  registerAndLogin();
  servers.game(0)->faults().dropAfterSeat = true;
  // The result is left unchecked, because what counts is the lost socket that the pump below waits
  // for.
  driver->enterGame(2);
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  EXPECT_TRUE(driver->pump([&] { return !d->GetGameSocketState(); }, 5));
}

TEST_F(EndToEnd, ReconnectSystemMessageIsPosted) {
  start();
  registerAndLogin();
  servers.game(0)->faults().reconnectMessage = true;
  ASSERT_TRUE(driver->enterGame());
  EXPECT_TRUE(driver->pump([&] { return driver->reconnectAsked(); }, 3));
}

// A raw client: the framing of the client, none of its code.
class RawClient {
 public:
  // The socket is built from m_io, so m_io has to stay declared before it.
  explicit RawClient(uint16_t port) : m_socket(m_io) {
    m_socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  // encode returns the packet's full length, and asio::write keeps going until all of those bytes
  // are sent.
  void send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
    uint8_t out[zvstandin::kPacketBufferSize];
    size_t n = m_codec.encode(main, sub, body.data(), body.size(), out, sizeof(out));
    asio::write(m_socket, asio::buffer(out, n));
  }
  // True when the server closed the connection within a second.
  bool closedByServer() {
    m_socket.non_blocking(false);
    timeval tv{1, 0};
    setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    uint8_t buf[8192];
    asio::error_code ec;
    // Replies sent before the close are read and dropped. A server that closes with unread input
    // may cause a reset instead of an orderly end, so both results count as closed.
    for (int i = 0; i < 50; ++i) {
      m_socket.read_some(asio::buffer(buf), ec);
      if (ec == asio::error::eof || ec == asio::error::connection_reset) return true;
      if (ec) return false;
    }
    return false;
  }

 private:
  asio::io_context m_io;
  asio::ip::tcp::socket m_socket;
  zvstandin::ClientSideCodec m_codec;
};

TEST_F(EndToEnd, BadInputClosesTheConnectionAndTheServersKeepServing) {
  start();
  {
    RawClient c(servers.loginPort());
    c.send(1, 1, std::vector<uint8_t>(10, 0));  // short login
    EXPECT_TRUE(c.closedByServer());
  }
  {
    RawClient c(servers.loginPort());
    // A command number the server does not know, with an empty body.
    c.send(77, 7, {});
    EXPECT_TRUE(c.closedByServer());
  }
  {
    RawClient c(servers.game(0)->port());
    c.send(2, 401, std::vector<uint8_t>(40, 0));  // before a game login
    EXPECT_TRUE(c.closedByServer());
  }
  // A normal session after the three bad connections shows that only those connections were
  // closed.
  registerAndLogin();
  EXPECT_TRUE(driver->enterGame());
}

}  // namespace

namespace {

class Road : public zvtest::ZvTest {};

TEST_F(Road, TheDemoRoadPrintsEveryStep) {
  startClient();
  std::vector<std::string> lines;
  // Each printed line is collected instead of shown.
  ASSERT_TRUE(zvtest::runRoad(zvtest::RoadOptions(), [&](const std::string& l) { lines.push_back(l); }));
  std::string all;
  // Joined into one text so that a failing check prints the whole run and not just the missing
  // phrase.
  for (const auto& l : lines) all += l + "\n";
  EXPECT_NE(std::string::npos, all.find("configuration received")) << all;
  EXPECT_NE(std::string::npos, all.find("registered demo")) << all;
  EXPECT_NE(std::string::npos, all.find("logged in as demo")) << all;
  EXPECT_NE(std::string::npos, all.find("seated at table")) << all;
  EXPECT_NE(std::string::npos, all.find("with 2 other players")) << all;
}

}  // namespace
