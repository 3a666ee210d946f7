// A person plays whole hands on the table scene against the in-process stand-in servers, by
// touches alone: registered and logged in, into the table from the lobby's quick start, bidding,
// naming the trump, burying and playing every card with the client's own rules, to the end
// record and the result screen; then on to the next hand from the result screen.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "support/Driver.h"
#include "tablescene/LaterLayers.h"
#include "tablescene/TablePerson.h"
#include "tablescene/TableSceneFixture.h"
#include "tools/standin/StandinServers.h"

namespace tablescene {
namespace {

class WholeHandByTouch : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return named("lobby"); });
    standin::Options o;
    o.loginPort = 0;
    o.startWeb = false;
    o.stepped = true;
    o.table.botDelay = 0.3;
    ASSERT_TRUE(servers.start(o));
    driver.reset(new zvtest::Driver());
    driver->release();
    driver->setPace(zvtest::Driver::Pace::Stepped, [this](double dt) { servers.step(dt); });
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->registerAccount("erin", "pw-erin")) << driver->lastError();
    ASSERT_TRUE(driver->login("erin", "pw-erin")) << driver->lastError();
    zge::Director::getInstance()->replaceScene(named("lobby"));
    driver->frame();
  }
  void TearDown() override {
    zge::Director::getInstance()->replaceScene(named("after"));
    driver->frame();
    driver->leaveGame();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  static zge::Scene* named(const char* name) {
    zge::Scene* s = zge::Scene::create();
    s->setName(name);
    return s;
  }
  static SceneControl* table() { return dynamic_cast<SceneControl*>(zge::Director::getInstance()->getRunningScene()); }
  standin::GameServer* server() {
    for (size_t i = 0; i < servers.gameServerCount(); ++i)
      if (servers.game(i)->options().serverId == g_GlobalUnits.m_dwConnectedServerID) return servers.game(i);
    return nullptr;
  }
  // The lobby's quick start: a game server, the own room record, "GOTO_GAME".
  bool quickStart() {
    MsgDispatch* d = EntityMgr::instance()->getDispatch();
    RoomFrame* room = EntityMgr::instance()->getActor()->getRoomFrame();
    room->reset();
    d->resetGameServerList();
    if (!d->connectGameServer()) return false;
    const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
    tagUserData me{};
    me.dwUserID = u->dwUserID;
    me.wFaceID = u->wFaceID;
    me.cbGender = u->cbGender;
    me.lGold = u->lGold;
    me.wTableID = me.wChairID = 0xFFFF;
    me.cbUserStatus = US_FREE;
    std::memcpy(me.szAccount, u->szAccount, sizeof me.szAccount);
    std::memcpy(me.szNickName, u->szNickName, sizeof me.szNickName);
    room->setMeUserItem(&me);
    zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
    return true;
  }
  // Plays by touches until the result screen is asked for.
  bool playToTheResult(TablePerson& person, double seconds) {
    return driver->pump(
        [&] {
          if (SceneControl* t = table()) {
            person.look(t->getSceneView(), zge::Director::getInstance()->getAnimationInterval());
            if (t->getSceneView()->isAutoPlay()) sawAutoPlay = true;
          }
          return later.resultData != nullptr;
        },
        seconds);
  }
  void expectAgreement(const standin::GameServer::HandRecord& r) {
    const SceneData& d = SceneControl::m_SceneData;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.goldChange, d.m_iSeatScore[0] - d.m_iTableFee);
    EXPECT_EQ(r.bankerWon, d.m_iBankerWin != 0);
    EXPECT_EQ(r.points, d.m_iEndPoint);
    EXPECT_EQ(r.contract, d.m_ByteBankerScore);
    EXPECT_EQ(viewChairOf(r.banker, d.m_WSelfChairID), d.m_WBanker);
  }
  int logCount(const std::string& needle) const {
    int n = 0;
    for (const std::string& line : zge::Log::captured())
      if (line.find(needle) != std::string::npos) ++n;
    return n;
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  LaterLayers later;
  bool sawAutoPlay = false;  // the server had to play for the person
};

TEST_F(WholeHandByTouch, APersonPlaysAHandToTheResultScreen) {
  ASSERT_TRUE(quickStart());
  ASSERT_TRUE(driver->pump([] { return table() != nullptr; }, 2));
  // Seated with the two bots beside.
  ASSERT_TRUE(driver->pump(
      [] {
        SceneView* v = table()->getSceneView();
        return v->seatPanel(1)->isVisible() && v->seatPanel(2)->isVisible();
      },
      5));
  TablePerson person(TablePerson::Goal::BidZero);
  ASSERT_TRUE(playToTheResult(person, 180)) << person.notes.size() << " moves";
  ASSERT_NE(nullptr, server());
  standin::GameServer::HandRecord r;
  ASSERT_TRUE(server()->handRecord(g_GlobalUnits.getGolbalUserData()->dwUserID, &r));
  expectAgreement(r);
  EXPECT_EQ(0, SceneControl::m_SceneData.m_WBanker);  // the bid of 0 won the banker's seat
  EXPECT_GT(person.plays(), 0);
  EXPECT_FALSE(sawAutoPlay);
  EXPECT_EQ(0u, server()->tableRefusals());
  EXPECT_EQ(0, logCount("数据出错"));
  EXPECT_EQ(&SceneControl::m_SceneData, later.resultData);
  // Every card of the hand was played: nothing is left in it.
  for (uint8_t c : SceneControl::m_SceneData.m_ByteHandCard) EXPECT_EQ(0, c);
  driver->frame();
  EXPECT_EQ(nullptr, table());
  EXPECT_NE(nullptr, zge::findByName("result"));
}

TEST_F(WholeHandByTouch, FromTheResultScreenTheNextHandIsPlayedToo) {
  ASSERT_TRUE(quickStart());
  TablePerson first(TablePerson::Goal::OpenThenPass);
  ASSERT_TRUE(playToTheResult(first, 180));
  driver->frame();
  ASSERT_EQ(SceneControl::ResultEntry::Entered, SceneControl::enterFromResult());
  later.resultData = nullptr;
  ASSERT_TRUE(driver->pump([] { return table() != nullptr; }, 2));
  TablePerson second(TablePerson::Goal::BidZero);
  ASSERT_TRUE(playToTheResult(second, 180)) << second.notes.size() << " moves";
  EXPECT_FALSE(sawAutoPlay);
  EXPECT_GT(first.plays() + second.plays(), 0);
  EXPECT_EQ(2u, server()->handsFinished());
  EXPECT_EQ(0u, server()->tableRefusals());
  standin::GameServer::HandRecord r;
  ASSERT_TRUE(server()->handRecord(g_GlobalUnits.getGolbalUserData()->dwUserID, &r));
  expectAgreement(r);
}

}  // namespace
}  // namespace tablescene
