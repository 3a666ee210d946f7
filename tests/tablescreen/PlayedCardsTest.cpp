// Played cards: the server's report of the own play, tricks and the point pile, the previous
// trick after a reconnection, and the end of the hand.
#include "tablescreen/CardTable.h"

namespace cardtest {
namespace {

const Cards kHand = {0x3A, 0x3A, 0x39, 0x3D, 0x35, 0x34, 0x1C, 0x1B, 0x0D, 0x4F, 0x26, 0x21};

class PlayedTest : public CardTableTest {
 protected:
  // The player (chair 0) to act; the banker is `banker`; `turn` is the current trick by chair.
  void restore(uint16_t banker, uint16_t oneOut, const Cards turn[3] = nullptr) {
    PlaySnapshot s;
    s.banker = banker;
    s.current = 0;
    s.oneOut = oneOut;
    s.hand = kHand;
    s.plays = 3;
    if (turn)
      for (int c = 0; c < 3; ++c) {
        s.turn[c] = turn[c];
        s.plays = static_cast<uint8_t>(s.plays + (turn[c].empty() ? 0 : 1));
      }
    ASSERT_EQ(snapshot(GS_PLAY, s.body()), 1);
    advance(0.5);
  }
  void press(const Cards& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      PokerCard* c = shownCard(bytes[i], static_cast<int>(std::count(bytes.begin(), bytes.begin() + i, bytes[i])));
      if (!raised(c)) tapCard(c);
    }
    ASSERT_EQ(cards->selectedCount(), static_cast<int>(bytes.size()));
    tapNode(cards->outCardButton());
    ASSERT_EQ(hub.sentOf(SUB_PLAY).size(), 1u);
  }
  Cards ownRow() const {
    Cards v;
    for (int i = 0; i < PlayerPokerManager::kPlayedPerSeat; ++i)
      if (cards->outCard(0, i)->isVisible()) v.push_back(static_cast<uint8_t>(cards->outCard(0, i)->getPokerByte()));
    return v;
  }
};

struct Echo {
  const char* name;
  Cards pressed;
  Cards reported;
};
void PrintTo(const Echo& e, std::ostream* os) { *os << e.name; }

class DifferingEcho : public PlayedTest, public ::testing::WithParamInterface<Echo> {};

TEST_P(DifferingEcho, IsCorrectedInPlace) {
  const Echo& e = GetParam();
  restore(1, 0);
  press(e.pressed);
  ASSERT_EQ(sorted(ownRow()), sorted(e.pressed));
  float rowY = 0.55f * 640;
  ASSERT_EQ(msg(SUB_PLAY, playBody({0, 1, 0, 0xFFFF, false, e.reported})), 1);
  advance(0.5);
  EXPECT_EQ(ownRow(), e.reported);
  for (size_t i = 0; i < e.reported.size(); ++i) {
    PokerCard* c = cards->outCard(0, static_cast<int>(i));
    EXPECT_EQ(c->getTag(), e.reported[i]);
    EXPECT_NEAR(c->getPositionY(), rowY, 0.01);
    char frame[24];
    std::snprintf(frame, sizeof frame, "poker_%d.png", e.reported[i]);
    EXPECT_EQ(c->getFrameName(), frame);
  }
  // The hand is what the server says is left, and open again.
  Cards left = kHand;
  for (uint8_t b : e.reported) left.erase(std::find(left.begin(), left.end(), b));
  EXPECT_EQ(sorted(shownBytes()), sorted(left));
  EXPECT_EQ(sorted(handArray()), sorted(left));
  EXPECT_FALSE(cards->isTouchLocked());
  EXPECT_TRUE(raisedBytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Reports, DifferingEcho,
                         ::testing::Values(Echo{"OtherCard", {0x35}, {0x34}}, Echo{"Same", {0x1C}, {0x1C}},
                                           Echo{"CutDown", {0x3A, 0x3A}, {0x3A}},
                                           Echo{"OtherPair", {0x3A, 0x3A}, {0x3D, 0x39}}),
                         [](const ::testing::TestParamInfo<Echo>& i) { return std::string(i.param.name); });

TEST_F(PlayedTest, APlayTheServerMadeForThePlayerLeavesTheHand) {
  restore(1, 0);
  ASSERT_EQ(msg(SUB_PLAY, playBody({0, 1, 0, 0xFFFF, false, {0x0D}})), 1);
  advance(0.5);
  EXPECT_EQ(ownRow(), Cards{0x0D});
  Cards shown = shownBytes();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0x0D), 0);
  EXPECT_EQ(shownHand().size(), kHand.size() - 1);
}

struct Trick {
  const char* name;
  uint16_t winner;
  int pointCards;
};
void PrintTo(const Trick& t, std::ostream* os) { *os << t.name; }

class TrickOver : public PlayedTest, public ::testing::WithParamInterface<Trick> {};

