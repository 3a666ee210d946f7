/*
 * Feeds hand-built bodies of main command 4 straight into the dispatcher and checks three effects:
 * the return value, the gold and coupons changed through the room hooks, and the notifications
 * posted. The fixture points the hooks at its own two figures and records the posted names, so no
 * socket takes part. Bodies are filled field by field at byte offsets, and posted records are read
 * through a catcher that must be registered before the message is sent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "tools/standin/StandinWire.h"
#include "zv_net/LevelTable.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/RoomHooks.h"

using standin::Body;
using Bytes = std::vector<uint8_t>;

namespace {

// Records posted on the stack are copied by the callback; `retain` keeps what a dialog keeps.
class Catcher : public zge::Ref {
 public:
  explicit Catcher(const std::vector<std::string>& names, std::function<void(zge::Ref*)> copy = nullptr,
                   bool retain = false)
      : m_copy(std::move(copy)), m_retain(retain) {
    for (const auto& n : names)
      zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(Catcher::on), n);
  }
  // Catchers live on a test's stack, so they leave the notification centre here, before a later
  // post could call a dead object.
  ~Catcher() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  void on(zge::Ref* o) {
    ++count;
    if (m_copy) m_copy(o);
    if (o && m_retain) kept.emplace_back(o);
  }
  int count = 0;
  std::vector<zge::RefPtr<zge::Ref>> kept;

 private:
  std::function<void(zge::Ref*)> m_copy;
  bool m_retain;
};

class MainUserTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    RoomHooks& h = roomHooks();
    h = RoomHooks();
    h.ownUserId = [] { return 10001u; };
    h.ownGold = [this] { return gold; };
    h.ownCoupons = [this] { return coupons; };
    h.setOwnGoldAndCoupons = [this](int32_t g, int32_t c) {
      gold = g;
      coupons = c;
    };
    h.reliefPerDay = [] { return 3; };
    h.reliefGold = [] { return 2000; };
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    zge::NotificationCenter::getInstance()->clearPosted();
  }
  void TearDown() override {
    // These hooks capture the fixture by pointer, so they are emptied before it is destroyed.
    roomHooks() = RoomHooks();
    ZvTest::TearDown();
  }
  int msg(uint16_t sub, const Bytes& body) {
    CMD_Command cmd{4, sub};
    return EntityMgr::instance()->getDispatch()->onSocketMainUser(cmd, body.data(), static_cast<uint16_t>(body.size()));
  }
  const std::vector<std::string>& posted() { return zge::NotificationCenter::getInstance()->postedNames(); }
  // GoogleTest builds a new fixture for each test, so changes made by one test never reach the
  // next.
  int32_t gold = 1000, coupons = 50;
};

struct SizeCase {
  uint16_t sub;
  size_t size;
};

TEST_F(MainUserTest, EveryFixedSizeIsCheckedExactly) {
  const SizeCase cases[] = {{106, 130}, {400, 136}, {410, 136}, {451, 140}, {453, 36}, {457, 136},
                            {458, 284}, {459, 260}, {467, 844}, {468, 152}, {469, 140}};
  for (const SizeCase& c : cases) {
    zge::NotificationCenter::getInstance()->clearPosted();
    // A zero body is a telling probe: for 400 and 451 a zero first field means success with 0
    // gold, so a wrong size that slipped through would turn 1000 into 0 and fail the gold check
    // below.
    EXPECT_EQ(0, msg(c.sub, Bytes(c.size - 1, 0))) << c.sub;
    EXPECT_EQ(0, msg(c.sub, Bytes(c.size + 1, 0))) << c.sub;
    EXPECT_TRUE(posted().empty()) << c.sub;
    EXPECT_EQ(1000, gold) << c.sub;
    EXPECT_EQ(50, coupons) << c.sub;
  }
  // An unknown sub command counts as handled whatever its length; 0 is kept for size errors.
  EXPECT_EQ(1, msg(999, Bytes(3, 0)));
}

TEST_F(MainUserTest, GiftResultSetsGoldOnlyOnSuccess) {
  Body ok(136);
  ok.i32(0, 0).i32(4, 12345).gb(8, 128, "赠送成功");
  ASSERT_EQ(1, msg(400, ok.bytes()));
  EXPECT_EQ(12345, gold);
  EXPECT_EQ(50, coupons);
  EXPECT_EQ(std::vector<std::string>{"MSG_UI_ANS_PRESENT"}, posted());
  Body no(136);
  no.i32(0, 1).i32(4, 1);
  ASSERT_EQ(1, msg(400, no.bytes()));
  EXPECT_EQ(12345, gold);
  // 4/457 carries the same record but never applies the gold.
  ASSERT_EQ(1, msg(457, ok.bytes()));
  // Gold already equals the 12345 in the record, so the call above could not show a change. Moving
  // it to 5 first makes a wrongly applied value visible.
  gold = 5;
  ASSERT_EQ(1, msg(457, ok.bytes()));
  EXPECT_EQ(5, gold);
  EXPECT_EQ("MSG_UI_ANS_CZSDKRESULT", posted().back());
}

TEST_F(MainUserTest, ExchangeAndPaymentSetGoldAndCoupons) {
  Body ex(140);
  ex.i32(0, 0).i32(4, 20000).i32(8, 7);
  ASSERT_EQ(1, msg(451, ex.bytes()));
  EXPECT_EQ(20000, gold);
  EXPECT_EQ(7, coupons);
  Body refused(140);
  refused.i32(0, 3).i32(4, 1).i32(8, 1);
  msg(451, refused.bytes());
  EXPECT_EQ(20000, gold);
  Body pay(140);
  // For 469 the first field is not treated as a result code: with 99 in it the figures are still
  // applied, and the posted record carries 0.
  pay.i32(0, 99).i32(4, 30000).i32(8, 9).gb(12, 128, "充值成功");
  tagPCLevelReusltObj rec;
  Catcher c({"MSG_UI_ANS_CHARGEFINISH"}, [&](zge::Ref* o) {
    auto* r = static_cast<tagPCLevelReusltObj*>(o);
    rec.result = r->result;
    std::memcpy(rec.text, r->text, sizeof(rec.text));
  });
  ASSERT_EQ(1, msg(469, pay.bytes()));
  EXPECT_EQ(30000, gold);
  EXPECT_EQ(9, coupons);
  EXPECT_EQ(1, c.count);
  EXPECT_EQ(0, rec.result);
  EXPECT_STREQ("充值成功", rec.text);
}

TEST_F(MainUserTest, LevelRowZeroReplacesThresholds) {
  Body row0(36);
  const int32_t t[7] = {1000, 5000, 20000, 50000, 100000, 500000, 1000000};
  for (int i = 0; i < 7; ++i) row0.i32(8 + 4 * i, t[i]);
  ASSERT_EQ(1, msg(453, row0.bytes()));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t[i], g_GlobalUnits.levelThresholds()[i]);
  // The level is the number of thresholds reached, with the boundary included: 999 gives 0, 1000
  // gives 1, and 2000000 passes all seven.
  EXPECT_EQ(0, levelByScore(g_GlobalUnits.levelThresholds(), 999));
  EXPECT_EQ(1, levelByScore(g_GlobalUnits.levelThresholds(), 1000));
  EXPECT_EQ(7, levelByScore(g_GlobalUnits.levelThresholds(), 2000000));
  Body row5(36);
  // A row other than 0 has its first base cell at offset 12, while the thresholds of row 0 start
  // at 8. Sending row 5 twice must replace it, leaving two rows (0 and 5), and an absent row reads
  // as 0.
  row5.u32(0, 5).i32(12, 77);
  msg(453, row5.bytes());
  msg(453, row5.bytes());
  EXPECT_EQ(2u, levelTable().rows.size());
  EXPECT_EQ(77, levelTable().getBaseCell(5, 0));
  EXPECT_EQ(0, levelTable().getBaseCell(6, 0));
  EXPECT_EQ(0, msg(453, Bytes(40, 0)));
  EXPECT_TRUE(posted().empty());
}

TEST_F(MainUserTest, OfferIsReferenceCountedAndZeroWhenInvalid) {
  Catcher c({"MSG_UI_ANS_CHARGECONFIG"}, nullptr, true);
  Body valid(284);
  // The two texts end at 14 + 128 + 128 = 270, so two padding bytes come before the gold at 272.
  // The code at 12 fills both its bytes and has no terminator of its own.
  valid.i32(0, 1).i32(4, 3).i32(8, 6).raw(12, "A1", 2).gb(14, 128, "礼包").gb(142, 128, "说明").i32(272, 60000);
  valid.i32(276, 6000).i32(280, 10);
  ASSERT_EQ(1, msg(458, valid.bytes()));
  Body invalid(284);
  invalid.i32(0, 0).i32(4, 3).gb(14, 128, "礼包").i32(272, 60000);
  ASSERT_EQ(1, msg(458, invalid.bytes()));
  ASSERT_EQ(2u, c.kept.size());
  auto* a = static_cast<tagGetCZinfoResultObj*>(c.kept[0].get());
  EXPECT_EQ(1, a->valid);
  EXPECT_STREQ("A1", a->code);
  EXPECT_STREQ("礼包", a->productName);
  EXPECT_EQ(60000, a->gold);
  EXPECT_EQ(10, a->coupons);
  // The receiver's reference is the only one left.
  EXPECT_EQ(1u, a->getReferenceCount());
  auto* b = static_cast<tagGetCZinfoResultObj*>(c.kept[1].get());
  EXPECT_EQ(0, b->valid);
  EXPECT_STREQ("", b->productName);
  EXPECT_EQ(0, b->gold);
}

TEST_F(MainUserTest, GrantedReliefNeverGoesBelowZero) {
  auto* s = zge::UserDefault::getInstance();
  Body grant(260);
  grant.i32(0, 1).gb(4, 128, "领取成功");
  ASSERT_EQ(1, msg(459, grant.bytes()));
  // One grant adds the hook's 2000 to 1000 and stores the claims left, 3 a day minus this one. The
  // storage keys are the user id followed by a digit: 10001 and "1" give "100011" for the count,
  // "2" the one holding a time-like double.
  EXPECT_EQ(3000, gold);
  EXPECT_EQ(2, s->getIntegerForKey("100011"));
  EXPECT_GT(s->getDoubleForKey("100012"), 0.0);
  EXPECT_EQ((std::vector<std::string>{"MSG_UI_ANS_LINGQU_INFOR", "MSG_UI_ROOM_REFRESH_SCORE"}), posted());
  // With no claims left the count must stay at 0 instead of reaching -1, yet the gold is still
  // added: 3000 + 2000 = 5000.
  s->setIntegerForKey("100011", 0);
  ASSERT_EQ(1, msg(459, grant.bytes()));
  EXPECT_EQ(0, s->getIntegerForKey("100011"));
  EXPECT_EQ(5000, gold);
}

TEST_F(MainUserTest, RefusedReliefWithUsedUpTextInEitherField) {
  auto* s = zge::UserDefault::getInstance();
  for (int field = 0; field < 2; ++field) {
    s->setIntegerForKey("100011", 2);
    Body no(260);
    // The answer has two 128-byte texts, at 4 and 132. The used-up wording in either one must drop
    // the count from 2 to 0.
    no.i32(0, 0).gb(field == 0 ? 4 : 132, 128, "今天已经领取完了");
    ASSERT_EQ(1, msg(459, no.bytes()));
    EXPECT_EQ(0, s->getIntegerForKey("100011")) << field;
  }
  s->setIntegerForKey("100011", 2);
  Body other(260);
  other.i32(0, 0).gb(4, 128, "金币高于破产线");
  zge::NotificationCenter::getInstance()->clearPosted();
  ASSERT_EQ(1, msg(459, other.bytes()));
  EXPECT_EQ(2, s->getIntegerForKey("100011"));
  EXPECT_EQ(1000, gold);
  EXPECT_EQ(std::vector<std::string>{"MSG_UI_ANS_LINGQU_INFOR"}, posted());
}

TEST_F(MainUserTest, ShopItemsPostOncePerMessageWithTheEndMarker) {
  std::vector<tagCZCITYResult> items;
  Catcher c({"MSG_UI_LOGIN_SHOP"}, [&](zge::Ref* o) { items.push_back(*static_cast<tagCZCITYResult*>(o)); });
  for (int32_t result : {1, 2, -1}) {
    Body b(844);
    b.i32(0, result).i32(4, 2).gb(8, 100, "六万金币").i32(208, 600).i32(212, 60000).raw(228, "P1", 2);
    // The tail follows directly after the two-byte head at 228, and the receiver sees them joined:
    // "P1" and "P101" become "P1P101".
    b.text(230, 10, "P101").i32(240, 1).gb(244, 300, "提示");
    ASSERT_EQ(1, msg(467, b.bytes()));
  }
  ASSERT_EQ(3u, items.size());
  EXPECT_STREQ("六万金币", items[0].szName);
  EXPECT_STREQ("P1P101", items[0].szProductCode);
  EXPECT_EQ(600, items[0].lPrice);
  EXPECT_STREQ("提示", items[0].szTips1);
  EXPECT_EQ(-1, items[2].lResultCode);
}

TEST_F(MainUserTest, LevelResultAndProfileChange) {
  std::vector<tagPCLevelReusltObj> levels;
  tagModifyIndividualResultobject profile;
  Catcher lc({"MSG_UI_ANS_LEVEL"}, [&](zge::Ref* o) {
    const auto* r = static_cast<tagPCLevelReusltObj*>(o);
    tagPCLevelReusltObj copy;
    copy.kind = r->kind;
    copy.value148 = r->value148;
    std::memcpy(copy.text, r->text, sizeof(copy.text));
    levels.push_back(copy);
  });
  Catcher pc({"MSG_UI_ANS_SET_INFOR_RESULT"}, [&](zge::Ref* o) {
    const auto* r = static_cast<tagModifyIndividualResultobject*>(o);
    profile.result = r->result;
    std::memcpy(profile.text, r->text, sizeof(profile.text));
  });
  Body lvl(152);
  lvl.i32(0, 1).i32(8, 2).gb(12, 128, "升级了").i32(148, 9);
  ASSERT_EQ(1, msg(468, lvl.bytes()));
  Body none(152);
  // A zero first field voids the rest: the kind 2 and the text sent here must arrive as 0 and an
  // empty string.
  none.i32(0, 0).i32(8, 2).gb(12, 128, "x");
  ASSERT_EQ(1, msg(468, none.bytes()));
  Body prof(130);
  prof.gb(0, 128, "资料修改成功").u16(128, 1);
  ASSERT_EQ(1, msg(106, prof.bytes()));
  ASSERT_EQ(2u, levels.size());
  EXPECT_EQ(2, levels[0].kind);
  EXPECT_EQ(9, levels[0].value148);
  EXPECT_EQ(0, levels[1].kind);
  EXPECT_STREQ("", levels[1].text);
  EXPECT_EQ(1, profile.result);
  EXPECT_STREQ("资料修改成功", profile.text);
}

}  // namespace
