/*
 * Feeds hand-built server messages and reconnect snapshots to SceneLogic and checks the scene
 * record, the views announced and the requests sent back. Bodies are written by byte offset, so a
 * wrong field position in the decoder cannot cancel itself out in the test. The fixture connects
 * one SceneLogic to a shared SceneData and to a Recorder that acts as listener and transport. The
 * own player sits at chair 1, and seats are mostly stored relative to that: chair 1 becomes view
 * 0, chair 2 view 1 and chair 0 view 2. Rejected input is expected to return 0, and accepted input
 * 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "table/SceneLogic.h"
#include "zv_net/UserItem.h"

namespace {

// A body written by offset, independent of the records the decoder uses.
struct Body {
  std::vector<uint8_t> b;
  explicit Body(size_t n) : b(n, 0) {}
  Body& u8(size_t off, uint8_t v) {
    // Checked access: an offset beyond the body throws and fails the test instead of writing
    // outside the buffer. Returning the body lets the fields of a message be chained.
    b.at(off) = v;
    return *this;
  }
  Body& u16(size_t off, uint16_t v) {
    // Low byte first, the order of the message fields: 0xFFFF gives FF FF, and chair 2 gives 02
    // 00.
    b.at(off) = v & 0xFF;
    b.at(off + 1) = v >> 8;
    return *this;
  }
  Body& u32(size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(off + i) = (v >> (8 * i)) & 0xFF;
    return *this;
  }
  Body& bytes(size_t off, std::vector<uint8_t> v) {
    for (size_t i = 0; i < v.size(); ++i) b.at(off + i) = v[i];
    return *this;
  }
  uint16_t size() const { return static_cast<uint16_t>(b.size()); }
  const uint8_t* data() const { return b.data(); }
};

// Stands in for both the view and the network. Views, sounds and requests are kept in order of
// arrival, so a test can compare whole sequences and also notice an extra call.
class Recorder : public ISceneLogicListener, public ITableTransport {
 public:
  std::vector<int> views;
  std::vector<std::string> sounds;
  struct Sent {
    uint16_t sub;
    std::vector<uint8_t> body;
  };
  std::vector<Sent> sent;
  // Cleared by a test to act out a lost game connection.
  bool up = true;
  void onLogicUpdata(int m) override { views.push_back(m); }
  void playActionSound(const char* name, int gender) override { sounds.push_back(name + std::to_string(gender)); }
  bool gameConnectionUp() override { return up; }
  bool sendGame(uint16_t sub, const void* body, uint16_t size) override {
    const uint8_t* p = static_cast<const uint8_t*>(body);
    // The bytes are copied because the pointer belongs to the caller and need not outlive this
    // call.
    sent.push_back({sub, std::vector<uint8_t>(p, p + size)});
    return true;
  }
};

class SceneLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zge::Log::setCapture(true);
    zge::Log::clearCaptured();
    initSceneData(&data);
    prepareSceneDataForView(&data);
    setOwnChair(1);
  }
  void TearDown() override {
    // The pointer is still null if creation failed in SetUp, and TearDown runs even then.
    if (logic) logic->release();
    zge::AutoreleasePool::instance().drain();
    zge::Log::setCapture(false);
  }
  void setOwnChair(uint16_t chair) {
    tagUserData u{};
    u.dwUserID = 10001;
    u.wChairID = chair;
    // The old logic is released and the pool drained before the user item is replaced, because the
    // logic was created from a pointer to that item and assigning the new one destroys it.
    if (logic) logic->release();
    zge::AutoreleasePool::instance().drain();
    me = std::make_unique<CUserItem>(u);
    logic = SceneLogic::createWith(me.get());
    ASSERT_NE(logic, nullptr);
    logic->retain();
    logic->setSceneLogicData(&data);
    logic->setListener(&rec);
    logic->setTransport(&rec);
  }
  int msg(uint16_t sub, const Body& body) { return logic->onGameLogicMessage(sub, body.data(), body.size()); }

  static SceneData data;
  std::unique_ptr<CUserItem> me;
  SceneLogic* logic = nullptr;
  Recorder rec;
};
SceneData SceneLogicTest::data;

}  // namespace

TEST_F(SceneLogicTest, EveryLengthIsExact) {
  struct Case {
    uint16_t sub;
    uint16_t size;
    const char* log;
  } cases[] = {
      {41, 6, "叫分数据出错！"}, {51, 40, "游戏开始数据出错！"}, {53, 16, "选主数据出错！"},
      {56, 1, "定主数据出错！"}, {60, 52, "出牌数据出错！"}, {61, 9, "埋底数据出错！"},
      {62, 90, "最后一手出牌数据出错！"}, {63, 31, "得分消息出错！"}, {65, 208, "游戏结束数据出错！"},
      {67, 44, "甩牌数据出错！"}, {69, 4, "托管消息数据有误"},
  };
  for (const Case& c : cases) {
    // Each message is tried one byte short and one byte long. Both must be refused without a view,
    // and so must a null body that comes with the right length.
    for (int delta : {-1, 1}) {
      zge::Log::clearCaptured();
      rec.views.clear();
      Body body(c.size + delta);
      EXPECT_EQ(msg(c.sub, body), 0) << c.sub << " " << delta;
      EXPECT_TRUE(rec.views.empty()) << c.sub;
      EXPECT_TRUE(zge::Log::contains(c.log)) << c.sub;
    }
    EXPECT_EQ(logic->onGameLogicMessage(c.sub, nullptr, c.size), 0);
  }
  // Still the values set by the preparation in SetUp, so none of the refused messages wrote to the
  // record.
  EXPECT_EQ(data.m_ByteCallScore, 110);
  EXPECT_EQ(data.m_WSelfChairID, kNoChair);
}

TEST_F(SceneLogicTest, BidTurn) {
  // Own chair 1: chair 0 is view 2.
  EXPECT_EQ(msg(41, Body(6).u16(0, 2).u16(2, 0).u8(4, 95).u8(5, 1)), 1);
  EXPECT_EQ(data.m_WBidUser, 1);
  // The next bidder is also the seat to act, so both fields must agree. In the second message
  // 0xFFFF names no seat and is stored as it is instead of being turned into a view.
  EXPECT_EQ(data.m_WNextBidUser, 2);
  EXPECT_EQ(data.m_WCurrentUser, 2);
  EXPECT_EQ(data.m_ByteCallScore, 95);
  EXPECT_EQ(data.m_bPublicLevel, 1);
  EXPECT_EQ(msg(41, Body(6).u16(0, 0).u16(2, 0xFFFF).u8(4, 90)), 1);
  EXPECT_EQ(data.m_WNextBidUser, 0xFFFF);
  EXPECT_EQ(data.m_WCurrentUser, 0xFFFF);
  EXPECT_EQ(rec.views, (std::vector<int>{4, 4}));
}

TEST_F(SceneLogicTest, DealSortsTheHand) {
  Body b(40);
  b.bytes(0, {0x05, 0x4F, 0x21, 0x3D, 0x06, 0x36, 0x4E, 0x11});
  // The hand is the first 28 bytes of the 40. Counted in, these two would make three big jokers
  // and the deal would be refused.
  b.bytes(28, {0x4F, 0x4F});  // not used
  EXPECT_EQ(msg(51, b), 1);
  std::vector<uint8_t> hand(data.m_ByteHandCard, data.m_ByteHandCard + 10);
  // Jokers come first, then the sevens 36 and 06 and the twos 21 and 11, then the side cards.
  // Empty slots go to the end.
  EXPECT_EQ(hand, (std::vector<uint8_t>{0x4F, 0x4E, 0x36, 0x06, 0x21, 0x11, 0x3D, 0x05, 0, 0}));
  EXPECT_EQ(data.m_WSelfChairID, 1);
  EXPECT_EQ(rec.views, std::vector<int>{0});
}

TEST_F(SceneLogicTest, BankerTakesTheBottomAtOnce) {
  Body deal(40);
  // 28 different cards: diamonds, clubs, then hearts, five to ace.
  for (int i = 0; i < 28; ++i) deal.u8(i, static_cast<uint8_t>((i / 10) * 0x10 + 0x04 + i % 10));
  ASSERT_EQ(msg(51, deal), 1);
  data.m_iSelfGender = 1;
  Body banker(16);
  // The bottom starts at byte 3. None of its cards makes a third copy with the deal: 1B, 0A and 26
  // become second copies, and 3D comes twice but was not dealt.
  banker.u16(0, 1).u8(2, 75).bytes(3, {0x3D, 0x3D, 0x2C, 0x1B, 0x0A, 0x4F, 0x26, 0x31}).u8(11, 1).u32(12, 7);
  ASSERT_EQ(msg(53, banker), 1);
  // The banker is kept twice: as view 0 for the own seat, and as the server's chair 1 in
  // m_WOrcBanker.
  EXPECT_EQ(data.m_WBanker, 0);
  EXPECT_EQ(data.m_WOrcBanker, 1);
  EXPECT_EQ(data.m_ByteBankerScore, 75);
  EXPECT_EQ(data.m_bFalowGiveUp, 1);
  EXPECT_EQ(data.m_WOneOut, 0);
  EXPECT_EQ(data.m_WFirstOut, 0);
  // The own seat is the banker, so the gender comes from m_iSelfGender, set above.
  EXPECT_EQ(data.m_iBankerGender, 1);
  int cards = 0;
  for (uint8_t c : data.m_ByteHandCard) cards += c != 0;
  EXPECT_EQ(cards, 36);  // before any display delay
  // The bottom is appended behind the 28 dealt cards in message order and not sorted in.
  EXPECT_EQ(data.m_ByteHandCard[28], 0x3D);
  // The same message again adds nothing.
  ASSERT_EQ(msg(53, banker), 1);
  EXPECT_EQ(data.m_ByteHandCard[35], 0x31);

  // Another seat's banker leaves the hand alone; a banker of no seat is refused.
  initSceneData(&data);
  // The record was just cleared, so the hand is dealt again. With chair 2 as banker slot 28 must
  // stay empty, and the refused chair 0xFFFF must leave the earlier banker in place.
  ASSERT_EQ(msg(51, deal), 1);
  ASSERT_EQ(msg(53, Body(banker).u16(0, 2)), 1);
  EXPECT_EQ(data.m_WBanker, 1);
  EXPECT_EQ(data.m_ByteHandCard[28], 0);
  EXPECT_EQ(msg(53, Body(banker).u16(0, 0xFFFF)), 0);
  EXPECT_EQ(data.m_WBanker, 1);
}

TEST_F(SceneLogicTest, TrumpSuit) {
  EXPECT_EQ(msg(56, Body(1).u8(0, 0x10)), 1);
  EXPECT_EQ(data.m_byteNtFlower, 0x10);
  // 0x40 is not one of the four suits. It is refused, the earlier trump stays, and no view is
  // told, which is why only 6 and 8 are listed at the end.
  EXPECT_EQ(msg(56, Body(1).u8(0, 0x40)), 0);
  EXPECT_EQ(data.m_byteNtFlower, 0x10);
  EXPECT_EQ(msg(59, Body(0)), 1);
  EXPECT_EQ(rec.views, (std::vector<int>{6, 8}));
}

TEST_F(SceneLogicTest, CardsPlayed) {
  data.m_WFirstOut = 2;
  data.m_WOneOut = 2;
  Body play(52);
  // Bytes 0 and 2 hold the player and the next seat, 4 and 6 the two lead seats, 8 the
  // end-of-trick flag, 12 the count, and 13 onward the cards. Three cards are written with a count
  // of 2, so the third must not be taken over.
  play.u16(0, 2).u16(2, 0).u16(4, 0xFFFF).u16(6, 3).u32(8, 0).u8(12, 2).bytes(13, {0x3C, 0x3C, 0x3B});
  play.u32(44, 1).u8(48, 9).u8(49, 2);
  ASSERT_EQ(msg(60, play), 1);
  EXPECT_EQ(data.m_WOutCardUser, 1);
  EXPECT_EQ(data.m_WCurrentUser, 2);
  EXPECT_EQ(data.m_WFirstOut, 2);  // 0xFFFF: unchanged
  EXPECT_EQ(data.m_WOneOut, 2);    // 3 is no seat either
  EXPECT_EQ(data.m_ByteOutCardCount, 2);
  EXPECT_EQ(data.m_OutCardData[1], 0x3C);
  EXPECT_EQ(data.m_OutCardData[2], 0);  // beyond the count
  EXPECT_EQ(data.m_BIsBaoZhu, 1);
  EXPECT_EQ(data.m_BZhuNum, 9);
  EXPECT_EQ(data.m_BZhuDuiBun, 2);
  EXPECT_EQ(data.m_iLastTurnWinner, 5);
  EXPECT_EQ(data.m_bTurnOver, 0);

  // The flag is four bytes wide and 0x100 has a zero low byte. Cutting it to one byte before
  // testing it would lose the end of the trick.
  ASSERT_EQ(msg(60, Body(play).u16(4, 0).u16(6, 1).u32(8, 0x100)), 1);
  EXPECT_EQ(data.m_WFirstOut, 2);
  EXPECT_EQ(data.m_WOneOut, 0);
  EXPECT_EQ(data.m_bTurnOver, 1);

  // A count above 28 is clamped; a player chair of no seat is refused.
  Body big(play);
  big.u8(12, 200);
  ASSERT_EQ(msg(60, big), 1);
  EXPECT_EQ(data.m_ByteOutCardCount, 28);
  EXPECT_EQ(msg(60, Body(play).u16(0, 0xFFFF)), 0);
}

TEST_F(SceneLogicTest, OwnPlayLeavesTheHand) {
  data.m_ByteHandCard[0] = 0x3C;
  data.m_ByteHandCard[1] = 0x3C;
  data.m_ByteHandCard[2] = 0x3B;
  Body play(52);
  // Chair 1 is the own seat, so the played card also leaves the hand. One 3C was played and two
  // are held: only the first matching slot is emptied, and the others keep their places.
  play.u16(0, 1).u16(2, 2).u8(12, 1).bytes(13, {0x3C});
  ASSERT_EQ(msg(60, play), 1);
  EXPECT_EQ(data.m_WOutCardUser, 0);
  EXPECT_EQ(data.m_ByteHandCard[0], 0);
  EXPECT_EQ(data.m_ByteHandCard[1], 0x3C);
  EXPECT_EQ(data.m_ByteHandCard[2], 0x3B);
}

TEST_F(SceneLogicTest, BuryRemovesOneSlotPerCopy) {
  // The bury message carries a count and eight cards but no seat, so the banker has to be set to
  // the own view 0 beforehand.
  data.m_WBanker = 0;
  const uint8_t hand[] = {0x3D, 0x3D, 0x2C, 0x1B, 0x0A, 0x4F, 0x26, 0x31, 0x05, 0x06};
  std::memcpy(data.m_ByteHandCard, hand, sizeof hand);
  ASSERT_EQ(msg(61, Body(9).u8(0, 8).bytes(1, {0x3D, 0x2C, 0x1B, 0x0A, 0x4F, 0x26, 0x31, 0x05})), 1);
  EXPECT_EQ(data.m_ByteHandCard[0], 0);
  // The hand held two spade aces and one was buried, so the second copy stays in slot 1.
  EXPECT_EQ(data.m_ByteHandCard[1], 0x3D);
  EXPECT_EQ(data.m_ByteHandCard[9], 0x06);
  for (int i = 2; i < 9; ++i) EXPECT_EQ(data.m_ByteHandCard[i], 0) << i;
  EXPECT_EQ(data.m_ByteBuriedCard[7], 0x05);
  EXPECT_EQ(rec.views, std::vector<int>{7});
  // A count above 8 is clamped to the 8 cards.
  EXPECT_EQ(msg(61, Body(9).u8(0, 200)), 1);
}

TEST_F(SceneLogicTest, LastTrickAndPoints) {
  data.m_WOneOut = 2;
  Body last(90);
  // Each seat has a block of 28 cards, starting at bytes 5, 33 and 61.
  last.u16(0, 0).u8(2, 2).bytes(5, {0x4F, 0x4F}).bytes(5 + 28, {0x3C, 0x3B}).bytes(5 + 56, {0x05, 0x09});
  ASSERT_EQ(msg(62, last), 1);
  EXPECT_EQ(data.m_WFirstOut, 2);
  EXPECT_EQ(data.m_iLastTurnWinner, 2);
  EXPECT_EQ(data.m_ByteLastTurnCount, 2);
  // The blocks keep the message's order: block 1 is found at index 1, although chair 1 is view 0.
  // The winner, by contrast, is turned into a view, chair 0 giving 2.
  EXPECT_EQ(data.m_ByteLastTurnCard[1][1], 0x3B);
  EXPECT_EQ(data.m_ByteLastTurnCard[2][0], 0x05);
  EXPECT_EQ(msg(62, Body(last).u16(0, 0xFFFF)), 0);
  ASSERT_EQ(msg(62, Body(last).u8(2, 90)), 1);
  EXPECT_EQ(data.m_ByteLastTurnCount, 28);

  // Four cards are written but the count is 3, so the fourth slot must stay empty.
  ASSERT_EQ(msg(63, Body(31).u8(0, 25).u8(1, 3).bytes(2, {0x04, 0x09, 0x0C, 0x3C}).u8(30, 2)), 1);
  EXPECT_EQ(data.m_ByteGamePoint, 25);
  EXPECT_EQ(data.m_ByteScoreCardCount, 3);
  EXPECT_EQ(data.m_ByteScoreCard[3], 0);
  EXPECT_EQ(data.m_bScoreLevel, 2);
  ASSERT_EQ(msg(63, Body(31).u8(1, 255)), 1);
  EXPECT_EQ(data.m_ByteScoreCardCount, 28);
  EXPECT_EQ(rec.views, (std::vector<int>{12, 12, 11, 11}));
}

TEST_F(SceneLogicTest, HandEnd) {
  Body end(208);
  end.u32(0, static_cast<uint32_t>(-300)).u32(4, 600).u32(8, static_cast<uint32_t>(-300));
  end.u32(16, 95).u32(20, 20).u32(24, 7).u32(28, 30).u8(32, 2).u32(36, 1);
  end.bytes(40, {1, 2, 3, 4, 5, 6, 7, 8}).u8(48, 3);
  // The seat records are 52 bytes each and start at byte 52, so chair 1's begins at 104. The three
  // together end at 208, the full length.
  end.u8(52 + 52 + 8, 4).u32(52 + 52 + 48, 1234);  // chair 1's record
  // A leftover figure: the result must replace it, not add to it.
  data.m_iSeatScore[0] = 99;
  ASSERT_EQ(msg(65, end), 1);
  // Own chair 1: view 0 is chair 1, view 1 chair 2, view 2 chair 0.
  EXPECT_EQ(data.m_iSeatScore[0], 620);
  EXPECT_EQ(data.m_iSeatScore[1], -280);
  EXPECT_EQ(data.m_iSeatScore[2], -280);
  EXPECT_EQ(data.m_iEndPoint, 95);
  EXPECT_EQ(data.m_iTableFee, 20);
  EXPECT_EQ(data.m_iEndValue, 7);
  EXPECT_EQ(data.m_iKouDiPoint, 30);
  EXPECT_EQ(data.m_iMultiple, 2);
  EXPECT_EQ(data.m_iBankerWin, 1);
  EXPECT_EQ(data.m_ByteBuriedCard[7], 8);
  EXPECT_EQ(data.m_ByteResultLevel, 3);
  EXPECT_EQ(data.m_bScoreLevel, 3);
  EXPECT_EQ(data.m_SeatEnd[0].cbSpecialCount, 4);
  int32_t amount = data.m_SeatEnd[0].lAmount;  // packed: read by value
  EXPECT_EQ(amount, 1234);
  EXPECT_EQ(rec.views, std::vector<int>{14});
}

TEST_F(SceneLogicTest, HandEndFiguresNearTheLimitsStayInRange) {
  struct Case {
    int32_t score, fee, shown;
  };
  // The fee is added without wrapping round. The largest value plus 20 stays at the largest, and
  // the smallest minus 20 at the smallest. The third row reaches the limit exactly, 2147483627 +
  // 20, and the last is a plain sum.
  const Case cases[] = {
      {INT32_MAX, 20, INT32_MAX},
      {INT32_MIN, -20, INT32_MIN},
      {INT32_MAX - 20, 20, INT32_MAX},
      {-500, 20, -480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    Body end(208);
    end.u32(4, static_cast<uint32_t>(c.score)).u32(20, static_cast<uint32_t>(c.fee));  // chair 1 is view 0
    ASSERT_EQ(msg(65, end), 1);
    EXPECT_EQ(data.m_iSeatScore[0], c.shown);
  }
}

TEST_F(SceneLogicTest, ThrowCutDown) {
  // n is the number of cards thrown and r how many stand, taken from the end of the n. Card i is
  // 0x40 - i, so n = 5 and r = 2 start at index 3, which is 0x3D. With n cut to 28 and r = 1 the
  // index is 27, giving 0x25.
  struct Case {
    uint8_t n, r;
    uint8_t wantCount;
    uint8_t wantFirst;
  } cases[] = {
      {5, 2, 2, 0x3D},   // the last two of the five
      {5, 9, 5, 0x40},   // r above n: all n stand
      {40, 1, 1, 0x25},  // n above 28 clamped to 28: the 28th card
  };
  for (const Case& c : cases) {
    // A trick just ended before: the cut-down lead opens the next one.
    data.m_bTurnOver = 1;
    Body t(44);
    t.u16(0, 2).u8(2, c.n).u8(3, 0).u8(4, c.r);
    for (int i = 0; i < 28; ++i) t.u8(5 + i, static_cast<uint8_t>(0x40 - i));
    t.u32(36, 1).u8(40, 4).u8(41, 1);
    ASSERT_EQ(msg(67, t), 1);
    EXPECT_EQ(data.m_ByteOutCardCount, c.wantCount) << int(c.n);
    EXPECT_EQ(data.m_OutCardData[0], c.wantFirst) << int(c.n);
    EXPECT_EQ(data.m_OutCardData[c.wantCount], 0);
    // Byte 3 names the seat that threw, chair 0 and so view 2, and it becomes the leader of the
    // trick. Bytes 0 and 1 name the seat to act, chair 2 and so view 1.
    EXPECT_EQ(data.m_WOutCardUser, 2);
    EXPECT_EQ(data.m_WFirstOut, 2);
    EXPECT_EQ(data.m_WOneOut, 2);
    EXPECT_EQ(data.m_WCurrentUser, 1);
    EXPECT_EQ(data.m_bTurnOver, 0);
    EXPECT_EQ(data.m_BZhuNum, 4);
  }
  // Chair 3 does not exist at a table of three, so the message is refused.
  EXPECT_EQ(msg(67, Body(44).u8(3, 3)), 0);
}

TEST_F(SceneLogicTest, TrusteeAndConcession) {
  // Only the own chair with the flag set tells the view. The other rows, even the chair that is no
  // seat, are still accepted and return 1.
  struct Case {
    uint16_t chair;
    uint8_t flag;
    bool view;
  } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0xFFFF, 1, false}};
  for (const Case& c : cases) {
    rec.views.clear();
    EXPECT_EQ(msg(69, Body(4).u16(0, c.chair).u8(2, c.flag)), 1);
    EXPECT_EQ(rec.views, c.view ? std::vector<int>{15} : std::vector<int>{});
  }
  data.m_iBankerGender = 1;
  EXPECT_EQ(msg(71, Body(0)), 1);
  // The recorder joins the sound name and the gender, so this shows that the banker's gender was
  // passed on.
  EXPECT_EQ(rec.sounds, std::vector<std::string>{"banhe1"});
}

TEST_F(SceneLogicTest, CellScore) {
  EXPECT_EQ(msg(600, Body(16).u16(0, 2).u32(8, 50)), 0);
  EXPECT_EQ(data.m_lCellScore, 0u);
  // The first field picks which figure is used: 2 takes the one at byte 8, here 50, and 1 takes
  // the one at byte 4, here 10.
  EXPECT_EQ(msg(600, Body(20).u16(0, 2).u32(4, 10).u32(8, 50)), 1);
  EXPECT_EQ(data.m_lCellScore, 50u);
  EXPECT_EQ(msg(600, Body(20).u16(0, 1).u32(4, 10).u32(8, 50)), 1);
  EXPECT_EQ(data.m_lCellScore, 10u);
  EXPECT_EQ(msg(999, Body(4)), 0);
}

TEST_F(SceneLogicTest, SnapshotsByStatus) {
  // Snapshots 10 to 13 repeat the views of the stages already passed, so the list grows with the
  // status. Statuses 9 and 15 are accepted here with 3 and 0 bytes.
  struct Case {
    uint8_t status;
    uint16_t size;
    std::vector<int> views;
  } cases[] = {
      {10, 40, {17}}, {11, 80, {17, 4}}, {12, 88, {17, 4, 5}}, {13, 88, {17, 4, 5, 6}}, {9, 3, {17}}, {15, 0, {17}},
  };
  for (const Case& c : cases) {
    rec.views.clear();
    Body b(c.size);
    if (c.status == 13) b.u8(6, 0x20);
    EXPECT_EQ(logic->onSceneMessage(c.status, b.data(), b.size()), 1) << int(c.status);
    EXPECT_EQ(rec.views, c.views) << int(c.status);
    EXPECT_EQ(data.m_iGameStatus, c.status);
    EXPECT_EQ(data.m_WSelfChairID, 1);
    EXPECT_EQ(data.m_WOrcSelfChairID, 1);
    if (c.status >= 10 && c.status <= 13) {
      rec.views.clear();
      Body shorter(c.size - 1);
      EXPECT_EQ(logic->onSceneMessage(c.status, shorter.data(), shorter.size()), 0);
      EXPECT_TRUE(rec.views.empty());
    }
  }
  Body bad(2668);
  EXPECT_EQ(logic->onSceneMessage(14, bad.data(), 2667), 0);
  EXPECT_TRUE(zge::Log::contains("断线重连，打牌时，数据出错！"));
  EXPECT_TRUE(zge::Log::contains("断线重连数据出错！"));
}

TEST_F(SceneLogicTest, SnapshotBidAndTrump) {
  Body bid(80);
  // The hand starts at byte 43 and is sorted on arrival, which moves the big joker from second
  // place to first.
  bid.u32(0, 50).u8(10, 2).u16(16, 0).u16(18, 0xFFFF).u8(20, 60).bytes(43, {0x05, 0x4F});
  ASSERT_EQ(logic->onSceneMessage(11, bid.data(), bid.size()), 1);
  EXPECT_EQ(data.m_lCellScore, 50u);
  EXPECT_EQ(data.m_bPublicLevel, 2);
  EXPECT_EQ(data.m_WBidUser, 2);
  EXPECT_EQ(data.m_WNextBidUser, kNoChair);  // no seat stays no seat
  EXPECT_EQ(data.m_ByteCallScore, 60);
  EXPECT_EQ(data.m_ByteHandCard[0], 0x4F);

  Body trump(88);
  trump.u32(0, 10).u16(4, 2).u8(6, 0x10).bytes(8, {0x05, 0x4F, 0x3D}).u8(64, 65).u8(65, 2);
  // The last of the 36 hand slots, with empty ones before it. It must end up second, behind the
  // joker, so the whole range is read and the gaps are closed.
  trump.u8(8 + 35, 0x36);
  ASSERT_EQ(logic->onSceneMessage(13, trump.data(), trump.size()), 1);
  EXPECT_EQ(data.m_WBanker, 1);
  EXPECT_EQ(data.m_WOneOut, 1);
  EXPECT_EQ(data.m_WCurrentUser, 1);
  EXPECT_EQ(data.m_byteNtFlower, 0x10);
  EXPECT_EQ(data.m_ByteHandCard[1], 0x36);
  EXPECT_EQ(data.m_ByteBankerScore, 65);
  // A value unlike the 0x10 in the body: the status 12 snapshot must leave it alone, while status
  // 13 above took the byte over.
  data.m_byteNtFlower = 0x30;
  ASSERT_EQ(logic->onSceneMessage(12, trump.data(), trump.size()), 1);
  EXPECT_EQ(data.m_byteNtFlower, 0x30);  // not named yet
  EXPECT_EQ(logic->onSceneMessage(12, Body(trump).u16(4, 7).data(), 88), 0);
}

TEST_F(SceneLogicTest, SnapshotPlay) {
  Body p(2668);
  p.u32(0, 100).u16(8, 1).u16(10, 2).u16(12, 0xFFFF).bytes(14, {1, 2, 3, 4, 5, 6, 7, 0x2C}).u8(22, 0x20);
  p.u8(52, 2).bytes(53, {0x04, 0x09});
  p.bytes(82, {0x05, 0x4F, 0x26});
  // The counts of the current trick start at byte 118 and the cards at 121, 28 for each chair.
  // They are stored by chair: index 2 is filled, although chair 2 is view 1.
  p.u8(118 + 2, 1).u8(121 + 56, 0x3D);  // chair 2 led the current trick with one card
  p.u32(208, 0x1234).u8(212, 1).u8(226, 70).u8(227, 3).u8(228, 7);
  // The history has 84 count bytes from 229, three to a trick, and then 28 card bytes for each
  // count from 313. That makes 313 + 84 * 28 = 2665 of the 2668 bytes.
  p.u8(229 + 0 * 3 + 0, 1).u8(313 + 0, 0x3A);
  p.u8(229 + 1 * 3 + 2, 99);  // clamped
  ASSERT_EQ(logic->onSceneMessage(14, p.data(), p.size()), 1);
  EXPECT_EQ(rec.views, std::vector<int>{17});
  EXPECT_EQ(data.m_lCellScore, 100u);
  EXPECT_EQ(data.m_WBanker, 0);
  EXPECT_EQ(data.m_WCurrentUser, 1);
  EXPECT_EQ(data.m_WOutCardUser, 1);
  EXPECT_EQ(data.m_WOneOut, 1);  // none given: the seat to act
  EXPECT_EQ(data.m_WFirstOut, 1);
  EXPECT_EQ(data.m_ByteBuriedCard[7], 0x2C);
  EXPECT_EQ(data.m_byteNtFlower, 0x20);
  EXPECT_EQ(data.m_ByteScoreCardCount, 2);
  EXPECT_EQ(data.m_ByteHandCard[0], 0x4F);
  EXPECT_EQ(data.m_ByteTurnCount[2], 1);
  EXPECT_EQ(data.m_ByteTurnCard[2][0], 0x3D);
  // The points field is four bytes wide, but only its low byte is kept: 0x1234 becomes 0x34.
  EXPECT_EQ(data.m_ByteGamePoint, 0x34);
  EXPECT_EQ(data.m_bScoreLevel, 1);
  EXPECT_EQ(data.m_ByteBankerScore, 70);
  EXPECT_EQ(data.m_bPublicLevel, 3);
  EXPECT_EQ(data.m_ByteOutHandCnt, 7);
  EXPECT_EQ(data.m_ByteHistoryCount[0][0], 1);
  EXPECT_EQ(data.m_ByteHistoryCard[0][0][0], 0x3A);
  EXPECT_EQ(data.m_ByteHistoryCount[1][2], 28);
  // Cards were played: a later end of hand is not a concession.
  EXPECT_EQ(data.m_iLastTurnWinner, 5);

  prepareSceneDataForView(&data);
  ASSERT_EQ(logic->onSceneMessage(14, Body(p).u8(228, 200).data(), 2668), 1);
  // The play count is limited to 84, the number of history entries.
  EXPECT_EQ(data.m_ByteOutHandCnt, 84);
  Body none(2668);
  none.u16(8, 1).u8(22, 0x20);
  // Prepared again so that the 5 from the snapshot before cannot be taken for a result of this
  // one, which holds no played cards and must leave -1.
  prepareSceneDataForView(&data);
  ASSERT_EQ(logic->onSceneMessage(14, none.data(), none.size()), 1);
  EXPECT_EQ(data.m_iLastTurnWinner, -1);
}

TEST_F(SceneLogicTest, Requests) {
  // The bid goes out as one byte, so 0x155 is sent as 0x55.
  data.m_iSelfBid = 0x155;
  data.m_byteNtFlower = 0x20;
  const uint8_t bury[8] = {0x3D, 0x3D, 0x2C, 0x1B, 0x0A, 0x4F, 0x26, 0x31};
  std::memcpy(data.m_ByteBuryCard, bury, 8);
  data.m_ByteSelfOutCount = 2;
  data.m_ByteSelfOutCard[0] = 0x3C;
  data.m_ByteSelfOutCard[1] = 0x3C;
  for (int m : {2, 3, 4, 5, 6, 12, 7, 1}) logic->onViewUpdata(m);
  // Eight view events are raised but only six requests go out; the other two send nothing.
  ASSERT_EQ(rec.sent.size(), 6u);
  EXPECT_EQ(rec.sent[0].sub, 41);
  EXPECT_EQ(rec.sent[0].body, std::vector<uint8_t>{0x55});
  EXPECT_EQ(rec.sent[1].sub, 56);
  EXPECT_EQ(rec.sent[1].body, std::vector<uint8_t>{0x20});
  EXPECT_EQ(rec.sent[2].sub, 57);
  EXPECT_TRUE(rec.sent[2].body.empty());
  EXPECT_EQ(rec.sent[3].sub, 55);
  EXPECT_EQ(rec.sent[3].body, (std::vector<uint8_t>{8, 0x3D, 0x3D, 0x2C, 0x1B, 0x0A, 0x4F, 0x26, 0x31}));
  EXPECT_EQ(rec.sent[4].sub, 60);
  // A play is 32 bytes whatever its count: own chair, count, then the cards from byte 3, with the
  // unused slots sent as zeros.
  std::vector<uint8_t> play(32, 0);
  play[0] = 1;
  play[2] = 2;
  play[3] = play[4] = 0x3C;
  EXPECT_EQ(rec.sent[4].body, play);
  EXPECT_EQ(rec.sent[5].sub, 69);
  EXPECT_EQ(rec.sent[5].body, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(SceneLogicTest, NothingSentIsNoSuccess) {
  rec.up = false;
  EXPECT_EQ(logic->sendSeverData(57), 0);
  // A failed send is announced to the view as 18 besides returning 0.
  EXPECT_EQ(rec.views, std::vector<int>{18});
  EXPECT_TRUE(rec.sent.empty());
  rec.up = true;
  EXPECT_EQ(logic->sendSeverData(57), 1);
  // A play holding an empty slot is never sent.
  data.m_ByteSelfOutCount = 2;
  data.m_ByteSelfOutCard[0] = 0x3C;
  data.m_ByteSelfOutCard[1] = 0;
  logic->onViewUpdata(6);
  // One more than the 28 cards a play can hold. The single request counted below is the earlier
  // one that succeeded.
  data.m_ByteSelfOutCount = 29;
  logic->onViewUpdata(6);
  EXPECT_EQ(rec.sent.size(), 1u);
}

TEST_F(SceneLogicTest, NeedsTheOwnUserItem) {
  EXPECT_EQ(SceneLogic::createWith(nullptr), nullptr);
  // Creating the logic also registers it for this notification, so a posted expression reaches it
  // without a direct call.
  EXPECT_TRUE(zge::NotificationCenter::getInstance()->hasObserver(logic, "MSG_UI_ANS_EXPRESSION"));
  auto* rec2 = new TableExpressionObj();
  rec2->wValue0 = 3;
  rec2->wValue4 = 9;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_EXPRESSION", rec2);
  // Gives up the test's reference from new. The request was already recorded during the post, so
  // the object is not needed for the checks below.
  rec2->release();
  ASSERT_EQ(rec.sent.size(), 1u);
  EXPECT_EQ(rec.sent[0].sub, 601);
  // Three 16-bit fields: wValue0, the own chair 1 filled in by the logic, and wValue4.
  EXPECT_EQ(rec.sent[0].body, (std::vector<uint8_t>{3, 0, 1, 0, 9, 0}));
}
