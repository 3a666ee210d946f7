// Rules of the user-service answers and of the server list that hold for every message: the
// screen lock goes first, sums of server figures stay in range, the shop's product code is kept
// whole.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/UiSeams.h"
#include "platform/engine/NotificationCenter.h"
#include "support/Fixture.h"
#include "tools/standin/StandinWire.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/RoomHooks.h"

using standin::Body;
using Bytes = std::vector<uint8_t>;

namespace {

class ShopCatcher : public zge::Ref {
 public:
  ShopCatcher() {
    zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(ShopCatcher::on), "MSG_UI_LOGIN_SHOP");
  }
  ~ShopCatcher() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  void on(zge::Ref* o) { items.push_back(*static_cast<tagCZCITYResult*>(o)); }
  std::vector<tagCZCITYResult> items;
};

class UserServiceRules : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    RoomHooks& h = roomHooks();
    saved = h;
    h.ownUserId = [] { return 10001u; };
    h.ownGold = [this] { return gold; };
    h.ownCoupons = [] { return 0; };
    h.setOwnGoldAndCoupons = [this](int32_t g, int32_t) { gold = g; };
    h.reliefPerDay = [] { return 3; };
    h.reliefGold = [this] { return relief; };
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    zge::NotificationCenter::getInstance()->clearPosted();
  }
  void TearDown() override {
    roomHooks() = saved;
    uiseam::setUnlockScene(nullptr);
    ZvTest::TearDown();
  }
  int msg(uint16_t sub, const Bytes& body) {
    const CMD_Command cmd{4, sub};
    return EntityMgr::instance()->getDispatch()->onSocketMainUser(cmd, body.data(), static_cast<uint16_t>(body.size()));
  }
  size_t postedCount() { return zge::NotificationCenter::getInstance()->postedNames().size(); }

  RoomHooks saved;
  int32_t gold = 0, relief = 2000;
};

// The lock comes off before anything else, whether the answer is taken, refused or unknown.
TEST_F(UserServiceRules, EveryAnswerRemovesTheScreenLockFirst) {
  std::vector<size_t> postedAtUnlock;
  uiseam::setUnlockScene([&] { postedAtUnlock.push_back(postedCount()); });
  const struct {
    uint16_t sub;
    size_t size;
  } answers[] = {{106, 130}, {400, 136}, {410, 136}, {451, 140}, {453, 36}, {457, 136},
                 {458, 284}, {459, 260}, {467, 844}, {468, 152}, {469, 140}};
  int calls = 0;
  for (const auto& a : answers) {
    for (size_t size : {a.size, a.size - 1, a.size + 1, size_t{0}}) {
      SCOPED_TRACE(std::to_string(a.sub) + " of " + std::to_string(size));
      const size_t before = postedCount();
      msg(a.sub, Bytes(size, 0));
      ++calls;
      ASSERT_EQ(postedAtUnlock.size(), static_cast<size_t>(calls));
      EXPECT_EQ(postedAtUnlock.back(), before) << "something was posted before the lock came off";
    }
  }
  for (uint16_t sub : {uint16_t{0}, uint16_t{105}, uint16_t{470}, uint16_t{999}}) {
    msg(sub, Bytes(4, 0));
    ++calls;
    EXPECT_EQ(postedAtUnlock.size(), static_cast<size_t>(calls)) << sub;
  }
}

// A granted relief adds the relief gold; the sum stops at the ends of the range.
TEST_F(UserServiceRules, ReliefGoldSaturates) {
  const struct {
    int32_t gold, relief, expected;
  } cases[] = {
      {1000, 2000, 3000},
      {INT32_MAX - 10, 2000, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN + 5, -100, INT32_MIN},
      {-50, 20, -30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " + " + std::to_string(c.relief));
    gold = c.gold;
    relief = c.relief;
    Body granted(260);
    granted.i32(0, 1);
    ASSERT_EQ(msg(459, granted.bytes()), 1);
    EXPECT_EQ(gold, c.expected);
  }
}

// Online figures beyond the int range: the per-kind count and the sum of all servers saturate
// instead of turning negative or wrapping.
TEST_F(UserServiceRules, OnlineFiguresOfTheServerListStayInRange) {
  tagGameServer list[2];
  std::memset(list, 0, sizeof list);
  for (int i = 0; i < 2; ++i) {
    list[i].wKindID = 370;
    list[i].wServerID = static_cast<uint16_t>(i + 1);
    list[i].wServerPort = static_cast<uint16_t>(9100 + i);
    list[i].dwServerAddr = htonl(INADDR_LOOPBACK);
    list[i].dwOnLineCount = 0xF0000000u;
    list[i].dwMaxCount = 0xFFFFFFFFu;
  }
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  d->serverList().clearItem();
  d->serverList().insertItem(list, 2);
  EXPECT_EQ(g_GlobalUnits.getGameOnlineCount(370), INT32_MAX);
  EXPECT_EQ(d->getServerOnLineCount(), UINT32_MAX);
  // One server above the int range alone.
  list[0].dwOnLineCount = 0x80000001u;
  d->serverList().clearItem();
  d->serverList().insertItem(list, 1);
  EXPECT_EQ(g_GlobalUnits.getGameOnlineCount(370), INT32_MAX);
  EXPECT_EQ(d->getServerOnLineCount(), 0x80000001u);
}

// Head and tail together are 12 characters, and all 12 arrive.
TEST_F(UserServiceRules, ShopProductCodeKeepsAllTwelveCharacters) {
  ShopCatcher shop;
  const struct {
    const char* head;
    const char* tail;
    const char* code;
  } cases[] = {
      {"AB", "CDEFGHIJKL", "ABCDEFGHIJKL"},
      {"P1", "P101", "P1P101"},
      {"AB", "", "AB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Body item(844);
    item.i32(0, 1).raw(228, c.head, std::strlen(c.head)).raw(230, c.tail, std::strlen(c.tail));
    ASSERT_EQ(msg(467, item.bytes()), 1);
    ASSERT_FALSE(shop.items.empty());
    const tagCZCITYResult& got = shop.items.back();
    EXPECT_STREQ(got.szProductCode, c.code);
    EXPECT_EQ(got.szProductCode[sizeof got.szProductCode - 1], '\0');
  }
}

}  // namespace
