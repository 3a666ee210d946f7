// When the room asks for the game scene, and what going to the background at the table leaves
// of the room and the game connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "net/NetTestUtil.h"
#include "platform/engine/Director.h"
#include "support/Fixture.h"
#include "tools/standin/StandinWire.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/RoomHooks.h"

using standin::Body;
using Bytes = std::vector<uint8_t>;

namespace {

// Collects the ids of the table events for as long as it lives; the destructor must pass the same
// event, object and handler to take the entry off the bus again.
class TableEvents : public BaseObject {
 public:
  TableEvents() { GBEvent::instance()->regist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(TableEvents::on)); }
  ~TableEvents() override {
    GBEvent::instance()->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(TableEvents::on));
  }
  void on(const TableUserArg& a) { ids.push_back(a.dwUserID); }
  std::vector<uint32_t> ids;
};

Bytes status(uint32_t id, uint16_t table, uint16_t chair, uint8_t st) {
  Body b(12);
  b.u32(0, id).u16(4, table).u16(6, chair).u8(8, st);
  return b.bytes();
}

// Runs a bare RoomFrame without the client. The global hooks are saved and put back, so whatever
// was installed before the test is still there after it.
class Seating : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = roomHooks();
    roomHooks() = RoomHooks();
    // Counts both halves of the scene request, so one complete request adds 2 to sceneAsks.
    roomHooks().sendGame = [this](uint16_t m, uint16_t s, const void*, uint16_t) {
      if (m == 101 && (s == 1 || s == 2)) ++sceneAsks;
    };
  }
  void TearDown() override { roomHooks() = saved; }
  int msg(uint16_t main, uint16_t sub, const Bytes& body) {
    const CMD_Command cmd{main, sub};
    return room.OnEventTcpGameRead(&cmd, body.data(), static_cast<uint16_t>(body.size()));
  }
  // Chair and table go together: table 0xFFFF gives chair 0xFFFF, any other table gives chair 0.
  void me(uint8_t st, uint16_t table) {
    tagUserData d{};
    d.dwUserID = kMe;
    d.wTableID = table;
    d.wChairID = table == 0xFFFF ? 0xFFFF : 0;
    d.cbUserStatus = st;
    room.setMeUserItem(&d);
  }
  static constexpr uint32_t kMe = 10001;
  RoomHooks saved;
  RoomFrame room;
  TableEvents events;
  int sceneAsks = 0;  // 101/1 and 101/2 sent
};

// Only a user coming in from outside the table (no status or free) is asked about: a seat
// reported again after ready or play must not restart the scene exchange.
TEST_F(Seating, SittingAsksForTheSceneOnlyWhenComingFromOutsideTheTable) {
  // The old status decides, not a change of table: the user is already recorded at table 5 in each
  // case. From US_FREE the report gives two requests and one event, from US_READY neither.
  const struct {
    uint8_t from;
    bool asks;
  } cases[] = {{US_NULL, true},     {US_FREE, true},     {US_SIT, false},       {US_READY, false}, {US_LOOKON, false},
               {US_PLAY, false},    {US_OFFLINE, false}, {US_AGAIN_GAME, false}, {US_LEFT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    // The own user of the previous case has to go first, and both records are emptied so that each
    // case counts from zero.
    room.reset();
    events.ids.clear();
    sceneAsks = 0;
    me(c.from, 5);
    ASSERT_EQ(msg(2, 101, status(kMe, 5, 0, US_SIT)), 1);
    EXPECT_EQ(sceneAsks, c.asks ? 2 : 0);
    EXPECT_EQ(events.ids, c.asks ? std::vector<uint32_t>{kMe} : std::vector<uint32_t>{});
  }
}

TEST_F(Seating, AHandReportedSeatedAgainDoesNotAskTwice) {
  me(US_FREE, 0xFFFF);
  ASSERT_EQ(msg(2, 101, status(kMe, 5, 0, US_SIT)), 1);
  EXPECT_EQ(sceneAsks, 2);
  // Both US_SIT reports here follow ready or play, so the totals must stay at the one request and
  // one event of the first seat.
  for (uint8_t st : {US_READY, US_SIT, US_PLAY, US_SIT}) ASSERT_EQ(msg(2, 101, status(kMe, 5, 0, st)), 1);
  EXPECT_EQ(sceneAsks, 2);
  EXPECT_EQ(events.ids, std::vector<uint32_t>{kMe});
}

// Uses the full client fixture, because the tests go through the application's own background and
// foreground calls.
class Background : public zvtest::ZvTest {};

// Going to the background at the table: the game connection is closed, the room emptied, the
// login connection left as it is.
TEST_F(Background, AtTheTableClosesTheGameConnectionAndEmptiesTheRoom) {
  startClient();
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  RoomFrame* room = EntityMgr::instance()->getActor()->getRoomFrame();
  nettest::Pair game, login;
  // Attached streams make both sockets count as connected without a server, so the test can tell
  // which of them gets closed.
  d->loginSock().attachStream(login.stream);
  d->gameSock().attachStream(game.stream);
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  tagUserData me{};
  me.dwUserID = 10001;
  me.wTableID = 3;
  me.wChairID = 0;
  me.cbUserStatus = US_PLAY;
  room->setMeUserItem(&me);
  // A copy with another id at the same table; without it the test would not show that other users
  // are removed too.
  tagUserData other = me;
  other.dwUserID = 900001;
  room->insertItem(&other);
  ASSERT_EQ(room->userCount(), 2u);
  // Marks the client as being at the table. Going to the background is expected to set it back to
  // 0.
  EntityMgr::m_gameTableRun = 1;

  zge::Application::getInstance()->applicationDidEnterBackground();
  EXPECT_FALSE(d->gameSock().isConectServer());
  EXPECT_EQ(room->userCount(), 0u);
  EXPECT_EQ(room->getMeUserItem(), nullptr);
  EXPECT_TRUE(d->loginSock().isConectServer());
  EXPECT_EQ(EntityMgr::m_gameTableRun, 0);
  zge::Application::getInstance()->applicationWillEnterForeground();
  // The login socket is the one still open at this point, so the test closes it itself.
  d->loginSock().closeSocket();
}

// Elsewhere nothing of the room or the connections is touched.
TEST_F(Background, AwayFromTheTableKeepsTheRoom) {
  startClient();
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  RoomFrame* room = EntityMgr::instance()->getActor()->getRoomFrame();
  nettest::Pair game;
  d->gameSock().attachStream(game.stream);
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  tagUserData me{};
  me.dwUserID = 10001;
  room->setMeUserItem(&me);
  // A static flag, so it is set here rather than taken as an earlier test left it.
  EntityMgr::m_gameTableRun = 0;
  zge::Application::getInstance()->applicationDidEnterBackground();
  EXPECT_TRUE(d->gameSock().isConectServer());
  EXPECT_EQ(room->userCount(), 1u);
  zge::Application::getInstance()->applicationWillEnterForeground();
  // Nothing closed the game connection in this case, so it is still attached and has to be closed
  // here.
  d->gameSock().closeSocket();
}

}  // namespace
