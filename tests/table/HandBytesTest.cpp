// Hands that no deck can deal (a byte that is no card, a third copy of one) are refused where they
// come in, so the card rules never size their work by a hand beyond the two packs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "table/CardRules.h"
#include "table/SceneLogic.h"
#include "zv_net/UserItem.h"

using namespace cardrules;

namespace {

using Cards = std::vector<uint8_t>;

// One object serves as both listener and transport. It reports the connection as up, accepts each
// request and drops it, and keeps only the view numbers, so an empty views list after a message
// means the logic announced nothing.
class Sink : public ISceneLogicListener, public ITableTransport {
 public:
  std::vector<int> views;
  void onLogicUpdata(int m) override { views.push_back(m); }
  bool gameConnectionUp() override { return true; }
  bool sendGame(uint16_t, const void*, uint16_t) override { return true; }
};

// 26 different cards without the spade ace: diamonds, clubs, hearts from the five up.
Cards otherCards(size_t n) {
  Cards c;
  // Each suit gives the ten ranks 4 to 13, so three suits give at most 30 cards and a larger n
  // comes back short. With n = 25 the result is ten diamonds, ten clubs and the first five hearts,
  // none of them twice.
  for (uint8_t suit = 0x00; suit <= 0x20 && c.size() < n; suit += 0x10)
    for (uint8_t rank = 4; rank <= 13 && c.size() < n; ++rank) c.push_back(static_cast<uint8_t>(suit | rank));
  return c;
}

// Builds a zero-filled message body with the cards copied in at an offset. The copy is not bounds
// checked, so off plus the number of cards must not exceed size.
Cards withCards(size_t size, size_t off, const Cards& cards) {
  Cards b(size, 0);
  std::memcpy(b.data() + off, cards.data(), cards.size());
  return b;
}

class HandBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    zge::Log::setCapture(true);
    zge::Log::clearCaptured();
    initSceneData(&data);
    prepareSceneDataForView(&data);
    tagUserData u{};
    u.dwUserID = 10001;
    u.wChairID = 0;
    me = std::make_unique<CUserItem>(u);
    logic = SceneLogic::createWith(me.get());
    ASSERT_NE(logic, nullptr);
    // The fixture takes its own reference here. TearDown gives it back before it drains the
    // autorelease pool.
    logic->retain();
    logic->setSceneLogicData(&data);
    logic->setListener(&sink);
    logic->setTransport(&sink);
  }
  void TearDown() override {
    logic->release();
    zge::AutoreleasePool::instance().drain();
    zge::Log::setCapture(false);
  }
  int msg(uint16_t sub, const Cards& body) {
    return logic->onGameLogicMessage(sub, body.data(), static_cast<uint16_t>(body.size()));
  }
  int scene(uint8_t status, const Cards& body) {
    return logic->onSceneMessage(status, body.data(), static_cast<uint16_t>(body.size()));
  }
  Cards hand() const { return Cards(data.m_ByteHandCard, data.m_ByteHandCard + 36); }
  static Cards deal(const Cards& cards) { return withCards(40, 0, cards); }
  // Lays out the 16-byte banker message: chair in byte 0, score 95 in byte 2, the eight bottom
  // cards in bytes 3 to 10. Only the low byte of the chair is written, so chairs must stay below
  // 256.
  static Cards banker(uint16_t chair, const Cards& bottom) {
    Cards b = withCards(16, 3, bottom);
    b[0] = static_cast<uint8_t>(chair);
    b[2] = 95;
    return b;
  }

  // Static, so the record outlives each test. SetUp has to initialise it again, or a hand dealt in
  // one test would show up in the next.
  static SceneData data;
  std::unique_ptr<CUserItem> me;
  SceneLogic* logic = nullptr;
  Sink sink;
};
SceneData HandBytes::data;

}  // namespace

