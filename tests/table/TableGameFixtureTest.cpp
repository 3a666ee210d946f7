// The stand-in table game on stacked decks and fixed clocks: who wins a trick, who scores it, the
// end record's level and figures, the concession window, the time-outs and the bots' pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "table/CardRules.h"
#include "table/TableProto.h"
#include "tests/table/TableHarness.h"
#include "tools/standin/table/TableGame.h"

using namespace cardrules;
using standin::TableGame;
using standin::TableMessage;
using standin::TableOptions;

namespace {

using Cards = std::vector<uint8_t>;
constexpr uint8_t kHearts = 0x20;

Cards wholeDeck() {
  Cards d;
  for (int pack = 0; pack < 2; ++pack) {
    for (uint8_t suit = 0; suit <= 0x30; suit += 0x10)
      for (uint8_t rank = 1; rank <= 13; ++rank)
        if (rank != 2 && rank != 3) d.push_back(static_cast<uint8_t>(suit | rank));
    d.push_back(kSmallJoker);
    d.push_back(kBigJoker);
  }
  return d;
}

// A deck that deals `want[c]` to chair c and fills each hand to 28 with what is left, in deck
// order, taking only cards that `fits` the chair; the last 8 left are the bottom.
Cards stackDeck(const Cards want[3], const std::function<bool(unsigned, uint8_t)>& fits) {
  Cards rest = wholeDeck();
  Cards hands[3];
  for (unsigned c = 0; c < 3; ++c) {
    for (uint8_t card : want[c]) {
      auto it = std::find(rest.begin(), rest.end(), card);
      EXPECT_NE(it, rest.end()) << int(card);
      if (it == rest.end()) return {};
      rest.erase(it);
      hands[c].push_back(card);
    }
  }
  for (unsigned c = 0; c < 3; ++c) {
    for (auto it = rest.begin(); it != rest.end() && hands[c].size() < 28;) {
      if (fits(c, *it)) {
        hands[c].push_back(*it);
        it = rest.erase(it);
      } else {
        ++it;
      }
    }
    EXPECT_EQ(hands[c].size(), 28u) << c;
  }
  EXPECT_EQ(rest.size(), 8u);
  Cards deck(92);
  for (size_t k = 0; k < 28; ++k)
    for (unsigned c = 0; c < 3; ++c) deck[3 * k + c] = hands[c][k];
  std::copy(rest.begin(), rest.end(), deck.begin() + 84);
  return deck;
}

Cards body(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return Cards(b, b + n);
}

Cards playBody(unsigned chair, const Cards& cards) {
  CMD_TablePlayCards p{};
  p.wChair = static_cast<uint16_t>(chair);
  p.cbCount = static_cast<uint8_t>(cards.size());
  std::memcpy(p.cbCards, cards.data(), cards.size());
  return body(&p, sizeof p);
}

// Every chair a client; the bidding ends with `banker` at `contract` (below 100).
void bidTo(TableGame& g, unsigned banker, uint8_t contract) {
  bool anyBid = false;
  for (int guard = 0; guard < 10 && g.phase() == TableGame::Phase::Bidding; ++guard) {
    unsigned c = g.currentChair();
    uint8_t bid = c == banker ? contract : (anyBid ? 1 : 100);
    ASSERT_TRUE(g.onRequest(c, SUB_BID, &bid, 1)) << c;
    anyBid = true;
  }
  ASSERT_EQ(g.phase(), TableGame::Phase::Trump);
  ASSERT_EQ(g.banker(), banker);
}

// Buries 8 of the banker's cards, none of `keep`.
void buryAllBut(TableGame& g, const Cards& keep) {
  CMD_TableBury b{};
  b.cbCount = 8;
  Cards h = g.hand(g.banker());
  int n = 0;
  for (uint8_t c : h) {
    if (n == 8) break;
    if (c && std::find(keep.begin(), keep.end(), c) == keep.end()) b.cbCards[n++] = c;
  }
  ASSERT_EQ(n, 8);
  ASSERT_TRUE(g.onRequest(g.banker(), SUB_BURY, body(&b, sizeof b)));
  ASSERT_EQ(g.phase(), TableGame::Phase::Play);
}

std::vector<TableMessage> ofSub(const std::vector<TableMessage>& all, uint16_t sub, unsigned seat = 0) {
  std::vector<TableMessage> r;
  for (const TableMessage& m : all)
    if (m.sub == sub && m.seat == seat) r.push_back(m);
  return r;
}

}  // namespace

