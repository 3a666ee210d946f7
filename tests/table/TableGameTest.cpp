/*
 * Checks the table game's rules and its messages, first against the game object alone and then
 * through clients that decode what it sends. The direct tests name the client chairs, start the
 * game, then move it only by requests and by ticks of simulated seconds, reading the queued
 * messages with takeOutgoing. The harness tests add a pump that carries those messages to the
 * seats, so that each client's picture can be compared with the server's state. Fixed seeds make
 * the deals repeatable, and bounded loops turn a hand that gets stuck into a failed check instead
 * of an endless run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "platform/engine/Log.h"
#include "table/CardRules.h"
#include "table/TableProto.h"
#include "tests/table/TableHarness.h"
#include "tools/standin/table/TableGame.h"

using namespace cardrules;
using standin::TableGame;
using standin::TableMessage;
using standin::TableOptions;

namespace {

// Empty hand slots hold 0 and are dropped, so the size of the result is the number of cards held.
// Sorting puts the two copies of a card side by side and lets hands be compared whatever their
// slot order.
std::vector<uint8_t> sortedCards(const std::vector<uint8_t>& v) {
  std::vector<uint8_t> r;
  for (uint8_t c : v)
    if (c) r.push_back(c);
  std::sort(r.begin(), r.end());
  return r;
}

// The whole structure is sent however few cards are played, with the unused card bytes zero from
// the initialiser. The cards must fit in cbCards, as the copy does not check their number.
std::vector<uint8_t> playBody(unsigned chair, const std::vector<uint8_t>& cards) {
  CMD_TablePlayCards p{};
  p.wChair = static_cast<uint16_t>(chair);
  p.cbCount = static_cast<uint8_t>(cards.size());
  std::memcpy(p.cbCards, cards.data(), cards.size());
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
  return std::vector<uint8_t>(b, b + sizeof p);
}

// Runs the bots' part until a client chair has to play.
void playUntilClientTurn(TableGame& g) {
  // Chair 0's turns before the play phase are not answered here, only ticked past until the game
  // acts for it. The test for chair 0 comes before the tick, so its turn to play is still open on
  // return. The loop can also end with the hand finished or the bound used up, so callers check
  // the state again.
  for (int i = 0; i < 2000 && !g.finished(); ++i) {
    if (g.phase() == TableGame::Phase::Play && g.currentChair() == 0) return;
    g.tick(1.0);
  }
}

}  // namespace

TEST(TableGame, DealsTheWholeDeck) {
  TableOptions o;
  o.seed = 7;
  TableGame g(o);
  g.start();
  // No tick has run yet, so the queue holds just what start itself sends: a deal and a bid message
  // for each chair, besides the cell score.
  std::vector<TableMessage> out = g.takeOutgoing();
  // The cell score to each chair has a test of its own.
  out.erase(std::remove_if(out.begin(), out.end(), [](const TableMessage& m) { return m.sub == SUB_CELL; }),
            out.end());
  ASSERT_EQ(out.size(), 6u);
  std::map<uint8_t, int> count;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].sub, SUB_DEAL);
    EXPECT_EQ(out[i].seat, i);
    ASSERT_EQ(out[i].body.size(), 40u);
    for (int k = 0; k < 28; ++k) ++count[out[i].body[k]];
  }
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(out[i].sub, SUB_BID);
    // 105 is not a bid a chair could have made: the refusal test below has it turned down, while
    // 100 is taken.
    EXPECT_EQ(out[i].body[4], 105);  // the first bidder's turn
    EXPECT_EQ(out[i].body[0] | (out[i].body[1] << 8), 0xFFFF);
  }
  EXPECT_LE(count.size(), 46u);  // a card's two copies may both lie in the bottom
  int total = 0;
  for (auto& kv : count) {
    EXPECT_TRUE(isCard(kv.first));
    EXPECT_LE(kv.second, 2);
    total += kv.second;
  }
  // Three hands of 28 make 84; the other 8 of the 92 cards are the bottom and appear in no deal
  // message.
  EXPECT_EQ(total, 84);
}

TEST(TableGame, BotsPlayWholeHands) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    TableOptions o;
    o.seed = seed;
    TableGame g(o);
    g.start();
    // No chair is set as a client, so ticks alone carry the hand to its end.
    for (int i = 0; i < 5000 && !g.finished(); ++i) g.tick(1.0);
    ASSERT_TRUE(g.finished()) << seed;
    ASSERT_FALSE(g.conceded());
    EXPECT_GE(g.tricksPlayed(), 14) << seed;  // pairs and tractors take several cards each
    // Each hand is 28 cards after the bury, so 28 tricks is the most there can be, reached when
    // each trick takes one card from each chair.
    EXPECT_LE(g.tricksPlayed(), 28) << seed;
    int32_t sum = g.goldChange(0) + g.goldChange(1) + g.goldChange(2);
    // What one side loses the other gains, so the sum over the chairs leaves just the three table
    // fees.
    EXPECT_EQ(sum, -3 * o.tableFee) << seed;
    // The banker must keep the catchers strictly below the contract: at a contract of 95, 94
    // points is a win and 95 a loss.
    EXPECT_EQ(g.bankerWon(), g.catcherPoints() < g.contract()) << seed;
    EXPECT_LE(g.catcherPoints(), 200 + 4 * 60);
    for (unsigned c = 0; c < 3; ++c) EXPECT_TRUE(sortedCards(g.hand(c)).empty());
    std::vector<TableMessage> out = g.takeOutgoing();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().sub, SUB_HAND_END);
    EXPECT_EQ(out.back().body.size(), sizeof(CMD_TableHandEnd));
  }
}

TEST(TableGame, RefusesWhatTheRulesForbid) {
  zge::Log::setQuiet(true);
  TableOptions o;
  o.seed = 3;
  TableGame g(o);
  // With all chairs clients and no tick in this test, the state changes only through the requests
  // below, and each refusal can be pinned to one cause.
  for (unsigned c = 0; c < 3; ++c) g.setClient(c, true);
  g.start();
  // The opening bidder is read from the game, and the other chairs are reached from it by counting
  // on modulo 3.
  unsigned first = g.currentChair();
  uint8_t pass = 1, high = 100, odd = 97, above = 105;
  EXPECT_FALSE(g.onRequest((first + 1) % 3, SUB_BID, &high, 1));  // not his turn
  EXPECT_FALSE(g.onRequest(first, SUB_BID, &pass, 1));            // the first bidder must bid
  EXPECT_FALSE(g.onRequest(first, SUB_BID, &odd, 1));
  EXPECT_FALSE(g.onRequest(first, SUB_BID, &above, 1));
  EXPECT_FALSE(g.onRequest(first, SUB_BID, &high, 2));             // wrong length
  // The refused requests above must have left the turn and the bidding as they were, or this valid
  // bid would fail.
  EXPECT_TRUE(g.onRequest(first, SUB_BID, &high, 1));
  EXPECT_FALSE(g.onRequest((first + 1) % 3, SUB_BID, &high, 1));  // not lower
  EXPECT_TRUE(g.onRequest((first + 1) % 3, SUB_BID, &pass, 1));
  EXPECT_TRUE(g.onRequest((first + 2) % 3, SUB_BID, &pass, 1));
  ASSERT_EQ(g.phase(), TableGame::Phase::Trump);
  EXPECT_EQ(g.banker(), first);
  // The banker's 28 cards have grown by the 8 of the bottom as soon as the bidding ends, before a
  // trump is named.
  EXPECT_EQ(sortedCards(g.hand(first)).size(), 36u);
  unsigned other = (first + 1) % 3;
  uint8_t hearts = 0x20, bad = 0x40;
  EXPECT_FALSE(g.onRequest(other, SUB_TRUMP, &hearts, 1));
  EXPECT_FALSE(g.onRequest(first, SUB_TRUMP, &bad, 1));
  EXPECT_FALSE(g.onRequest(first, SUB_BURY, nullptr, 0));  // trump first
  EXPECT_TRUE(g.onRequest(first, SUB_TRUMP, &hearts, 1));
  // Bury: cards not held are refused.
  CMD_TableBury b{};
  // The count is the right one, so it is the zero cards that make this bury fail and not its size.
  b.cbCount = 8;
  std::memset(b.cbCards, 0, 8);
  EXPECT_FALSE(g.onRequest(first, SUB_BURY, reinterpret_cast<uint8_t*>(&b), sizeof b));
  // The first eight entries are real cards because sortedCards leaves out the empty slots. The
  // same body is refused from another chair and then taken from the banker.
  std::vector<uint8_t> held = sortedCards(g.hand(first));
  std::memcpy(b.cbCards, held.data(), 8);
  EXPECT_FALSE(g.onRequest(other, SUB_BURY, reinterpret_cast<uint8_t*>(&b), sizeof b));
  EXPECT_TRUE(g.onRequest(first, SUB_BURY, reinterpret_cast<uint8_t*>(&b), sizeof b));
  ASSERT_EQ(g.phase(), TableGame::Phase::Play);
  EXPECT_FALSE(g.onRequest(first, SUB_CONCEDE, nullptr, 0));  // too late once the bury is in
  // Leading: a side non-pair is refused, a card not held too, a chair field that lies too.
  std::vector<uint8_t> h = sortedCards(g.hand(first));
  // Collects the first side card and the next different one of its suit: a hand sorted as 0x04,
  // 0x04, 0x05 gives 0x04 and 0x05, neither a single nor a pair. If the hand has no such two
  // cards, the check is passed over.
  std::vector<uint8_t> twoSides;
  for (uint8_t c : h)
    if (!isTrump(c, 0x20) && (twoSides.empty() || (c != twoSides[0] && suitOf(c) == suitOf(twoSides[0]))))
      if (twoSides.size() < 2) twoSides.push_back(c);
  if (twoSides.size() == 2) {
    EXPECT_FALSE(g.onRequest(first, SUB_PLAY, playBody(first, twoSides)));
  }
  // Looks through one suit for the first card missing from the hand; 0 means that all of them are
  // held and there is nothing to try.
  uint8_t notHeld = 0;
  for (uint8_t c = 0x04; c <= 0x0D && !notHeld; ++c)
    if (std::count(h.begin(), h.end(), c) == 0) notHeld = c;
  if (notHeld) {
    EXPECT_FALSE(g.onRequest(first, SUB_PLAY, playBody(first, {notHeld})));
  }
  // The card is held and it is the banker's turn, so only the chair number in the body can cause
  // the refusal.
  EXPECT_FALSE(g.onRequest(first, SUB_PLAY, playBody(other, {h[0]})));
  EXPECT_FALSE(g.onRequest(other, SUB_PLAY, playBody(other, {sortedCards(g.hand(other))[0]})));
  // The same card with the right chair number is taken, which shows that the refused plays did not
  // remove cards or pass the turn.
  EXPECT_TRUE(g.onRequest(first, SUB_PLAY, playBody(first, {h[0]})));
}

TEST(TableGame, ConcessionEndsTheHand) {
  TableOptions o;
  o.seed = 5;
  TableGame g(o);
  for (unsigned c = 0; c < 3; ++c) g.setClient(c, true);
  g.start();
  unsigned first = g.currentChair();
  uint8_t bid = 100, pass = 1;
  g.onRequest(first, SUB_BID, &bid, 1);
  g.onRequest((first + 1) % 3, SUB_BID, &pass, 1);
  g.onRequest((first + 2) % 3, SUB_BID, &pass, 1);
  // Empties the queue of the deal and bidding messages, so that the six counted below come from
  // the concession alone.
  g.takeOutgoing();
  EXPECT_TRUE(g.onRequest(first, SUB_CONCEDE, nullptr, 0));
  EXPECT_TRUE(g.finished());
  std::vector<TableMessage> out = g.takeOutgoing();
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].sub, SUB_CONCEDED);
  EXPECT_EQ(out[5].sub, SUB_HAND_END);
  EXPECT_EQ(g.goldChange(first), -o.cellScore - o.tableFee);
  // The banker's loss is shared by the two catchers. With a cell score of 100 and a fee of 2, the
  // banker ends at -102 and each catcher at +48.
  EXPECT_EQ(g.goldChange((first + 1) % 3), o.cellScore / 2 - o.tableFee);
}

TEST(TableGame, TimeoutGoesIntoAutomaticPlay) {
  TableOptions o;
  o.seed = 11;
  TableGame g(o);
  g.setClient(0, true);
  g.start();
  g.takeOutgoing();
  // Let the bots and the time-out run until chair 0 is in automatic play.
  for (int i = 0; i < 400 && !g.trustee(0); ++i) g.tick(1.0);
  ASSERT_TRUE(g.trustee(0));
  // The queue was emptied before the waiting loop, so it now holds everything sent while chair 0
  // ran out of time, including the notice that it is in automatic play.
  std::vector<TableMessage> out = g.takeOutgoing();
  bool seen = false;
  for (const TableMessage& m : out)
    if (m.sub == SUB_TRUSTEE && m.body[0] == 0 && m.body[2] == 1) seen = true;
  EXPECT_TRUE(seen);
  // Leaving automatic play: only the own chair, only with flag 0.
  CMD_TableTrustee leave{0, 0, 0};
  CMD_TableTrustee wrong{1, 0, 0};
  EXPECT_FALSE(g.onRequest(0, SUB_TRUSTEE, reinterpret_cast<uint8_t*>(&wrong), 4));
  EXPECT_TRUE(g.onRequest(0, SUB_TRUSTEE, reinterpret_cast<uint8_t*>(&leave), 4));
  EXPECT_FALSE(g.trustee(0));
  // The same body that was just taken is refused now, because the chair is no longer in automatic
  // play.
  EXPECT_FALSE(g.onRequest(0, SUB_TRUSTEE, reinterpret_cast<uint8_t*>(&leave), 4));
  // The hand still finishes: chair 0 keeps timing out and is played for.
  for (int i = 0; i < 5000 && !g.finished(); ++i) g.tick(1.0);
  EXPECT_TRUE(g.finished());
}

TEST(TableGame, TrumpThrowIsCutDown) {
  // Find a deal where chair 0 can throw two different trumps while another chair holds a
  // stronger trump than the lowest of them.
  for (uint32_t seed = 1; seed < 200; ++seed) {
    TableOptions o;
    o.seed = seed;
    TableGame g(o);
    g.setClient(0, true);
    g.start();
    playUntilClientTurn(g);
    // Only a deal in which chair 0 opens the trick will do, since a throw is a lead; other seeds
    // are passed over.
    if (g.finished() || !g.trickLead().empty()) continue;
    const std::vector<uint8_t>& h = g.hand(0);
    std::vector<uint8_t> trumps;
    for (uint8_t c : h)
      if (isTrump(c, g.trump()) && (trumps.empty() || c != trumps.back())) trumps.push_back(c);
    if (trumps.size() < 2) continue;
    // A card equal to the one collected just before it was skipped, so these last two trumps
    // differ and cannot be a pair.
    std::vector<uint8_t> lead(trumps.end() - 2, trumps.end());
    sortByPlayKey(lead.data(), 2, g.trump());
    if (checkOutCardType(2, lead.data(), g.trump()) != POKER_SHUAI) continue;
    // After the sort by play key the weaker card stands at index 1. Another chair must hold a
    // trump strictly above it, as an equal one would not beat the throw.
    int low = getZhuPaiTuoLaJiValue(lead[1], g.trump());
    bool beaten = false;
    for (unsigned c = 1; c < 3; ++c)
      for (uint8_t x : g.hand(c))
        if (isTrump(x, g.trump()) && getZhuPaiTuoLaJiValue(x, g.trump()) > low) beaten = true;
    if (!beaten) continue;
    g.takeOutgoing();
    ASSERT_TRUE(g.onRequest(0, SUB_PLAY, playBody(0, lead)));
    std::vector<TableMessage> out = g.takeOutgoing();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].sub, SUB_THROW);
    ASSERT_EQ(out[0].body.size(), 44u);
    EXPECT_EQ(out[0].body[2], 2);  // tried
    EXPECT_EQ(out[0].body[4], 1);  // stands
    // Of the two cards thrown only the weaker is left as the lead, and the others have to follow a
    // single card.
    EXPECT_EQ(g.trickLead(), std::vector<uint8_t>{lead[1]});
    // The higher card went back to the hand.
    EXPECT_EQ(std::count(g.hand(0).begin(), g.hand(0).end(), lead[0]), std::count(h.begin(), h.end(), lead[0]));
    return;
  }
  // With no fitting seed nothing was tested, so the test reports itself skipped and not passed.
  GTEST_SKIP() << "no deal with a throw to cut down";
}

// Every follow that the client's rules accept, the server accepts; the preselection is always
// part of a legal follow.
TEST(TableGameProperty, ServerAcceptsEveryClientLegalFollow) {
  // The fixed seed makes the shuffles repeat, so a failing selection comes back on the next run.
  std::mt19937 rng(12345);
  int situations = 0, accepted = 0, leads = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    TableOptions o;
    o.seed = seed;
    TableGame g(o);
    g.setClient(0, true);
    g.start();
    while (!g.finished()) {
      playUntilClientTurn(g);
      if (g.finished()) break;
      const std::vector<uint8_t> hand = g.hand(0);
      const std::vector<uint8_t> lead = g.trickLead();
      uint8_t nt = g.trump();
      if (lead.empty()) {
        // Every lead the client's lead rule lights is taken: singles, pairs, random trump sets.
        std::vector<std::vector<uint8_t>> candidates;
        // Sorted order lets a pair be found by comparing each card with its neighbour.
        std::vector<uint8_t> cards = sortedCards(hand), trumps;
        for (size_t i = 0; i < cards.size(); ++i) {
          candidates.push_back({cards[i]});
          if (i + 1 < cards.size() && cards[i] == cards[i + 1]) candidates.push_back({cards[i], cards[i]});
          if (isTrump(cards[i], nt)) trumps.push_back(cards[i]);
        }
        for (int trial = 0; trial < 5 && !trumps.empty(); ++trial) {
          std::shuffle(trumps.begin(), trumps.end(), rng);
          // The length is 1 plus a remainder: with 5 trumps the remainder is 0 to 4, so 1 to 5
          // cards are taken from the front of the shuffled set.
          candidates.emplace_back(trumps.begin(), trumps.begin() + 1 + rng() % trumps.size());
        }
        for (const std::vector<uint8_t>& c : candidates) {
          if (!canLead(c.size(), c.data(), nt)) continue;
          // Each candidate is played on a copy, so the real game stays at the same decision for
          // the next one.
          TableGame copy = g;
          ASSERT_TRUE(copy.onRequest(0, SUB_PLAY, playBody(0, c))) << "seed " << seed;
          ++leads;
        }
        uint8_t out[kMaxPlay];
        // One lead chosen by the client's own rule is then played on the real game, which moves
        // the hand on to the next situation.
        size_t n = chooseLead(hand.data(), hand.size(), nt, out);
        ASSERT_GT(n, 0u);
        ASSERT_TRUE(canLead(n, out, nt));
        ASSERT_TRUE(g.onRequest(0, SUB_PLAY, playBody(0, std::vector<uint8_t>(out, out + n))));
        continue;
      }
      ++situations;
      Preselection pre;
      preselectFollow(hand.data(), hand.size(), lead.size(), lead.data(), nt, &pre);
      // These lists hold slot numbers and not cards, so the two copies of a card stay apart. Slots
      // in any other state go into neither list and are never picked.
      std::vector<uint8_t> locked, open;
      for (uint8_t s = 0; s < hand.size(); ++s) {
        if (pre.slot[s] == SlotState::Locked) locked.push_back(s);
        else if (pre.slot[s] == SlotState::Free || pre.slot[s] == SlotState::Selected) open.push_back(s);
      }
      ASSERT_LE(locked.size(), lead.size()) << seed;
      // The preselected cards, completed by the client's own choice, are a legal follow.
      uint8_t chosen[kMaxPlay];
      size_t n = chooseFollow(hand.data(), hand.size(), lead.size(), lead.data(), nt, chosen);
      ASSERT_EQ(n, lead.size()) << seed;
      ASSERT_TRUE(isFollowAllowedCards(hand.data(), hand.size(), lead.size(), lead.data(), nt, chosen, n));
      size_t selected = 0;
      for (uint8_t s = 0; s < hand.size(); ++s)
        if (pre.slot[s] == SlotState::Selected || pre.slot[s] == SlotState::Locked) ++selected;
      // The preselection is tested by itself only when it already has as many cards as the lead; a
      // shorter one is not yet a complete follow.
      if (selected == lead.size()) {
        std::vector<uint8_t> idx;
        for (uint8_t s = 0; s < hand.size(); ++s)
          if (pre.slot[s] == SlotState::Selected || pre.slot[s] == SlotState::Locked) idx.push_back(s);
        ASSERT_TRUE(isFollowAllowed(hand.data(), hand.size(), lead.size(), lead.data(), nt, idx.data(), idx.size()));
      }
      // Random selections the client would let the player send: the locked cards plus others
      // not greyed, of the right count, passing the follow rule.
      for (int trial = 0; trial < 40; ++trial) {
        // Each trial starts from all locked slots and fills up from the shuffled open ones: for a
        // lead of 4 with 1 locked, 3 open slots are drawn.
        std::vector<uint8_t> pick = locked;
        std::vector<uint8_t> pool = open;
        std::shuffle(pool.begin(), pool.end(), rng);
        for (uint8_t s : pool)
          if (pick.size() < lead.size()) pick.push_back(s);
        // The open slots may be too few to reach the lead's size, and such a trial is dropped.
        if (pick.size() != lead.size()) continue;
        std::vector<uint8_t> cards;
        for (uint8_t s : pick) cards.push_back(hand[s]);
        // Selections the client's rule turns down are not sent. The test runs one way only: what
        // the client allows the server must take, while the server may be the looser of the two.
        if (!canFollow(cards.size(), cards.data(), lead.size(), pre.leadType, pre.pairsHeld)) continue;
        TableGame copy = g;
        ASSERT_TRUE(copy.onRequest(0, SUB_PLAY, playBody(0, cards))) << "seed " << seed;
        ++accepted;
      }
      ASSERT_TRUE(g.onRequest(0, SUB_PLAY, playBody(0, std::vector<uint8_t>(chosen, chosen + n))));
    }
  }
  // These lower bounds keep the test from passing with hardly anything tried, as most candidates
  // can be filtered out on the way.
  EXPECT_GT(situations, 500);
  EXPECT_GT(accepted, 5000);
  EXPECT_GT(leads, 1000);
}

TEST(TableGame, TellsTheHandReadably) {
  TableOptions o;
  o.seed = 2;
  TableGame g(o);
  g.start();
  for (int i = 0; i < 5000 && !g.finished(); ++i) g.tick(1.0);
  ASSERT_TRUE(g.finished());
  std::string all;
  for (const std::string& line : g.story()) all += line + "\n";
  // Only the presence of each part is checked, not its place in the story.
  for (const char* part : {"deal chair 0: ", "bottom: ", "bids 100", "banker: chair ", "trump: ", "buried: ",
                           "trick 1: [", " -> chair ", "result: catchers "})
    EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
}

TEST(TableHands, ClientsPlayWholeHandsThroughTheirProtocolLayer) {
  int cutDowns = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    TableOptions o;
    o.seed = seed;
    tabletest::Table t(o);
    // Chair 2 throws trumps on the even seeds, so half of the hands run with throws and half
    // without.
    t.seats[2]->throwTrumps = seed % 2 == 0;
    t.start();
    t.run();
    ASSERT_TRUE(t.game.finished()) << seed;
    EXPECT_EQ(t.decodeFailures, 0) << seed;
    EXPECT_EQ(t.refusals, 0) << seed;
    for (unsigned c = 0; c < 3; ++c) {
      const SceneData& d = t.seats[c]->data;
      EXPECT_TRUE(t.seats[c]->handCards().empty()) << seed;
      EXPECT_EQ(t.seats[c]->views.back(), LV_HAND_END);
      // The client's score leaves out the table fee that goldChange has already taken off, so the
      // fee is added back: a change of 48 with a fee of 2 must show as 50.
      EXPECT_EQ(d.m_iSeatScore[0], t.game.goldChange(c) + o.tableFee) << seed;
      EXPECT_EQ(d.m_iEndPoint, t.game.catcherPoints());
      EXPECT_EQ(d.m_iKouDiPoint, t.game.kouDi());
      EXPECT_EQ(d.m_iBankerWin != 0, t.game.bankerWon());
      // The value must name a chair, 0 to 2, since tricks were played; it stays at -1 when the
      // hand ends by concession.
      EXPECT_NE(d.m_iLastTurnWinner, -1);
      EXPECT_LE(d.m_iLastTurnWinner, 2);
      EXPECT_GT(t.seats[c]->plays, 0);
    }
    const std::vector<int>& v = t.seats[0]->views;
    // Counted at chair 0, so a cut-down of chair 2's throw must also have reached another player's
    // view.
    cutDowns += static_cast<int>(std::count(v.begin(), v.end(), LV_THROW_CUT));
  }
  EXPECT_GT(cutDowns, 0);  // chair 2's trump throws were cut down and the hands still ended
}

TEST(TableHands, ClientHandFollowsTheServerAtEveryStep) {
  TableOptions o;
  o.seed = 21;
  // Server bots play chairs 1 and 2, so the hand moves by ticks; all three clients decode.
  tabletest::Table t(o, false);
  // Chair 0 alone is made a client by hand. The other two seats are asleep: they decode their
  // messages but send no requests, so they do not play against the bots.
  t.game.setClient(0, true);
  t.seats[1]->asleep = t.seats[2]->asleep = true;
  t.start();
  int steps = 0;
  for (int i = 0; i < 20000 && !t.game.finished(); ++i, ++steps) {
    // The comparison comes before the tick, so the fresh deal is checked too, and each later round
    // sees the state after the pump has delivered everything from the tick before.
    for (unsigned c = 0; c < 3; ++c)
      ASSERT_EQ(t.seats[c]->handCards(), sortedCards(t.game.hand(c))) << "chair " << c << " step " << i;
    t.game.tick(0.5);
    t.pump();
  }
  EXPECT_TRUE(t.game.finished());
  // Makes sure that the hands were compared over a long run of steps and not just at the deal.
  EXPECT_GT(steps, 40);
}

TEST(TableHands, AsleepClientIsPlayedFor) {
  TableOptions o;
  o.seed = 4;
  tabletest::Table t(o);
  t.seats[1]->asleep = true;
  t.start();
  t.run();
  ASSERT_TRUE(t.game.finished());
  EXPECT_TRUE(t.game.trustee(1));
  const std::vector<int>& v = t.seats[1]->views;
  // The sleeping client is told once that it is in automatic play, not again at each turn played
  // for it, and chair 0 gets no such view.
  EXPECT_EQ(std::count(v.begin(), v.end(), LV_TRUSTEE), 1);
  EXPECT_EQ(std::count(t.seats[0]->views.begin(), t.seats[0]->views.end(), LV_TRUSTEE), 0);
  // The cards the server played for the sleeping seat must have left that client's own picture of
  // its hand as well.
  EXPECT_TRUE(t.seats[1]->handCards().empty());
}

TEST(TableHands, ConcedingBankerEndsWithoutPlay) {
  TableOptions o;
  o.seed = 9;
  tabletest::Table t(o);
  // Any chair may become banker, so all three are told to concede.
  for (auto& s : t.seats) s->concede = true;
  t.start();
  t.run();
  ASSERT_TRUE(t.game.finished());
  EXPECT_TRUE(t.game.conceded());
  for (auto& s : t.seats) {
    EXPECT_EQ(s->data.m_iLastTurnWinner, -1);
    EXPECT_EQ(s->views.back(), LV_HAND_END);
  }
}

// A client that drops in the middle of a hand and reconnects restores the table from the snapshot
// and plays the hand to its end.
TEST(TableHands, ReconnectionFinishesTheHand) {
  std::map<int, int> statuses;
  for (uint32_t seed = 30; seed < 40; ++seed) {
    // The numbers are half-second steps: 1 stops the hand after 0.5 seconds and 100 after 50, so
    // the drop falls at different points from the bidding to late play.
    for (int stopAfter : {1, 3, 4, 5, 20, 60, 100}) {
      TableOptions o;
      o.seed = seed;
      tabletest::Table t(o, false);
      t.game.setClient(0, true);
      t.seats[1]->asleep = t.seats[2]->asleep = true;
      t.start();
      for (int i = 0; i < stopAfter && !t.game.finished(); ++i) {
        t.game.tick(0.5);
        t.pump();
      }
      if (t.game.finished()) continue;
      // The connection drops for a second; the others go on.
      t.seats[0]->offline = true;
      // Both rounds are pumped while the seat is offline, so chair 0's client misses whatever the
      // game sends in that second.
      t.game.tick(0.5);
      t.pump();
      t.game.tick(0.5);
      t.pump();
      // If chair 0 ran out of time during the drop, the game already plays for it, and the check
      // below that it never entered automatic play could not hold.
      if (t.game.finished() || t.game.trustee(0)) continue;
      // The new client has seen no earlier message, so whatever it knows of the hand has to come
      // from the snapshot.
      t.seats[0] = std::make_unique<tabletest::Client>(0, &t.game);
      std::vector<uint8_t> body;
      uint8_t status = t.game.snapshot(0, &body);
      ASSERT_GE(status, GS_BID);
      ++statuses[status];
      ASSERT_EQ(t.seats[0]->logic->onSceneMessage(status, body.data(), static_cast<uint16_t>(body.size())), 1);
      EXPECT_EQ(t.seats[0]->handCards(), sortedCards(t.game.hand(0))) << seed << "/" << stopAfter;
      EXPECT_EQ(t.seats[0]->views.front(), LV_RESTORED);
      if (status == GS_PLAY) {
        // Both sides are truth values: the field must be 5 once a trick has been finished or a
        // lead lies on the table, and must not be 5 before the first card of the hand.
        EXPECT_EQ(t.seats[0]->data.m_iLastTurnWinner == 5, t.game.tricksPlayed() > 0 || !t.game.trickLead().empty());
      }
      // The snapshot was handed over directly and not through the pump, so the client is prompted
      // here to act if the restored turn is its own.
      t.seats[0]->react();
      t.pump();
      t.run();
      ASSERT_TRUE(t.game.finished()) << seed << "/" << stopAfter;
      EXPECT_EQ(t.refusals, 0) << seed << "/" << stopAfter;
      EXPECT_EQ(t.decodeFailures, 0) << seed << "/" << stopAfter;
      EXPECT_FALSE(t.game.trustee(0)) << seed << "/" << stopAfter;
      EXPECT_EQ(t.seats[0]->data.m_iSeatScore[0], t.game.goldChange(0) + o.tableFee);
    }
  }
  // Many combinations are passed over above, so this makes sure that both bidding and play were
  // restored at least once.
  EXPECT_GT(statuses[GS_BID], 0);
  EXPECT_GT(statuses[GS_PLAY], 0);
}

// Two servers' io threads ask their own tables for play snapshots at the same time: each body is
// its own table's, never a mix of the two.
TEST(TableGame, PlaySnapshotsOfTwoTablesTakenAtOnceStayApart) {
  std::vector<std::unique_ptr<TableGame>> games;
  for (uint32_t seed : {3u, 11u}) {
    TableOptions o;
    o.seed = seed;
    games.push_back(std::make_unique<TableGame>(o));
    games.back()->setClient(0, true);
    games.back()->start();
    playUntilClientTurn(*games.back());
    ASSERT_EQ(games.back()->phase(), TableGame::Phase::Play) << seed;
  }
  std::vector<std::vector<uint8_t>> expected(2);
  // The reference bodies are taken before any thread starts. Nothing ticks the games afterwards,
  // so each later snapshot must equal its reference byte for byte.
  for (size_t i = 0; i < 2; ++i) ASSERT_EQ(games[i]->snapshot(0, &expected[i]), GS_PLAY);
  // If the two bodies were equal, a mix-up between the tables could not be seen.
  ASSERT_NE(expected[0], expected[1]);
  std::atomic<int> mixed{0};
  std::atomic<bool> go{false};
  auto taker = [&](size_t i) {
    while (!go) std::this_thread::yield();
    // Each thread fills a buffer of its own, so the threads share only the start flag, the counter
    // and the reference bodies, which they just read.
    std::vector<uint8_t> body;
    for (int k = 0; k < 3000; ++k) {
      games[i]->snapshot(0, &body);
      if (body != expected[i]) ++mixed;
    }
  };
  // Both threads wait for the flag before their loops, so the first does not run far ahead while
  // the second is being created. They use this function's locals by reference and must be joined
  // before it returns.
  std::thread a(taker, 0), b(taker, 1);
  go = true;
  a.join();
  b.join();
  EXPECT_EQ(mixed.load(), 0);
}