TEST(HandBytesRule, Table) {
  struct Case {
    Cards cards;
    bool ok;
    uint8_t bad;
  } cases[] = {
      {{}, true, 0},
      {{0x3D, 0x3D, 0x4F, 0x4F, 0x01, 0x01}, true, 0},
      {{0x00, 0x00, 0x00, 0x3D}, true, 0},  // empty slots
      {{0x3D, 0x2C, 0x3D, 0x3D}, false, 0x3D},
      {{0x4E, 0x4E, 0x4E}, false, 0x4E},
      {{0x3D, 0x02}, false, 0x02},  // a three: not in the deck
      {{0x13}, false, 0x13},        // a four
      {{0x0E}, false, 0x0E},
      {{0x50}, false, 0x50},
      {{0x4D}, false, 0x4D},
  };
  for (const Case& c : cases) {
    uint8_t bad = 0;
    EXPECT_EQ(checkHandBytes(c.cards.data(), c.cards.size(), &bad), c.ok) << c.cards.size();
    // The reported byte matters only on refusal. For 3D 2C 3D 3D it is 3D, the value that turned
    // up a third time.
    if (!c.ok) EXPECT_EQ(bad, c.bad);
  }
}

TEST_F(HandBytes, DealOfOneByteIsRefused) {
  const Cards cases[] = {
      Cards(28, 0x3D),                                  // the crash: 28 spade aces
      [] { Cards c = otherCards(25); c.insert(c.end(), {0x3D, 0x3D, 0x3D}); return c; }(),
      [] { Cards c = otherCards(27); c.push_back(0x12); return c; }(),  // a three of clubs
      [] { Cards c = otherCards(27); c.push_back(0x7F); return c; }(),
  };
  // A refusal has to be complete: no view is told, the hand stays empty and the own chair stays
  // unset, with the log line as the one trace.
  for (const Cards& cards : cases) {
    zge::Log::clearCaptured();
    EXPECT_EQ(msg(SUB_DEAL, deal(cards)), 0);
    EXPECT_TRUE(sink.views.empty());
    EXPECT_EQ(hand(), Cards(36, 0));
    EXPECT_EQ(data.m_WSelfChairID, kNoChair);
    EXPECT_TRUE(zge::Log::contains("游戏开始数据出错！"));
  }
  // The same two spade aces with 26 other cards make a legal 28, which shows that the third copy
  // caused the refusals and not the pair.
  Cards fine = otherCards(26);
  fine.insert(fine.end(), {0x3D, 0x3D});
  EXPECT_EQ(msg(SUB_DEAL, deal(fine)), 1);
  EXPECT_EQ(sink.views, std::vector<int>{LV_DEAL});
}

TEST_F(HandBytes, BottomThatMakesAThirdCopyIsRefused) {
  Cards dealt = otherCards(26);
  dealt.insert(dealt.end(), {0x3D, 0x3D});
  ASSERT_EQ(msg(SUB_DEAL, deal(dealt)), 1);
  const Cards before = hand();
  // The first bottom holds a single spade ace, which is a third copy only when counted with the
  // two in the own hand. It is refused for chair 1 as well, so the own hand counts even when the
  // bottom goes to another seat.
  for (uint16_t chair : {0, 1}) {  // the own seat takes it into the hand, another seat does not
    for (const Cards& bottom : {Cards{0x3D, 0x3C, 0x3B, 0x3A, 0x39, 0x38, 0x37, 0x35},
                                Cards{0x3C, 0x3C, 0x3C, 0x3A, 0x39, 0x38, 0x37, 0x35},
                                Cards{0x3C, 0x50, 0x3B, 0x3A, 0x39, 0x38, 0x37, 0x35}}) {
      zge::Log::clearCaptured();
      sink.views.clear();
      // A marker that is no seat: if it is still 7 afterwards, the refused message did not touch
      // the banker.
      data.m_WBanker = 7;
      EXPECT_EQ(msg(SUB_BANKER, banker(chair, bottom)), 0) << chair;
      EXPECT_TRUE(sink.views.empty());
      EXPECT_EQ(data.m_WBanker, 7);
      EXPECT_EQ(hand(), before);
      EXPECT_TRUE(zge::Log::contains("选主数据出错！"));
    }
  }
  // A bottom that fits joins the banker's hand; sent again it is checked alone.
  const Cards bottom = {0x3C, 0x3C, 0x3B, 0x3A, 0x39, 0x38, 0x37, 0x35};
  // The 28 dealt cards plus 8 fill all 36 slots, the bottom starting at slot 28. On the repeat the
  // hand already holds both 3C, so adding the bottom to it again would count four and wrongly
  // refuse the message.
  ASSERT_EQ(msg(SUB_BANKER, banker(0, bottom)), 1);
  EXPECT_EQ(data.m_ByteHandCard[28], 0x3C);
  EXPECT_EQ(msg(SUB_BANKER, banker(0, bottom)), 1);
}

