// The game stand-in with nobody of the player's level: the first queue request gets the match
// flag and no seat, "keep waiting" keeps it so, "match more widely" seats.
#include <gtest/gtest.h>

#include "core/EntityMgr.h"
#include "platform/engine/NotificationCenter.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"

namespace tabletips {
namespace {

class NoOpponents : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    standin::Options o;
    // Port 0 leaves the choice to the system; the port actually taken is read back through
    // loginPort() below.
    o.loginPort = 0;
    o.startWeb = false;
    o.stepped = true;
    o.table.botDelay = 0.1;
    for (standin::GameServerOptions& g : o.gameServers) g.noOpponents = true;
    ASSERT_TRUE(servers.start(o));
    driver.reset(new zvtest::Driver());
    // The RefPtr holds its own reference, so the one from new is given up here; otherwise the
    // driver would outlive reset().
    driver->release();
    // The servers advance by the same dt as the client, so the waits in the tests count in stepped
    // time for both sides.
    driver->setPace(zvtest::Driver::Pace::Stepped, [this](double dt) { servers.step(dt); });
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->registerAccount("erin", "pw-erin")) << driver->lastError();
    ASSERT_TRUE(driver->login("erin", "pw-erin")) << driver->lastError();
    // Switched on after the login, so that the counts cover what the game entry posts.
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
  }
  void TearDown() override {
    // The client leaves while the servers still run. The check is needed because a failed start in
    // SetUp leaves no driver.
    if (driver) driver->leaveGame();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  // Finds the game server the driver is connected to by its id, or null when none matches.
  standin::GameServer* server() {
    for (size_t i = 0; i < servers.gameServerCount(); ++i)
      if (servers.game(i)->options().serverId == driver->connectedServerId()) return servers.game(i);
    return nullptr;
  }
  static int posted(const std::string& name) {
    int n = 0;
    for (const std::string& p : zge::NotificationCenter::getInstance()->postedNames()) n += p == name;
    return n;
  }
  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

// Entering sends 0 as its queue answer and brings the match flag. Answer 1 leaves the player
// unseated without a second flag, and only answer 2 seats. The list keeps earlier answers, so it
// grows from {0} to {0, 1} to {0, 1, 2}.
TEST_F(NoOpponents, KeepWaitingStaysUnseatedAWiderMatchSeats) {
  EXPECT_FALSE(driver->enterGame(3)) << "nobody of the level: no seat";
  standin::GameServer* g = server();
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(std::vector<int32_t>{0}, g->queueAnswers());
  EXPECT_EQ(1, posted("MSG_UI_ANS_MATCH"));
  EXPECT_EQ(0u, g->seatedCount());

  EntityMgr::instance()->getDispatch()->sendQueuePacket(1);
  driver->pause(3);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), g->queueAnswers());
  EXPECT_EQ(0u, g->seatedCount()) << "keeps waiting";
  EXPECT_EQ(1, posted("MSG_UI_ANS_MATCH")) << "and is not asked again";

  EntityMgr::instance()->getDispatch()->sendQueuePacket(2);
  EXPECT_TRUE(driver->pump([&] { return g->seatedCount() == 1; }, 5));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), g->queueAnswers());
}

TEST_F(NoOpponents, OffTheServerSeatsAtOnce) {
  // Changes the setting on servers that are already running, so it has to happen before
  // enterGame() sends its queue request.
  for (size_t i = 0; i < servers.gameServerCount(); ++i) servers.game(i)->faults().noOpponents = false;
  EXPECT_TRUE(driver->enterGame()) << driver->lastError();
  EXPECT_EQ(0, posted("MSG_UI_ANS_MATCH"));
}

}  // namespace
}  // namespace tabletips