// Three tricks on a stacked deck, trump hearts, chair 0 the banker at 95.
TEST(TableGameFixture, TrickWinnerAndPointsPerTrick) {
  const Cards want[3] = {
      {0x3D, 0x1C, 0x0D},  // banker: ace of spades, king of clubs, ace of diamonds
      {0x3C, 0x1C, 0x24},  // king of spades, the other king of clubs, five of hearts; no diamonds
      {0x34, 0x14, 0x0C},  // five of spades, five of clubs, king of diamonds
  };
  auto sideDiamond = [](uint8_t c) { return suitOf(c) == 0x00 && !isTrump(c, kHearts); };
  TableOptions o;
  o.deck = stackDeck(want, [&](unsigned chair, uint8_t c) { return chair != 1 || !sideDiamond(c); });
  ASSERT_EQ(o.deck.size(), 92u);
  TableGame g(o);
  for (unsigned c = 0; c < 3; ++c) g.setClient(c, true);
  g.start();
  bidTo(g, 0, 95);
  ASSERT_TRUE(g.onRequest(0, SUB_TRUMP, &kHearts, 1));
  buryAllBut(g, want[0]);
  g.takeOutgoing();

  struct Trick {
    const char* name;
    Cards plays[3];  // chairs 0, 1, 2 in turn
    uint16_t winner;
    int catchers;  // the catchers' points after the trick
  } tricks[] = {
      {"the banker's own trick gives the catchers nothing", {{0x3D}, {0x3C}, {0x34}}, 0, 0},
      {"an equal later play does not win", {{0x1C}, {0x1C}, {0x14}}, 0, 0},
      {"a trump beats a side lead", {{0x0D}, {0x24}, {0x0C}}, 1, 15},
  };
  for (const Trick& t : tricks) {
    SCOPED_TRACE(t.name);
    for (unsigned c = 0; c < 3; ++c) ASSERT_TRUE(g.onRequest(c, SUB_PLAY, playBody(c, t.plays[c])));
    std::vector<TableMessage> out = g.takeOutgoing();
    std::vector<TableMessage> played = ofSub(out, SUB_PLAY);
    ASSERT_EQ(played.size(), 3u);
    CMD_TableCardsPlayed last;
    ASSERT_EQ(played[2].body.size(), sizeof last);
    std::memcpy(&last, played[2].body.data(), sizeof last);
    EXPECT_EQ(last.bTurnOver, 1);
    EXPECT_EQ(last.wOneOut, t.winner);
    EXPECT_EQ(last.wCurrentChair, t.winner);
    EXPECT_EQ(g.currentChair(), t.winner);
    EXPECT_EQ(g.catcherPoints(), t.catchers);
    std::vector<TableMessage> points = ofSub(out, SUB_POINTS);
    if (t.catchers == 0) {
      EXPECT_TRUE(points.empty());
    } else {
      ASSERT_EQ(points.size(), 1u);
      CMD_TablePoints p;
      ASSERT_EQ(points[0].body.size(), sizeof p);
      std::memcpy(&p, points[0].body.data(), sizeof p);
      EXPECT_EQ(p.cbGained, 15);
      ASSERT_EQ(p.cbCount, 2);
      Cards taken(p.cbCards, p.cbCards + 2);
      std::sort(taken.begin(), taken.end());
      EXPECT_EQ(taken, (Cards{0x0C, 0x24}));
      EXPECT_EQ(p.cbLevel, 0);  // below the contract
    }
  }
}

TEST(TableGameFixture, AStackedDeckThatIsNoDeckIsShuffled) {
  TableOptions o;
  o.deck = wholeDeck();
  o.deck.back() = o.deck.front();  // a third copy
  TableGame g(o);
  g.start();
  int count[256] = {};
  for (unsigned c = 0; c < 3; ++c)
    for (uint8_t card : g.hand(c))
      if (card) ++count[card];
  for (int k = 0; k < 256; ++k) EXPECT_LE(count[k], 2) << k;
}