TEST_F(HandBytes, SnapshotHandsAreChecked) {
  // handAt is the offset of the hand within that status's snapshot. A trumpAt of 0 means that no
  // trump byte is written.
  struct Case {
    uint8_t status;
    size_t size, handAt, trumpAt;
    const char* log;
  } cases[] = {
      {GS_DEAL, 40, 6, 0, "断线重连数据出错！"},
      {GS_BID, 80, 43, 0, "断线重连数据出错！"},
      {GS_BANKER, 88, 8, 0, "断线重连数据出错！"},
      {GS_TRUMP, 88, 8, 6, "断线重连数据出错！"},
      {GS_PLAY, 2668, 82, 22, "断线重连，打牌时，数据出错！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.status));
    Cards three = {0x4F, 0x2C, 0x2C, 0x05, 0x2C};
    Cards body = withCards(c.size, c.handAt, three);
    if (c.trumpAt) body[c.trumpAt] = 0x20;
    // The filler makes a partial write visible: after a refusal all 36 slots must still read 0x11.
    std::memset(data.m_ByteHandCard, 0x11, sizeof data.m_ByteHandCard);
    zge::Log::clearCaptured();
    sink.views.clear();
    EXPECT_EQ(scene(c.status, body), 0);
    EXPECT_TRUE(sink.views.empty());
    EXPECT_EQ(hand(), Cards(36, 0x11));
    EXPECT_TRUE(zge::Log::contains(c.log));
    // Two copies are a real hand.
    body[c.handAt + 4] = 0x05;
    EXPECT_EQ(scene(c.status, body), 1);
    EXPECT_EQ(data.m_ByteHandCard[0], 0x4F);
  }
}

// The card rules stay inside their arrays whatever hand they are given: each slot joins one pair.
TEST(PreselectionBound, HandOfOneByteStaysInsideThePairs) {
  const Cards hand(kHandSlots, 0x3D);
  const Cards leads[] = {{0x3C}, {0x3C, 0x3C}, {0x3B, 0x3B, 0x3A, 0x3A}, Cards(28, 0x3C)};
  for (const Cards& lead : leads) {
    SCOPED_TRACE(lead.size());
    Preselection pre;
    preselectFollow(hand.data(), hand.size(), lead.size(), lead.data(), 0x20, &pre);
    // Thirty-six equal slots give 36 / 2 = 18 pairs. Pairing each slot with every equal one would
    // give far more and run past the pair array.
    EXPECT_EQ(pre.pairsHeld, 18);
    uint8_t out[kMaxPlay];
    size_t n = chooseFollow(hand.data(), hand.size(), lead.size(), lead.data(), 0x20, out);
    // The answer is as long as the lead, here 1, 2, 4 and 28 cards, even though the hand holds
    // nothing but copies of one card.
    EXPECT_EQ(n, lead.size());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], 0x3D);
  }
}