TEST_P(TrickOver, MovesThePointCardsOfACatchersTrickToThePile) {
  const Trick& t = GetParam();
  // The right seat led a five, the left (the banker) put a ten; the player follows with the ace.
  Cards turn[3] = {{}, {0x39}, {0x34}};
  restore(1, 2, turn);
  ASSERT_TRUE(cards->outCard(1, 0)->isVisible());
  ASSERT_TRUE(cards->outCard(2, 0)->isVisible());
  press({0x3D});
  ASSERT_EQ(msg(SUB_PLAY, playBody({0, t.winner, 2, t.winner, true, {0x3D}})), 1);
  advance(0.5);
  EXPECT_EQ(cards->scorePokersCount(), t.pointCards);
  advance(1.5);
  // The trick is cleared after a second; the next to act is the winner.
  for (int seat = 0; seat < 3; ++seat) EXPECT_FALSE(cards->outCard(seat, 0)->isVisible()) << seat;
  EXPECT_EQ(cards->outCardButton()->isVisible(), t.winner == 0);
  Cards pile;
  for (int i = 0; i < t.pointCards; ++i) {
    PokerCard* c = cards->scoreCard(i);
    EXPECT_TRUE(c->isVisible());
    EXPECT_NEAR(c->getPositionX(), 0.5f * 1136, 0.01);
    EXPECT_NEAR(c->getPositionY(), 0.8f * 640, 0.01);
    pile.push_back(static_cast<uint8_t>(c->getPokerByte()));
  }
  EXPECT_EQ(sorted(pile), t.pointCards ? (Cards{0x34, 0x39}) : Cards{});
  EXPECT_EQ(std::count(hub.sounds.begin(), hub.sounds.end(), "sound_pkshangfen"), t.pointCards ? 1 : 0);
  EXPECT_TRUE(cards->historyArrow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Winners, TrickOver,
                         ::testing::Values(Trick{"PlayerWins", 0, 2}, Trick{"BankerWins", 1, 0}),
                         [](const ::testing::TestParamInfo<Trick>& i) { return std::string(i.param.name); });

TEST_F(PlayedTest, TheCaughtPointsCanBeViewed) {
  Cards turn[3] = {{}, {0x39}, {0x34}};
  restore(1, 2, turn);
  press({0x3D});
  ASSERT_EQ(msg(SUB_PLAY, playBody({0, 0, 2, 0, true, {0x3D}})), 1);
  advance(1.5);
  // Not while the cards fly to the pile.
  tapNode(cards->scoreCard(0));
  EXPECT_NEAR(cards->scoreCard(1)->getPositionY(), 0.8f * 640, 0.01);
  advance(1.5);
  tapNode(cards->scoreCard(0));
  advance(0.3);
  EXPECT_NEAR(cards->scoreCard(0)->getPositionY(), 0.83f * 640, 0.01);
  EXPECT_NEAR(cards->scoreCard(1)->getPositionY(), 0.83f * 640, 0.01);
  EXPECT_LT(cards->scoreCard(0)->getPositionX(), cards->scoreCard(1)->getPositionX());
  advance(3);
  EXPECT_NEAR(cards->scoreCard(0)->getPositionX(), 0.5f * 1136, 0.01);
}

// A reconnection with m plays made: the finished tricks come from the snapshot's history, the
// trick on the table from its current trick.
struct History {
  uint8_t plays;
  int tricks;
};
void PrintTo(const History& h, std::ostream* os) { *os << static_cast<int>(h.plays) << " plays"; }

class Reconnected : public CardTableTest, public ::testing::WithParamInterface<History> {};

TEST_P(Reconnected, TheHistoryHoldsTheFinishedTricks) {
  const History& h = GetParam();
  PlaySnapshot s;
  s.banker = 1;
  s.hand = kHand;
  s.plays = h.plays;
  // Trick t of chair c: one card, a different one for each.
  auto card = [](int t, int c) { return static_cast<uint8_t>(0x04 + t + 0x10 * c); };
  int finished = h.plays / 3;
  for (int c = 0; c < 3; ++c)
    for (int t = 0; t < finished; ++t) s.history[c].push_back({card(t, c)});
  if (h.plays % 3 == 0) {
    // The trick just finished is still the current one.
    for (int c = 0; c < 3; ++c) s.turn[c] = {card(finished - 1, c)};
    s.current = 0;
    s.oneOut = 0;
  } else {
    s.turn[0] = {0x0C};
    s.current = 1;
    s.oneOut = 0;
  }
  ASSERT_EQ(snapshot(GS_PLAY, s.body()), 1);
  advance(0.5);
  EXPECT_EQ(cards->historyTrickCount(), h.tricks);
  ASSERT_TRUE(cards->historyArrow()->isVisible());
  // The arrow shows the newest finished trick: view chair 0 own (chair 0), 1 left (chair 1), 2
  // right (chair 2).
  tapNode(cards->historyArrow());
  ASSERT_TRUE(cards->historyLayer()->isVisible());
  for (int seat = 0; seat < 3; ++seat) {
    EXPECT_TRUE(cards->historyCard(seat, 0)->isVisible()) << seat;
    EXPECT_EQ(cards->historyCard(seat, 0)->getPokerByte(), card(h.tricks - 1, seat)) << seat;
    EXPECT_FALSE(cards->historyCard(seat, 1)->isVisible()) << seat;
  }
  // Closed by a touch above the bottom bar, and the next look is the newest trick again.
  zge::tapAt(zge::Vec2(568, 400));
  advance(0.2);
  EXPECT_FALSE(cards->historyLayer()->isVisible());
  tapNode(cards->historyArrow());
  EXPECT_EQ(cards->historyCard(0, 0)->getPokerByte(), card(h.tricks - 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Plays, Reconnected, ::testing::Values(History{9, 3}, History{10, 3}, History{12, 4}),
                         [](const ::testing::TestParamInfo<History>& i) {
                           return std::to_string(i.param.plays) + "Plays";
                         });

TEST_F(PlayedTest, ReconnectionRestoresPileHeaderAndTouch) {
  PlaySnapshot s;
  s.banker = 1;
  s.hand = kHand;
  s.pointCards = {0x34, 0x39, 0x1C};
  s.points = 25;
  s.plays = 1;
  s.turn[1] = {0x3C};
  s.oneOut = 1;
  ASSERT_EQ(snapshot(GS_PLAY, s.body()), 1);
  advance(0.6);
  EXPECT_EQ(cards->scorePokersCount(), 3);
  EXPECT_EQ(cards->pointsLabel()->getString(), "25");
  EXPECT_EQ(cards->bankerScoreLabel()->getString(), "80");
  EXPECT_TRUE(cards->bankerScoreLabel()->isVisible());
  EXPECT_EQ(cards->historyTrickCount(), 0);
  EXPECT_FALSE(cards->historyArrow()->isVisible());
  EXPECT_TRUE(cards->outCard(1, 0)->isVisible());
  EXPECT_EQ(sorted(shownBytes()), sorted(kHand));
  EXPECT_TRUE(cards->isTouchRegistered());
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(cards->bottomCard(i)->isVisible());
}

TEST_F(PlayedTest, TheHandEndShowsTheBottomAndTakesTheTouchAway) {
  restore(1, 0);
  Body end(208);
  Cards buried = {0x34, 0x39, 0x0C, 0x05, 0x06, 0x07, 0x08, 0x0A};
  end.u32(16, 95).u32(28, 20).bytes(40, buried);
  ASSERT_EQ(msg(SUB_HAND_END, end), 1);
  EXPECT_FALSE(cards->isTouchRegistered());
  EXPECT_EQ(cards->phase(), PokerPhase::Ended);
  advance(1.0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(cards->bottomCard(i)->isVisible());
    EXPECT_EQ(cards->bottomCard(i)->getPokerByte(), buried[i]) << i;
    EXPECT_NEAR(cards->bottomCard(i)->getPositionY(), 0.68f * 640, 8);
  }
  advance(3);
  EXPECT_TRUE(zge::findByText("95", cards) != nullptr) << "the end number shows the final points";
  PokerCard* c = shownHand().front();
  tapCard(c);
  EXPECT_FALSE(raised(c));
}

TEST_F(PlayedTest, TrumpReportsAndPointsShowInTheHeader) {
  restore(1, 0);
  // The right seat reports 9 trumps and 2 pairs with its play.
  Body b = playBody({2, 0, 2, 2, false, {0x3C}});
  b.u32(44, 1).u8(48, 9).u8(49, 2);
  ASSERT_EQ(msg(SUB_PLAY, b), 1);
  advance(1.6);
  EXPECT_TRUE(zge::findByText("9", cards) != nullptr);
  EXPECT_TRUE(zge::findByText("2", cards) != nullptr);

  ASSERT_EQ(msg(SUB_POINTS, pointsBody(15, {0x34, 0x39}, 1)), 1);
  advance(3.5);
  EXPECT_EQ(cards->pointsLabel()->getString(), "15");
  EXPECT_EQ(cards->levelBadge()->getFrameName(), "table_defen_time_hui1.png");
  EXPECT_EQ(data.m_level, 1u);
  EXPECT_EQ(std::count(hub.sounds.begin(), hub.sounds.end(), "sound_kuaxiao"), 1);
  // The same level again: no second pop.
  ASSERT_EQ(msg(SUB_POINTS, pointsBody(10, {0x34, 0x39, 0x3C}, 1)), 1);
  advance(3.5);
  EXPECT_EQ(cards->pointsLabel()->getString(), "25");
  EXPECT_EQ(std::count(hub.sounds.begin(), hub.sounds.end(), "sound_kuaxiao"), 1);
  // A level beyond the badges is refused with a log line.
  ASSERT_EQ(msg(SUB_POINTS, pointsBody(0, {}, 9)), 1);
  advance(3.5);
  EXPECT_EQ(data.m_level, 1u);
  EXPECT_TRUE(zge::Log::contains("points level 9 has no badge"));
}

}  // namespace
}  // namespace cardtest