TEST(TableGameFixture, TheBankerMayConcedeUntilTheBuryIsIn) {
  struct Case {
    const char* name;
    bool nameTrump;
    bool bury;
    bool accepted;
  } cases[] = {
      {"banker known", false, false, true},
      {"trump named, burying", true, false, true},
      {"bury sent", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableOptions o;
    o.seed = 5;
    TableGame g(o);
    for (unsigned chair = 0; chair < 3; ++chair) g.setClient(chair, true);
    g.start();
    bidTo(g, 1, 90);
    if (c.nameTrump) ASSERT_TRUE(g.onRequest(1, SUB_TRUMP, &kHearts, 1));
    if (c.bury) buryAllBut(g, {});
    g.takeOutgoing();
    EXPECT_FALSE(g.onRequest(0, SUB_CONCEDE, nullptr, 0));  // only the banker
    ASSERT_EQ(g.onRequest(1, SUB_CONCEDE, nullptr, 0), c.accepted);
    EXPECT_EQ(g.finished(), c.accepted);
    if (!c.accepted) continue;
    std::vector<TableMessage> out = g.takeOutgoing();
    EXPECT_EQ(ofSub(out, SUB_CONCEDED).size(), 1u);
    std::vector<TableMessage> end = ofSub(out, SUB_HAND_END);
    ASSERT_EQ(end.size(), 1u);
    CMD_TableHandEnd e;
    ASSERT_EQ(end[0].body.size(), sizeof e);
    std::memcpy(&e, end[0].body.data(), sizeof e);
    EXPECT_EQ(e.cbLevel, 1);  // a concession loses one level
    EXPECT_EQ(e.bBankerWin, 0);
    EXPECT_EQ(g.goldChange(1), -o.cellScore - o.tableFee);
  }
}

TEST(TableGameFixture, ResultLevelByMargin) {
  struct Case {
    bool won;
    int contract, points;
    int level;
  } cases[] = {
      {true, 95, 94, 1},   {true, 95, 56, 1},  {true, 95, 55, 2}, {true, 95, 16, 2},
      {true, 95, 15, 3},   {true, 95, 0, 3},   {true, 5, 0, 1},   {false, 95, 95, 1},
      {false, 95, 134, 1}, {false, 95, 135, 2}, {false, 60, 260, 6}, {false, 0, 440, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TableGame::resultLevel(c.won, c.contract, c.points), c.level)
        << c.won << " " << c.contract << " " << c.points;
}

// Whole hands of bots: the end record carries a win level 1..3 or a loss level 1..6, and the
// cell score as its further figure, which the client keeps as `m_iEndValue`.
TEST(TableGameFixture, EndRecordCarriesTheLevelAndTheCellScore) {
  int wins = 0, losses = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    TableOptions o;
    o.seed = seed;
    o.cellScore = 37;
    tabletest::Table t(o, false);
    for (auto& s : t.seats) s->asleep = true;
    t.start();
    t.run(1.0);
    ASSERT_TRUE(t.game.finished());
    const SceneData& d = t.seats[0]->data;
    EXPECT_EQ(d.m_iEndValue, 37);
    int level = d.m_ByteResultLevel;
    if (t.game.bankerWon()) {
      ++wins;
      EXPECT_GE(level, 1);
      EXPECT_LE(level, 3);
    } else {
      ++losses;
      EXPECT_GE(level, 1);
      EXPECT_LE(level, 6);
    }
    EXPECT_EQ(level, TableGame::resultLevel(t.game.bankerWon(), t.game.contract(), t.game.catcherPoints()));
  }
  EXPECT_GT(wins, 0);
  EXPECT_GT(losses, 0);
}

namespace {

// A game with every chair a client, brought to `phase` by the chairs' own requests.
void bringTo(TableGame& g, TableGame::Phase phase) {
  for (unsigned c = 0; c < 3; ++c) g.setClient(c, true);
  g.start();
  if (phase == TableGame::Phase::Bidding) return;
  bidTo(g, 0, 95);
  if (phase == TableGame::Phase::Trump) return;
  ASSERT_TRUE(g.onRequest(0, SUB_TRUMP, &kHearts, 1));
  if (phase == TableGame::Phase::Bury) return;
  buryAllBut(g, {});
}

}  // namespace

// The server waits the client's countdown and the grace before it plays for a client seat.
TEST(TableGameFixture, TimeOutsWaitTheGraceOverTheCountdowns) {
  struct Case {
    TableGame::Phase phase;
    double countdown;
  } cases[] = {
      {TableGame::Phase::Bidding, 2.0},
      {TableGame::Phase::Trump, 3.0},
      {TableGame::Phase::Bury, 4.0},
      {TableGame::Phase::Play, 5.0},
  };
  EXPECT_GE(TableGame::kTurnGrace, 2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    TableOptions o;
    o.bidTimeout = 2.0;
    o.trumpTimeout = 3.0;
    o.buryTimeout = 4.0;
    o.playTimeout = 5.0;
    TableGame g(o);
    bringTo(g, c.phase);
    ASSERT_EQ(g.phase(), c.phase);
    unsigned chair = g.currentChair();
    g.tick(c.countdown + 0.5);  // the client's clock has just run out
    EXPECT_FALSE(g.trustee(chair));
    g.tick(TableGame::kTurnGrace - 0.5 - 0.05);
    EXPECT_FALSE(g.trustee(chair));
    g.tick(0.1);
    EXPECT_TRUE(g.trustee(chair));
  }
}

TEST(TableGameFixture, TimeOutWaitsTheGraceOnTheRealClock) {
  TableOptions o;
  o.bidTimeout = 0.2;
  TableGame g(o);
  for (unsigned c = 0; c < 3; ++c) g.setClient(c, true);
  g.start();
  unsigned chair = g.currentChair();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  Clock::time_point last = t0;
  while (!g.trustee(chair) && Clock::now() - t0 < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Clock::time_point now = Clock::now();
    g.tick(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  double waited = std::chrono::duration<double>(Clock::now() - t0).count();
  ASSERT_TRUE(g.trustee(chair));
  EXPECT_GE(waited, o.bidTimeout + TableGame::kTurnGrace - 0.05);
  EXPECT_LT(waited, o.bidTimeout + TableGame::kTurnGrace + 2.0);
}

TEST(TableGameFixture, BotsWaitTheirDelay) {
  for (double delay : {0.3, 1.0, 2.5}) {
    SCOPED_TRACE(delay);
    TableOptions o;
    o.botDelay = delay;
    TableGame g(o);
    g.start();
    g.takeOutgoing();
    g.tick(delay - 0.05);
    EXPECT_TRUE(ofSub(g.takeOutgoing(), SUB_BID).empty());
    g.tick(0.1);
    EXPECT_EQ(ofSub(g.takeOutgoing(), SUB_BID).size(), 1u);
  }
}
