/*
 * Feeds hand-built packets to a RoomFrame and checks what leaves it: packets handed to the
 * sendGame hook, events fired on the bus, and the user records it keeps. RoomTest::msg() puts a
 * main and sub command in front of a body and calls OnEventTcpGameRead, where 1 means taken and 0
 * refused; some tests call OnGameMessage directly. The hooks are global, so SetUp points them at
 * the fixture's fields and TearDown clears them again, while Listener stays registered on the bus
 * for its own lifetime. Bodies are laid out by byte offset, and the size tests pin the smallest or
 * largest body a command accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GBEvent.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "tools/standin/StandinWire.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/RoomHooks.h"

using standin::Body;
using Bytes = std::vector<uint8_t>;

namespace {

// The body is copied, so a test can still look at it after the call that sent it has returned.
struct Sent {
  uint16_t main, sub;
  Bytes body;
};

// Collects what the room fires on the bus.
class Listener : public BaseObject {
 public:
  Listener() {
    auto* bus = GBEvent::instance();
    bus->regist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(Listener::onTable));
    bus->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(Listener::onGame));
    bus->regist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(Listener::onScene));
    bus->regist(GBEVENT_FRAME_MESSAGE, this, GBEVENT_ARG_HANDLER(Listener::onFrame));
  }
  // Has to mirror the constructor entry by entry. The bus outlives the listener, so an entry left
  // behind would point at a destroyed object when a later test fires the event.
  ~Listener() override {
    auto* bus = GBEvent::instance();
    bus->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(Listener::onTable));
    bus->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(Listener::onGame));
    bus->unregist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(Listener::onScene));
    bus->unregist(GBEVENT_FRAME_MESSAGE, this, GBEVENT_ARG_HANDLER(Listener::onFrame));
  }
  void onTable(const TableUserArg& a) { tableUsers.push_back(a.dwUserID); }
  void onGame(const GameMessageArg& m) {
    gameSubs.push_back(m.wSubCmdID);
  }
  void onScene(const GameSceneArg& a) { sceneStatus.push_back(a.cbGameStatus); }
  void onFrame(const GameMessageArg& m) {
    frameSubs.push_back(m.wSubCmdID);
    // The text is taken from offset 4 up to the first NUL, so the data behind the event has to be
    // terminated.
    lastFrameText = std::string(reinterpret_cast<const char*>(m.data + 4));
  }
  std::vector<uint32_t> tableUsers;
  std::vector<uint16_t> gameSubs, frameSubs;
  std::vector<uint8_t> sceneStatus;
  std::string lastFrameText;
};

class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zge::Log::setCapture(true);
    RoomHooks& h = roomHooks();
    // Starting from a default RoomHooks drops what an earlier test may have installed; a hook not
    // set below is empty.
    h = RoomHooks();
    h.sendGame = [this](uint16_t m, uint16_t s, const void* b, uint16_t n) {
      const uint8_t* p = static_cast<const uint8_t*>(b);
      // A length of 0 gives an empty range, which is how a packet without a body is recorded.
      sent.push_back({m, s, Bytes(p, p + n)});
    };
    h.setReturnCode = [this](int c) { returnCode = c; };
    h.setLoginError = [this](const char* t) { loginError = t; };
    h.nockMeStatus = [this] { ++locks; };
    h.unNockMeStatus = [this] { ++unlocks; };
    // Reads the same field the next hook writes, so the room sees its own gold update when it asks
    // again.
    h.ownGold = [this] { return gold; };
    h.setOwnGoldAndCoupons = [this](int32_t g, int32_t c) {
      gold = g;
      coupons = c;
    };
    // Both limits belong to the higher level: 999 gives 0, 1000 gives 1, 5000 gives 2.
    h.levelOf = [](int32_t g) { return g >= 5000 ? 2 : (g >= 1000 ? 1 : 0); };
  }
  // The lambdas hold this fixture's address, so they must be gone before the fixture is destroyed.
  void TearDown() override { roomHooks() = RoomHooks(); }

  // The room takes a 16-bit length, so a body must stay within 65535 bytes. For an empty body
  // data() may be null, with size 0.
  int msg(uint16_t main, uint16_t sub, const Bytes& body) {
    CMD_Command cmd{main, sub};
    return room.OnEventTcpGameRead(&cmd, body.data(), static_cast<uint16_t>(body.size()));
  }
  // Builds the fixed 152-byte user record; extensions, if a test wants them, are appended after
  // it. Table and chair 0xFFFF stand for a user who sits nowhere.
  static Bytes user(uint32_t id, uint16_t table = 0xFFFF, uint16_t chair = 0xFFFF, uint8_t status = US_FREE,
                    int32_t g = 100) {
    Body b(152);
    b.u16(0, 3).u32(4, id).u16(32, table).u16(34, chair).u8(36, status).i32(44, g).i32(48, 7).u8(28, 2);
    return b.bytes();
  }
  // 12 bytes is the smallest status body the room takes; a test below sends 11 and gets 0.
  static Bytes status(uint32_t id, uint16_t table, uint16_t chair, uint8_t st) {
    Body b(12);
    b.u32(0, id).u16(4, table).u16(6, chair).u8(8, st);
    return b.bytes();
  }
  // Makes the user the room's own one, but free and without table or chair. A test that needs a
  // seat sends a status message afterwards.
  void seatMe(uint32_t id = 10001) {
    tagUserData me{};
    me.dwUserID = id;
    me.wTableID = 0xFFFF;
    me.wChairID = 0xFFFF;
    me.cbUserStatus = US_FREE;
    room.setMeUserItem(&me);
  }

  RoomFrame room;
  Listener listener;
  std::vector<Sent> sent;
  int returnCode = 0;
  std::string loginError;
  int locks = 0, unlocks = 0;
  int32_t gold = 900, coupons = 0;
};

TEST_F(RoomTest, UserArrivalFillsRecordFromFixedFieldsAndExtensions) {
  Body b(152);
  b.u16(0, 5).u32(4, 42).u8(28, 2).u16(32, 7).u16(34, 1).u8(36, US_SIT).u16(40, 9).i32(44, 12345).i32(48, 66);
  b.i32(56, 1).i32(60, 2).i32(64, 3).i32(68, 4).i32(72, 5).i32(76, 77);
  // Text is sent in a GB encoding, while the expectations below are UTF-8, so the room has to
  // convert it. Type 3 ends up as the account, 11 as the nickname and 306 as the location.
  b.ext(3, "acc\0").ext(11, standin::utf8ToGb("小明") + '\0').ext(306, standin::utf8ToGb("紫金岛中南海") + '\0');
  b.extEnd();
  ASSERT_EQ(1, msg(2, 100, b.bytes()));
  IUserItem* u = room.getUserItem(42);
  ASSERT_NE(nullptr, u);
  const tagUserData* d = u->getUserData();
  EXPECT_EQ(5, d->wFaceID);
  EXPECT_EQ(2, d->cbGender);
  EXPECT_EQ(7, d->wTableID);
  EXPECT_EQ(1, d->wChairID);
  EXPECT_EQ(US_SIT, d->cbUserStatus);
  EXPECT_EQ(12345, d->lGold);
  EXPECT_EQ(66, d->lCoupons);
  EXPECT_EQ(77, d->lMatchScore);
  // The five values from offset 56 on add up to 15, so a count of 10 means that not all of them
  // are included.
  EXPECT_EQ(10, u->getUserPlayCount());
  EXPECT_STREQ("acc", d->szAccount);
  EXPECT_STREQ("小明", d->szNickName);
  // The location has gone through the place name replacement; the same input and result stand in
  // the LocationNames table at the end.
  EXPECT_STREQ("湖南省 ", d->szLocation);
  // The first user becomes the own one when none was set.
  EXPECT_EQ(u, room.getMeUserItem());
}

// The ext bytes follow the fixed record; an empty account or nick means the field must stay blank.
struct ExtCase {
  const char* name;
  Bytes ext;
  const char* account;
  const char* nick;
};

TEST_F(RoomTest, ExtensionListTable) {
  // An extension starts with four bytes, size then type, both low byte first: size 40 and type 3
  // give 40, 0, 3, 0.
  auto head = [](uint16_t size, uint16_t type) {
    return Bytes{uint8_t(size), uint8_t(size >> 8), uint8_t(type), uint8_t(type >> 8)};
  };
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  Bytes abc = {'a', 'b', 'c'};
  Bytes long40(40, 'x');
  Bytes full32(32, 'y');  // no NUL: cut to 31 and terminated
  // A bad list costs fields, not the user: each case is still answered with 1. An oversized or
  // unknown entry is stepped over by its size, so the next head is still found. A head claiming 30
  // bytes with 3 left, or a head of 2 bytes instead of 4, ends the walk, and what was read before
  // it stays.
  const ExtCase cases[] = {
      {"both", cat({head(3, 3), abc, head(3, 11), abc, head(0, 0)}), "abc", "abc"},
      {"oversized account skipped", cat({head(40, 3), long40, head(3, 11), abc}), "", "abc"},
      {"field past the end stops the list", cat({head(3, 3), abc, head(30, 11), abc}), "abc", ""},
      {"unterminated full field", cat({head(32, 3), full32}), "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", ""},
      {"unknown type skipped", cat({head(3, 999), abc, head(3, 11), abc}), "", "abc"},
      {"half a head", cat({head(3, 3), abc, Bytes{1, 0}}), "abc", ""},
  };
  // Each case needs an id of its own, because a second arrival of a known user leaves the first
  // record as it was.
  uint32_t id = 100;
  for (const ExtCase& c : cases) {
    Bytes body = user(id);
    body.insert(body.end(), c.ext.begin(), c.ext.end());
    ASSERT_EQ(1, msg(2, 100, body)) << c.name;
    IUserItem* u = room.getUserItem(id);
    ASSERT_NE(nullptr, u) << c.name;
    EXPECT_STREQ(c.account, u->getUserData()->szAccount) << c.name;
    EXPECT_STREQ(c.nick, u->getUserData()->szNickName) << c.name;
    ++id;
  }
}

TEST_F(RoomTest, ShortUserRecordIsRefused) {
  Bytes body = user(5);
  // One byte less than the fixed record, so the size check has to refuse it before a user is
  // added.
  body.resize(151);
  EXPECT_EQ(0, msg(2, 100, body));
  EXPECT_EQ(0u, room.userCount());
}

// The second record for user 7 is answered with 1 yet ignored: the gold stays 100, not 999. The
// own user's record is overwritten instead, giving 555. Neither adds an entry, so the count stays
// at 2.
TEST_F(RoomTest, KnownUserKeepsItsRecordButOwnUserIsUpdatedInPlace) {
  seatMe(10001);
  ASSERT_EQ(1, msg(2, 100, user(7, 0xFFFF, 0xFFFF, US_FREE, 100)));
  ASSERT_EQ(1, msg(2, 100, user(7, 0xFFFF, 0xFFFF, US_FREE, 999)));
  EXPECT_EQ(100, room.getUserItem(7)->getUserData()->lGold);
  ASSERT_EQ(1, msg(2, 100, user(10001, 0xFFFF, 0xFFFF, US_FREE, 555)));
  EXPECT_EQ(555, room.getMeUserItem()->getUserData()->lGold);
  EXPECT_EQ(2u, room.userCount());
}

// Going from free to sitting makes the room send 101/1 with a single zero byte and then 101/2 with
// no body, in that order. Sitting is not above look-on, so the server is unlocked rather than
// locked.
TEST_F(RoomTest, OwnUserSittingFiresTableEventAndAsksForTheScene) {
  seatMe(10001);
  ASSERT_EQ(1, msg(2, 101, status(10001, 5, 0, US_SIT)));
  EXPECT_EQ(std::vector<uint32_t>{10001}, listener.tableUsers);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(101, sent[0].main);
  EXPECT_EQ(1, sent[0].sub);
  EXPECT_EQ(Bytes{0}, sent[0].body);
  EXPECT_EQ(101, sent[1].main);
  EXPECT_EQ(2, sent[1].sub);
  EXPECT_TRUE(sent[1].body.empty());
  EXPECT_EQ(0, locks);
  EXPECT_EQ(1, unlocks);

  // Another user sitting at the own table fires event 8 for that user only.
  ASSERT_EQ(1, msg(2, 100, user(20)));
  // User 20 sits down at table 5, the own user's, and is announced; user 21 goes to table 6 and is
  // not.
  ASSERT_EQ(1, msg(2, 101, status(20, 5, 1, US_SIT)));
  ASSERT_EQ(1, msg(2, 100, user(21)));
  ASSERT_EQ(1, msg(2, 101, status(21, 6, 1, US_SIT)));
  EXPECT_EQ((std::vector<uint32_t>{10001, 20}), listener.tableUsers);
  // Still the two packets from the own user's seat: other people sitting down cause no scene
  // request.
  EXPECT_EQ(2u, sent.size());
  // In map order, ascending user id.
  EXPECT_EQ((std::vector<uint32_t>{20, 10001}), room.searchUser(5));
}

// The counters are running totals, so each step shows which hook the report called. Play and
// offline lock; look-on itself is still on the unlocking side.
TEST_F(RoomTest, StatusAboveLookonLocksTheServer) {
  seatMe(10001);
  msg(2, 101, status(10001, 5, 0, US_PLAY));
  EXPECT_EQ(1, locks);
  msg(2, 101, status(10001, 5, 0, US_LOOKON));
  EXPECT_EQ(1, unlocks);
  msg(2, 101, status(10001, 5, 0, US_OFFLINE));
  EXPECT_EQ(2, locks);
  // Someone else's status never touches the lock.
  msg(2, 100, user(20));
  msg(2, 101, status(20, 5, 1, US_PLAY));
  EXPECT_EQ(2, locks);
  EXPECT_EQ(1, unlocks);
}

TEST_F(RoomTest, LeavingUsersAreRemovedIncludingTheOwnOne) {
  seatMe(10001);
  msg(2, 100, user(20));
  msg(2, 101, status(20, 0xFFFF, 0xFFFF, US_NULL));
  EXPECT_EQ(nullptr, room.getUserItem(20));
  // A later score for that id is ignored.
  Body score(52);
  // The user id is at offset 8 and the gold at 16. A well-formed score for an unknown id is
  // answered with 1 but must not create a record.
  score.u32(8, 20).i32(16, 99999);
  EXPECT_EQ(1, msg(2, 102, score.bytes()));
  EXPECT_EQ(nullptr, room.getUserItem(20));

  // Removing the own user has to clear the separate own pointer as well as the entry found by id,
  // or getMeUserItem would return a deleted record.
  msg(2, 101, status(10001, 0xFFFF, 0xFFFF, US_NULL));
  EXPECT_EQ(nullptr, room.getUserItem(10001));
  EXPECT_EQ(nullptr, room.getMeUserItem());
  // With no own item a login acceptance is refused, without touching freed memory.
  EXPECT_EQ(0, msg(1, 102, {}));
  // Status for unknown users is ignored; short ones refused.
  EXPECT_EQ(1, msg(2, 101, status(12345, 1, 1, US_SIT)));
  EXPECT_EQ(0, msg(2, 101, Bytes(11, 0)));
}

// The hook's gold goes from 900 to 6000, so levelOf gives 0 before and 2 after. Working out the
// first level after the new gold is stored would give 2 for both. The two levels are static
// members, shared between rooms.
TEST_F(RoomTest, OwnScoreChangeUpdatesGlobalGoldAndLevels) {
  seatMe(10001);
  gold = 900;
  Body score(52);
  // Offset 12 is the sort value, 16 the gold, 20 the coupons, and the results start at 28. 52
  // bytes is the minimum; 51 are refused at the end of the test.
  score.u32(8, 10001).u16(12, 4).i32(16, 6000).i32(20, 33).i32(28, 1).i32(32, 2);
  ASSERT_EQ(1, msg(2, 102, score.bytes()));
  EXPECT_EQ(6000, gold);
  EXPECT_EQ(33, coupons);
  EXPECT_EQ(0, RoomFrame::s_beforeLevel);
  EXPECT_EQ(2, RoomFrame::s_localLevel);
  const tagUserData* d = room.getMeUserItem()->getUserData();
  EXPECT_EQ(6000, d->lGold);
  EXPECT_EQ(33, d->lCoupons);
  EXPECT_EQ(4, d->wSort);
  EXPECT_EQ(1, d->lResults[0]);

  // Another user's score leaves the global gold alone.
  msg(2, 100, user(20));
  Body other(52);
  other.u32(8, 20).i32(16, 70000);
  msg(2, 102, other.bytes());
  EXPECT_EQ(6000, gold);
  EXPECT_EQ(70000, room.getUserItem(20)->getUserData()->lGold);
  EXPECT_EQ(0, msg(2, 102, Bytes(51, 0)));
}

TEST_F(RoomTest, GameLoginRefusalAndSeatRefusal) {
  seatMe(10001);
  Body refusal(4);
  // Code 6 is the case that sets the return code to 7; code 1 further down is also taken but
  // leaves it at 0.
  refusal.u32(0, 6);
  Bytes body = refusal.bytes();
  std::string text = standin::utf8ToGb("维护中");
  // The text is appended without a terminator or a length, so its end follows from the packet size
  // alone.
  body.insert(body.end(), text.begin(), text.end());
  ASSERT_EQ(1, msg(1, 101, body));
  EXPECT_EQ("维护中", loginError);
  EXPECT_EQ(7, returnCode);
  EXPECT_EQ(0u, room.userCount());

  returnCode = 0;
  Body other(4);
  other.u32(0, 1);
  ASSERT_EQ(1, msg(1, 101, other.bytes()));
  EXPECT_EQ(0, returnCode);
  EXPECT_EQ(0, msg(1, 101, Bytes{1, 0, 0}));

  // The refusal above emptied the room, so the own user is put back for the seat refusal to
  // remove.
  seatMe(10001);
  ASSERT_EQ(1, msg(2, 103, {}));
  EXPECT_EQ(7, returnCode);
  EXPECT_EQ(nullptr, room.getMeUserItem());
}

TEST_F(RoomTest, GameLoginAcceptedQueuesAndResumesASeatedGame) {
  seatMe(10001);
  ASSERT_EQ(1, msg(1, 102, {}));
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(2, sent[0].main);
  EXPECT_EQ(401, sent[0].sub);
  EXPECT_EQ(Bytes(40, 0), sent[0].body);
  // Already in a chair (a reconnection): the scene is asked for at once.
  msg(2, 100, user(10001, 3, 2, US_PLAY));
  // Cleared so that the count covers the second acceptance alone: the one packet seen the first
  // time plus the two scene requests, 3 in all.
  sent.clear();
  ASSERT_EQ(1, msg(1, 102, {}));
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(101, sent[1].main);
  EXPECT_EQ(1, sent[1].sub);
  EXPECT_EQ(2, sent[2].sub);
}

// A game end needs at least 17 bytes; 16 are refused and nothing is fired. A first byte of 7 sets
// the return code, while 3 leaves it untouched.
TEST_F(RoomTest, GameEndSizeAndReturnCode) {
  EXPECT_EQ(0, room.OnGameMessage(600, Bytes(16, 0).data(), 16));
  EXPECT_TRUE(listener.gameSubs.empty());
  Bytes end(17, 0);
  end[0] = 7;
  EXPECT_EQ(1, room.OnGameMessage(600, end.data(), 17));
  EXPECT_EQ(7, returnCode);
  EXPECT_EQ(std::vector<uint16_t>{600}, listener.gameSubs);
  end[0] = 3;
  returnCode = 0;
  EXPECT_EQ(1, room.OnGameMessage(600, end.data(), 17));
  EXPECT_EQ(0, returnCode);
}

// 60 goes out as a game event, while 300, 411 and 601 go out as frame events. The limit of 4096
// bytes is inclusive and holds on both routes: 4097 bytes give 0 and fire nothing.
TEST_F(RoomTest, GameMessagesRouteByEventAndLargeBodiesAreRefused) {
  Bytes small(10, 1);
  EXPECT_EQ(1, room.OnGameMessage(60, small.data(), 10));
  EXPECT_EQ(1, room.OnGameMessage(300, small.data(), 10));
  EXPECT_EQ(1, room.OnGameMessage(411, small.data(), 10));
  EXPECT_EQ(1, room.OnGameMessage(601, small.data(), 10));
  EXPECT_EQ(std::vector<uint16_t>{60}, listener.gameSubs);
  EXPECT_EQ((std::vector<uint16_t>{300, 411, 601}), listener.frameSubs);
  Bytes big(4097, 2);
  EXPECT_EQ(0, room.OnGameMessage(60, big.data(), 4097));
  EXPECT_EQ(0, room.OnGameMessage(300, big.data(), 4097));
  EXPECT_EQ(1u, listener.gameSubs.size());
  EXPECT_EQ(3u, listener.frameSubs.size());
  Bytes edge(4096, 3);
  EXPECT_EQ(1, room.OnGameMessage(61, edge.data(), 4096));
}

// The room replies to 407 itself with 101/2 and two 5004 packets, and no game event is fired. The
// message carries no body, so a null pointer with length 0 has to be accepted.
TEST_F(RoomTest, HandStartIsAnsweredNotForwarded) {
  EXPECT_EQ(1, room.OnGameMessage(407, nullptr, 0));
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(101, sent[0].main);
  EXPECT_EQ(2, sent[0].sub);
  EXPECT_EQ(5004, sent[1].sub);
  EXPECT_EQ(5004, sent[2].sub);
  EXPECT_TRUE(listener.gameSubs.empty());
}

TEST_F(RoomTest, SceneIsForwardedOnlyAfterANonZeroStatus) {
  EXPECT_EQ(0, msg(101, 100, Bytes{0}));
  // The status body needs two bytes. It is answered with 100/406 even when the status is 0, but a
  // scene that follows is then taken and dropped.
  ASSERT_EQ(1, msg(101, 100, Bytes{0, 0}));
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(100, sent[0].main);
  EXPECT_EQ(406, sent[0].sub);
  EXPECT_EQ(1, msg(101, 101, Bytes(20, 1)));
  EXPECT_TRUE(listener.sceneStatus.empty());
  // A status of 3 opens the way for the scene, and the event carries that 3 along.
  ASSERT_EQ(1, msg(101, 100, Bytes{3, 0}));
  EXPECT_EQ(1, msg(101, 101, Bytes(20, 1)));
  EXPECT_EQ(std::vector<uint8_t>{3}, listener.sceneStatus);
  EXPECT_EQ(0, msg(101, 101, Bytes(4097, 1)));
  EXPECT_EQ(1u, listener.sceneStatus.size());
}

TEST_F(RoomTest, FrameTextIsCheckedAndTerminated) {
  Body ok(4 + 5);
  // The length at offset 2 must equal the bytes that follow. The last byte is given up for the
  // terminator, so "hello" with length 5 arrives as "hell".
  ok.u16(2, 5).raw(4, "hello", 5);
  EXPECT_EQ(1, msg(101, 300, ok.bytes()));
  EXPECT_EQ(std::vector<uint16_t>{300}, listener.frameSubs);
  EXPECT_EQ("hell", listener.lastFrameText);
  Body wrong(4 + 5);
  // Claims 6 bytes where 5 follow, so it is refused; so is the bare 4-byte head after it.
  wrong.u16(2, 6);
  EXPECT_EQ(0, msg(101, 300, wrong.bytes()));
  EXPECT_EQ(0, msg(101, 300, Bytes(4, 0)));
  EXPECT_EQ(1u, listener.frameSubs.size());
}

TEST_F(RoomTest, RoundEndAnnouncesTheOtherUsersOfTheOwnTable) {
  Bytes body(35, 0);
  body[0] = 100;
  body[2] = 100;
  EXPECT_EQ(0, msg(101, 555, body));  // no own item
  seatMe(10001);
  msg(2, 101, status(10001, 4, 0, US_READY));
  msg(2, 100, user(20, 4, 1, US_SIT));
  msg(2, 100, user(21, 4, 2, US_SIT));
  msg(2, 100, user(22, 9, 2, US_SIT));
  // Seating people uses the same event, so the list is emptied to leave the ids the round end
  // announces: 20 and 21, but neither the own user nor 22 at table 9.
  listener.tableUsers.clear();
  EXPECT_EQ(1, msg(101, 555, body));
  EXPECT_EQ((std::vector<uint32_t>{20, 21}), listener.tableUsers);
  // One byte under the 35 of the accepted body. The next two lines do the same for 556, where 553
  // is refused and 554 taken.
  EXPECT_EQ(0, msg(101, 555, Bytes(34, 100)));
  EXPECT_EQ(0, msg(101, 556, Bytes(553, 0)));
  EXPECT_EQ(1, msg(101, 556, Bytes(554, 0)));
}

// A null name means that the flags must post nothing.
struct SystemCase {
  uint16_t flags;
  const char* posted;
};

TEST_F(RoomTest, SystemMessageFlags) {
  // The combined flags show the precedence: 0x000C holds 4 and 8 and posts the match, 0x1008 holds
  // 0x1000 and 8 and posts the reconnect. So 4 goes before 8, 8 before 0x1000, and one message
  // posts one name at most.
  const SystemCase cases[] = {
      {0x0004, "MSG_UI_ANS_MATCH"},
      {0x000C, "MSG_UI_ANS_MATCH"},
      {0x0008, "MSG_UI_ANS_RECONNECTSERVER"},
      {0x1008, "MSG_UI_ANS_RECONNECTSERVER"},
      {0x1000, "MSG_UI_ANS_RELOGIN"},
      {0x0001, nullptr},
  };
  auto* nc = zge::NotificationCenter::getInstance();
  nc->setRecordPosted(true);
  for (const SystemCase& c : cases) {
    // The centre is shared and keeps adding names, so each case starts from an empty list.
    nc->clearPosted();
    Body b(4 + 3);
    b.u16(0, c.flags).u16(2, 3).raw(4, "abc", 3);
    EXPECT_EQ(1, msg(10, 100, b.bytes()));
    if (c.posted)
      EXPECT_EQ(std::vector<std::string>{c.posted}, nc->postedNames()) << c.flags;
    else
      EXPECT_TRUE(nc->postedNames().empty());
  }
  nc->clearPosted();
  EXPECT_EQ(0, msg(10, 100, Bytes{8, 0, 0, 0}));       // below 5 bytes
  EXPECT_EQ(0, msg(10, 100, Bytes{8, 0, 9, 0, 'a'}));  // length does not match
  EXPECT_TRUE(nc->postedNames().empty());
}

// The first table information counts: after 50 tables, a second message with 10 is ignored. The
// body needs 16 bytes, with the table count at offset 2 and the chair count at 4.
TEST_F(RoomTest, TableInformationAndOnlineListSizes) {
  EXPECT_EQ(0, msg(3, 100, Bytes(15, 0)));
  Body info(16);
  info.u16(2, 50).u16(4, 3);
  EXPECT_EQ(1, msg(3, 100, info.bytes()));
  EXPECT_EQ(50u, room.tableFrame().getTableCount());
  EXPECT_EQ(3u, room.tableFrame().getChairCount());
  Body again(16);
  again.u16(2, 10).u16(4, 4);
  msg(3, 100, again.bytes());
  EXPECT_EQ(50u, room.tableFrame().getTableCount());

  EXPECT_EQ(0, msg(4, 100, Bytes{}));
  EXPECT_EQ(0, msg(4, 100, Bytes{1}));
  // A 16-bit count followed by two bytes for each entry: count 1 needs 2 + 2 = 4 bytes and passes,
  // while count 2 would need 6 and is refused.
  EXPECT_EQ(1, msg(4, 100, Bytes{1, 0, 9, 9}));
  EXPECT_EQ(0, msg(4, 100, Bytes{2, 0, 9, 9}));
}

// The limit is in bytes, not characters. These characters take 3 bytes each in UTF-8, so a limit
// of 4 keeps one.
struct PlaceCase {
  const char* in;
  size_t limit;
  const char* out;
};

TEST(LocationNames, ReplacementsTable) {
  const PlaceCase cases[] = {
      {"紫金岛中南海", 40, "湖南省 "},
      {"紫金长沙", 40, "湖南省长沙"},
      {"国宾馆", 40, "长沙市"},
      {"岛岛", 40, "  "},
      {"北京", 40, "北京"},
      // Growth past the field is cut at a character boundary: 13 x 3 bytes fit in 40.
      {"紫金紫金紫金紫金紫金", 40, "湖南省湖南省湖南省湖南省湖"},
      {"紫金", 4, "湖"},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(c.out, replaceLocationNames(c.in, c.limit)) << c.in;
}

}  // namespace
