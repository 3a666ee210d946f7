/*
 * Runs one hand of a three-chair card game as a state machine: bidding, trump choice, bury,
 * tricks, result. start() deals and opens the bidding; from then on both onRequest() for a player
 * and tick() for bots and timeouts end in the same doBid, doTrump, doBury and doPlay steps, so
 * automatic play passes the same checks. A step tests phase and chair first, then changes state,
 * queues its messages in m_out for takeOutgoing() and hands the turn on with beginTurn(). A hand
 * is 36 fixed slots in which 0 marks an empty one.
 */
#include "tools/standin/table/TableGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "table/CardRules.h"
#include "table/TableProto.h"
#include "tools/standin/StandinWire.h"

namespace standin {

using namespace cardrules;

namespace {

// The format must consume exactly two unsigned values, in the order chair, sub.
void logLine(const char* fmt, unsigned chair, unsigned sub) {
  std::fprintf(stderr, "table game: ");
  std::fprintf(stderr, fmt, chair, sub);
  std::fprintf(stderr, "\n");
}

// The rank number indexes the names directly: rank 1 is the two, rank 6 the seven, rank 13 the
// ace. So 0x26 reads as "H7", and an empty slot as "--".
std::string cardText(uint8_t c) {
  if (c == kBigJoker) return "BJ";
  if (c == kSmallJoker) return "SJ";
  if (!isCard(c)) return "--";
  static const char* suits = "DCHS";
  static const char* ranks[] = {"", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
  return std::string(1, suits[suitOf(c) >> 4]) + ranks[rankOf(c)];
}

// Slots that hold no card are skipped, so a 36-slot hand can be passed whole at any point of the
// hand.
std::string cardsText(const uint8_t* cards, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (!isCard(cards[i])) continue;
    if (!s.empty()) s += ' ';
    s += cardText(cards[i]);
  }
  return s;
}

std::string cardsText(const std::vector<uint8_t>& v) { return cardsText(v.data(), v.size()); }

const char* suitName(uint8_t suit) {
  switch (suit) {
    case 0x00: return "diamonds";
    case 0x10: return "clubs";
    case 0x20: return "hearts";
    default: return "spades";
  }
}

// A lower contract gives a higher level, and endHand() multiplies the stake by it: 80 gives 1, 60
// gives 2, 40 gives 3, 0 gives 4.
uint8_t levelOfContract(int score) {
  if (score >= 75) return 1;
  if (score >= 45) return 2;
  if (score >= 5) return 3;
  return 4;
}

// Strength of a play's top card within its class.
int topStrength(const std::vector<uint8_t>& cards, uint8_t nt) {
  // Sorted on a copy, highest play key first, so the caller's order stays. Trumps and side cards
  // are measured on different scales; compare two results only when both plays are of the same
  // class.
  std::vector<uint8_t> s = cards;
  sortByPlayKey(s.data(), s.size(), nt);
  uint8_t top = s.empty() ? 0 : s[0];
  return isTrump(top, nt) ? getZhuPaiTuoLaJiValue(top, nt) : rankOf(top);
}

// Copies up to `limit` bytes of a vector (an empty one copies nothing).
void copyOut(uint8_t* dst, const std::vector<uint8_t>& v, size_t limit) {
  if (!v.empty()) std::memcpy(dst, v.data(), std::min(limit, v.size()));
}

// The 92 cards of the two packs, each twice.
bool isWholeDeck(const std::vector<uint8_t>& cards) {
  if (cards.size() != static_cast<size_t>(kDeckSize)) return false;
  // With 46 different cards and no more than two copies of each, a size of 92 can only be reached
  // when every card is there exactly twice.
  int copies[256] = {};
  for (uint8_t c : cards)
    if (!isDeckCard(c) || ++copies[c] > 2) return false;
  return true;
}

// The one class that all the cards share, or HUASE_NONE for an empty or mixed play.
int playClass(const std::vector<uint8_t>& cards, uint8_t nt) {
  if (cards.empty()) return HUASE_NONE;
  int cls = cardClass(cards[0], nt);
  for (uint8_t c : cards)
    if (cardClass(c, nt) != cls) return HUASE_NONE;
  return cls;
}

}  // namespace

// The seed fixes the shuffle and the first bidder, so equal options deal the same hand again.
TableGame::TableGame(const TableOptions& options) : m_opt(options), m_rng(options.seed) {}

// One level, plus one for each full 40 points of margin. A banker with contract 80 against 30
// points gets 1 + 50 / 40 = 2, at most 3; catchers with 160 points against 80 get 1 + 80 / 40 = 3,
// at most 6.
uint8_t TableGame::resultLevel(bool bankerWon, int contract, int points) {
  if (bankerWon) return static_cast<uint8_t>(std::clamp(1 + (contract - points) / 40, 1, 3));
  return static_cast<uint8_t>(std::clamp(1 + (points - contract) / 40, 1, 6));
}

void TableGame::setClient(unsigned chair, bool client) {
  if (chair < 3) m_client[chair] = client;
}

// Copies the body into the queue, so callers may pass a local struct. A null body with size 0
// queues an empty message.
void TableGame::send(unsigned chair, uint16_t sub, const void* body, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(body);
  m_out.push_back({static_cast<uint16_t>(chair), sub, std::vector<uint8_t>(p, p + size)});
}

void TableGame::sendAll(uint16_t sub, const void* body, size_t size) {
  for (unsigned c = 0; c < 3; ++c) send(c, sub, body, size);
}

void TableGame::note(const std::string& line) { m_story.push_back(line); }

// Hands the queue over and leaves it empty, so each message is delivered once and in the order it
// was sent.
std::vector<TableMessage> TableGame::takeOutgoing() {
  std::vector<TableMessage> out;
  out.swap(m_out);
  return out;
}

void TableGame::start() {
  // A hand can only be dealt from Idle; a second call changes nothing.
  if (m_phase != Phase::Idle) return;
  std::vector<uint8_t> deck;
  for (int pack = 0; pack < 2; ++pack) {
    // Ranks 2 and 3, the threes and fours, are not in the game. That leaves 11 ranks in 4 suits
    // and 2 jokers, 46 cards a pack and 92 in all: 84 to deal and 8 for the bottom.
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 1; rank <= 13; ++rank)
        if (rank != 2 && rank != 3) deck.push_back(static_cast<uint8_t>(suit * 0x10 + rank));
    deck.push_back(kSmallJoker);
    deck.push_back(kBigJoker);
  }
  // A stacked deck is used in the order given, without a shuffle. Any other non-empty deck is
  // reported and replaced by a shuffled one, so the deal below can count on 92 valid cards.
  if (isWholeDeck(m_opt.deck)) {
    deck = m_opt.deck;
  } else {
    if (!m_opt.deck.empty())
      std::fprintf(stderr, "table game: a stacked deck of %zu bytes is not the deck, shuffled instead\n",
                   m_opt.deck.size());
    for (size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[m_rng() % (i + 1)]);
  }
  // Each hand gets 36 slots although 28 are dealt; slots 28 to 35 stay 0 until doBid() puts the
  // bottom there for the banker.
  for (unsigned c = 0; c < 3; ++c) m_hands[c].assign(36, 0);
  // Cards go round one at a time: deck[0], deck[3], deck[6] to chair 0, up to deck[83] in slot 27
  // of chair 2.
  for (size_t i = 0; i < 84; ++i) m_hands[i % 3][i / 3] = deck[i];
  std::copy(deck.begin() + 84, deck.end(), m_bottom);
  // The cell score before the deal: the table's header shows it when the deal begins.
  uint8_t cell[20] = {};
  const uint32_t cellScore = static_cast<uint32_t>(m_opt.cellScore);
  std::memcpy(cell + 4, &cellScore, 4);
  sendAll(SUB_CELL, cell, sizeof cell);
  for (unsigned c = 0; c < 3; ++c) {
    // Only the 28 dealt slots are sorted, which keeps the empty ones at the end, where the bottom
    // will go.
    sortByDealKey(m_hands[c].data(), 28);
    CMD_TableDeal d{};
    std::memcpy(d.cbCards, m_hands[c].data(), 28);
    send(c, SUB_DEAL, &d, sizeof d);
    note("deal chair " + std::to_string(c) + ": " + cardsText(m_hands[c]));
  }
  note("bottom: " + cardsText(m_bottom, 8));
  // Kept because playing sets the slots of m_hands to 0, while endHand() may still need the cards
  // as dealt.
  for (unsigned c = 0; c < 3; ++c) m_dealt[c].assign(m_hands[c].begin(), m_hands[c].begin() + 28);
  sendNotices(false);
  if (m_opt.extras.taskRecords) sendTaskRecord(0);
  m_firstBidder = static_cast<uint16_t>(m_rng() % 3);
  m_phase = Phase::Bidding;
  // No chair has bid yet, hence 0xFFFF as the bidder. The score 105 is one step above the highest
  // bid and stands for "no bid so far" in doBid() and botAct().
  CMD_TableBidTurn t{0xFFFF, m_firstBidder, 105, 0};
  sendAll(SUB_BID, &t, sizeof t);
  beginTurn(m_firstBidder);
}

// Every change of turn or phase that expects an action must come through here, or the next chair
// would inherit time already waited by the one before.
void TableGame::beginTurn(uint16_t chair) {
  m_current = chair;
  m_waited = 0;
}

double TableGame::timeoutFor() const {
  switch (m_phase) {
    case Phase::Bidding: return m_opt.bidTimeout + kTurnGrace;
    case Phase::Trump: return m_opt.trumpTimeout + kTurnGrace;
    case Phase::Bury: return m_opt.buryTimeout + kTurnGrace;
    default: return m_opt.playTimeout + kTurnGrace;
  }
}

void TableGame::tick(double seconds) {
  if (seconds < 0) return;
  // Several actions may fall into one long step; each restarts the turn clock.
  double left = seconds;
  // Time left over from one action counts towards the next: with a bot delay of 1, a step of 2.5
  // makes two bot moves and leaves 0.5 in m_waited. The limit of 1000 keeps a zero delay from
  // looping without end.
  for (int guard = 0; guard < 1000; ++guard) {
    // A chair above 2, such as 0xFFFF, means that nobody is to act.
    if (m_phase == Phase::Idle || m_phase == Phase::Ended || m_current > 2) return;
    double need = isBot(m_current) ? m_opt.botDelay : timeoutFor();
    if (m_waited + left < need) {
      m_waited += left;
      return;
    }
    // The wait may already be longer than the need, and the remaining time must not grow from
    // that.
    left -= std::max(0.0, need - m_waited);
    m_waited = need;
    // A player who ran out of time is marked first, and botAct() then makes the overdue move at
    // once.
    if (!isBot(m_current)) enterTrustee(m_current);
    botAct();
  }
}

// Announced once; the mark stays until the player takes it back with SUB_TRUSTEE and flag 0.
void TableGame::enterTrustee(unsigned chair) {
  if (chair > 2 || m_trustee[chair]) return;
  m_trustee[chair] = true;
  CMD_TableTrustee t{static_cast<uint16_t>(chair), 1, 0};
  sendAll(SUB_TRUSTEE, &t, sizeof t);
  note("chair " + std::to_string(chair) + " timed out: automatic play");
}

void TableGame::botAct() {
  unsigned c = m_current;
  const std::vector<uint8_t>& h = m_hands[c];
  switch (m_phase) {
    case Phase::Bidding: {
      // Strength: jokers and sevens count double, twos and aces once.
      int strength = 0;
      for (uint8_t card : h) {
        if (!isCard(card)) continue;
        if (isJoker(card) || rankOf(card) == 6) strength += 2;
        else if (rankOf(card) == 1 || rankOf(card) == 13) strength += 1;
      }
      // The lowest contract this hand will go down to: strength 14 or less stops at 100, strength
      // 20 at 70, and from 26 on the floor of 40 holds.
      int target = std::max(40, 100 - 5 * std::max(0, strength - 14));
      int next = m_callScore > 100 ? 100 : m_callScore - 5;
      // The first bidder may not pass, so it opens with 100 however weak the hand is.
      bool first = m_callScore == 105;
      if (first || (next >= target && next >= 5)) doBid(c, static_cast<uint8_t>(first ? 100 : next));
      else doBid(c, 1);
      break;
    }
    case Phase::Trump: {
      int count[4] = {};
      for (uint8_t card : h)
        if (isCard(card) && !isJoker(card) && rankOf(card) != 6 && rankOf(card) != 1) ++count[suitOf(card) >> 4];
      // Jokers, sevens and twos were left out of the count. Starting from spades with a strict
      // comparison gives spades every tie they share; between other suits the lower number wins,
      // so 6 diamonds, 6 clubs, 5 hearts and 5 spades choose diamonds.
      int best = 3;
      for (int s = 0; s < 4; ++s)
        if (count[s] > count[best]) best = s;
      doTrump(c, static_cast<uint8_t>(best << 4));
      break;
    }
    case Phase::Bury: {
      std::vector<uint8_t> cards;
      for (uint8_t card : h)
        if (isCard(card)) cards.push_back(card);
      // The lowest side cards, points kept back where possible.
      std::stable_sort(cards.begin(), cards.end(), [this](uint8_t a, uint8_t b) {
        // The 10000 puts trumps behind the side cards, and each point a card carries moves it back
        // by 20. doBury() then takes the first eight of the sorted cards.
        int ka = playKey(a, m_trump) + (isTrump(a, m_trump) ? 10000 : 0) + cardPoints(a) * 20;
        int kb = playKey(b, m_trump) + (isTrump(b, m_trump) ? 10000 : 0) + cardPoints(b) * 20;
        return ka < kb;
      });
      doBury(c, cards.data());
      break;
    }
    case Phase::Play: {
      uint8_t out[kMaxPlay];
      // An empty trick means that this chair leads; otherwise it must answer m_leadCards.
      size_t n = m_trick.empty() ? chooseLead(h.data(), h.size(), m_trump, out)
                                 : chooseFollow(h.data(), h.size(), m_leadCards.size(), m_leadCards.data(), m_trump, out);
      if (n == 0 || !doPlay(c, out, n)) {
        logLine("chair %u: no legal play found (phase %u)", c, 4);
        // With no chair to act, tick() returns and doPlay() refuses everyone, so the hand halts
        // here instead of trying the same move again.
        m_current = 0xFFFF;
      }
      break;
    }
    default:
      break;
  }
}

// The size is tested before the body is read, since an empty request may come with a null body. A
// refused request is logged and leaves the state of the hand as it was.
bool TableGame::onRequest(unsigned chair, uint16_t sub, const uint8_t* body, size_t size) {
  if (chair > 2 || (!body && size != 0)) return false;
  bool ok = false;
  switch (sub) {
    case SUB_BID:
      ok = size == sizeof(CMD_TableBid) && doBid(chair, body[0]);
      break;
    case SUB_TRUMP:
      ok = size == sizeof(CMD_TableChooseTrump) && doTrump(chair, body[0]);
      break;
    case SUB_CONCEDE:
      ok = doConcede(chair);
      break;
    case SUB_BURY: {
      CMD_TableBury r;
      if (size == sizeof r) {
        std::memcpy(&r, body, sizeof r);
        ok = r.cbCount == 8 && doBury(chair, r.cbCards);
      }
      break;
    }
    case SUB_PLAY: {
      CMD_TablePlayCards r;
      if (size == sizeof r) {
        std::memcpy(&r, body, sizeof r);
        // The chair named in the body must be the one the request came from; doPlay() checks the
        // cards themselves.
        ok = r.wChair == chair && r.cbCount >= 1 && r.cbCount <= 28 && doPlay(chair, r.cbCards, r.cbCount);
      }
      break;
    }
    case SUB_TRUSTEE: {
      CMD_TableTrustee r;
      if (size == sizeof r) {
        std::memcpy(&r, body, sizeof r);
        // A player can only switch automatic play off, and only for their own chair. If it is that
        // chair's turn, the clock starts again so they get the full time.
        if (r.wChair == chair && r.cbFlag == 0 && m_trustee[chair]) {
          m_trustee[chair] = false;
          if (m_current == chair) m_waited = 0;
          sendAll(SUB_TRUSTEE, &r, sizeof r);
          ok = true;
        }
      }
      break;
    }
    default:
      break;
  }
  if (!ok) logLine("request refused from chair %u, sub %u", chair, sub);
  return ok;
}

// The auction runs downwards: each bid must be below the last one, and the lowest bidder becomes
// banker with that bid as contract.
bool TableGame::doBid(unsigned chair, uint8_t score) {
  if (m_phase != Phase::Bidding || chair != m_current) return false;
  // A score of 1 is a pass. Real bids are 0 and the multiples of 5 up to 100, so the two cannot be
  // confused.
  bool pass = score == 1;
  if (pass) {
    if (m_callScore == 105) return false;  // the first bidder must bid
  } else if (!(score == 0 || (score % 5 == 0 && score >= 5 && score <= 100)) || score >= m_callScore) {
    return false;
  }
  if (pass) {
    m_passed[chair] = true;
    note("chair " + std::to_string(chair) + " passes");
  } else {
    m_callScore = score;
    m_lastBidder = static_cast<uint16_t>(chair);
    m_level = levelOfContract(score);
    note("chair " + std::to_string(chair) + " bids " + std::to_string(score));
  }
  // Next bidder: the next chair that has not passed.
  uint16_t next = 0xFFFF;
  // The search goes up to k = 3, back to the chair itself, so a sole remaining bidder is found as
  // its own successor.
  for (unsigned k = 1; k <= 3; ++k) {
    unsigned c = (chair + k) % 3;
    if (!m_passed[c]) {
      next = static_cast<uint16_t>(c);
      break;
    }
  }
  // A bid of 0 cannot be beaten and ends the auction at once. Otherwise it ends when the turn
  // would return to the last bidder: chair 0 bids 100, chair 1 bids 95, chairs 2 and 0 pass, and
  // chair 1 is banker at 95.
  bool ended = m_callScore == 0 || next == m_lastBidder || next == 0xFFFF;
  CMD_TableBidTurn t{static_cast<uint16_t>(chair), ended ? static_cast<uint16_t>(0xFFFF) : next, score, m_level};
  sendAll(SUB_BID, &t, sizeof t);
  if (!ended) {
    beginTurn(next);
    return true;
  }
  m_banker = m_lastBidder;
  m_contract = m_callScore;
  std::vector<uint8_t>& h = m_hands[m_banker];
  // Fills the banker's eight spare slots, so from here until the bury the banker holds 36 cards.
  // The message below shows the bottom to all three chairs.
  std::copy(m_bottom, m_bottom + 8, h.begin() + 28);
  CMD_TableBankerInfo b{};
  b.wBanker = m_banker;
  b.cbBankerScore = static_cast<uint8_t>(m_contract);
  std::memcpy(b.cbBackCard, m_bottom, 8);
  b.cbPublicLevel = m_level;
  b.dwMayConcede = 1;
  sendAll(SUB_BANKER, &b, sizeof b);
  note("banker: chair " + std::to_string(m_banker) + ", contract " + std::to_string(m_contract));
  m_phase = Phase::Trump;
  beginTurn(m_banker);
  return true;
}

bool TableGame::doTrump(unsigned chair, uint8_t suit) {
  if (m_phase != Phase::Trump || chair != m_banker) return false;
  if (suit != 0x00 && suit != 0x10 && suit != 0x20 && suit != 0x30) return false;
  m_trump = suit;
  // Diamonds are suit 0, so the value of m_trump alone cannot tell a named trump from none.
  m_trumpNamed = true;
  CMD_TableTrumpSuit t{suit};
  sendAll(SUB_TRUMP, &t, sizeof t);
  note(std::string("trump: ") + suitName(suit));
  m_phase = Phase::Bury;
  beginTurn(m_banker);
  return true;
}

bool TableGame::doConcede(unsigned chair) {
  // The client offers the concession from the banker's message until the bury goes out.
  if ((m_phase != Phase::Trump && m_phase != Phase::Bury) || chair != m_banker) return false;
  m_conceded = true;
  sendAll(SUB_CONCEDED, nullptr, 0);
  note("banker concedes");
  // Nothing has been buried yet, so the bottom takes its place for the result message that
  // endHand() fills from m_buried.
  std::copy(m_bottom, m_bottom + 8, m_buried);
  endHand();
  return true;
}

bool TableGame::takeFromHand(unsigned chair, const uint8_t* cards, size_t count) {
  // Works on a copy, so a missing card leaves the hand untouched. Each card found is set to 0 at
  // once, so naming the same card twice needs both copies; the isCard() test keeps a 0 from
  // matching an empty slot.
  std::vector<uint8_t> h = m_hands[chair];
  for (size_t i = 0; i < count; ++i) {
    auto it = isCard(cards[i]) ? std::find(h.begin(), h.end(), cards[i]) : h.end();
    if (it == h.end()) return false;
    *it = 0;
  }
  m_hands[chair] = h;
  return true;
}

bool TableGame::doBury(unsigned chair, const uint8_t* cards) {
  if (m_phase != Phase::Bury || chair != m_banker) return false;
  if (!takeFromHand(chair, cards, 8)) return false;
  std::copy(cards, cards + 8, m_buried);
  for (unsigned c = 0; c < 3; ++c) {
    CMD_TableBuried b{};
    b.cbCount = 8;
    // Only the banker sees which cards were buried; the others get the count with zeros for cards.
    if (c == m_banker) std::memcpy(b.cbCards, cards, 8);
    send(c, SUB_BURIED, &b, sizeof b);
  }
  note("buried: " + cardsText(cards, 8));
  sendAll(SUB_PLAY_BEGINS, nullptr, 0);
  m_phase = Phase::Play;
  m_leader = m_banker;
  beginTurn(m_banker);
  return true;
}

bool TableGame::doPlay(unsigned chair, const uint8_t* cardsIn, size_t count) {
  if (m_phase != Phase::Play || chair != m_current || count == 0 || count > kMaxPlay) return false;
  std::vector<uint8_t> cards(cardsIn, cardsIn + count);
  // Highest first, so cards.back() below is the lowest card of the play.
  sortByPlayKey(cards.data(), cards.size(), m_trump);
  std::vector<uint8_t>& h = m_hands[chair];
  {
    // Ownership is proved on a copy before any rule is applied. The calls of takeFromHand()
    // further down rely on this and do not look at its result.
    std::vector<uint8_t> probe = h;
    for (uint8_t c : cards) {
      auto it = isCard(c) ? std::find(probe.begin(), probe.end(), c) : probe.end();
      if (it == probe.end()) return false;
      *it = 0;
    }
  }
  bool leading = m_trick.empty();
  if (leading) {
    if (!canLead(cards.size(), cards.data(), m_trump)) return false;
  } else if (!isFollowAllowedCards(h.data(), h.size(), m_leadCards.size(), m_leadCards.data(), m_trump,
                                   cards.data(), cards.size())) {
    return false;
  }

  uint16_t nextChair = static_cast<uint16_t>((chair + 1) % 3);
  if (leading) {
    int type = checkOutCardType(cards.size(), cards.data(), m_trump);
    // A lead of type POKER_SHUAI stands only if no other chair holds a trump above its lowest
    // card. If one does, only that lowest card is played, as a POKER_DAN lead, and the rest stays
    // in the hand.
    if (type == POKER_SHUAI && cards.size() > 1) {
      uint8_t lowest = cards.back();
      int lowValue = getZhuPaiTuoLaJiValue(lowest, m_trump);
      bool beaten = false;
      for (unsigned o = 0; o < 3 && !beaten; ++o) {
        if (o == chair) continue;
        for (uint8_t c : m_hands[o])
          if (isTrump(c, m_trump) && getZhuPaiTuoLaJiValue(c, m_trump) > lowValue) beaten = true;
      }
      if (beaten) {
        CMD_TableThrowResult r{};
        r.wCurrentChair = nextChair;
        r.cbTried = static_cast<uint8_t>(cards.size());
        r.cbChair = static_cast<uint8_t>(chair);
        r.cbStands = 1;
        copyOut(r.cbCards, cards, 28);
        // This message takes the place of SUB_PLAY for the cut-down lead. It shows all the cards
        // that were tried, not just the one that is played.
        sendAll(SUB_THROW, &r, sizeof r);
        note("chair " + std::to_string(chair) + " throws " + cardsText(cards) + ": cut down to " + cardText(lowest));
        cards.assign(1, lowest);
        takeFromHand(chair, cards.data(), 1);
        m_leader = static_cast<uint16_t>(chair);
        m_leadCards = cards;
        m_leadType = POKER_DAN;
        m_trick.push_back({static_cast<uint16_t>(chair), cards});
        ++m_plays;
        beginTurn(nextChair);
        return true;
      }
    }
    m_leader = static_cast<uint16_t>(chair);
    m_leadCards = cards;
    m_leadType = type;
  }
  takeFromHand(chair, cards.data(), cards.size());
  m_trick.push_back({static_cast<uint16_t>(chair), cards});
  ++m_plays;
  bool over = m_trick.size() == 3;
  uint16_t winner = 0xFFFF;
  if (over) {
    // Judge the trick.
    size_t best = 0;
    int leadType = m_leadType;
    for (size_t i = 1; i < 3; ++i) {
      const std::vector<uint8_t>& f = m_trick[i].cards;
      const std::vector<uint8_t>& b = m_trick[best].cards;
      // A POKER_SHUAI lead that got this far has already been found unbeatable, so the leader
      // keeps the trick.
      if (leadType == POKER_SHUAI) break;
      int fType = checkOutCardType(f.size(), f.data(), m_trump);
      // A play of another type than the lead, or one of mixed classes, cannot win.
      if (fType != leadType) continue;
      int fClass = playClass(f, m_trump), bClass = playClass(b, m_trump);
      if (fClass == HUASE_NONE) continue;
      if (fClass == bClass) {
        // With two packs the same card can be played twice; the strict comparison leaves the trick
        // to whoever played it first.
        if (topStrength(f, m_trump) > topStrength(b, m_trump)) best = i;
      } else if (fClass == HUASE_ZHU) {
        best = i;
      }
    }
    winner = m_trick[best].chair;
  }
  CMD_TableCardsPlayed p{};
  p.wOutChair = static_cast<uint16_t>(chair);
  // Every hand holds 28 cards after the bury, so looking at chair 0 is enough as long as all
  // chairs play the same number of cards to a trick.
  bool last = over && std::none_of(m_hands[0].begin(), m_hands[0].end(), [](uint8_t c) { return c != 0; });
  p.wCurrentChair = over ? (last ? static_cast<uint16_t>(0xFFFF) : winner) : nextChair;
  p.wFirstOut = m_leader;
  p.wOneOut = over ? winner : m_leader;
  p.bTurnOver = over ? 1 : 0;
  p.cbCount = static_cast<uint8_t>(cards.size());
  copyOut(p.cbCards, cards, 28);
  sendAll(SUB_PLAY, &p, sizeof p);
  if (!over) {
    beginTurn(nextChair);
    return true;
  }
  // finishTrick() reads m_lastWinner, and endHand() needs both that and the trick which
  // finishTrick() adds to m_history, so this order must stay.
  m_lastWinner = winner;
  finishTrick();
  if (last) {
    endHand();
  } else {
    m_leader = winner;
    beginTurn(winner);
  }
  return true;
}

uint8_t TableGame::pointsLevel() const {
  // Level 0 as long as the contract holds; at contract 80, 80 points give level 1 and 120 give
  // level 2.
  if (m_points < m_contract) return 0;
  return resultLevel(false, m_contract, m_points);
}

void TableGame::finishTrick() {
  std::string line = "trick " + std::to_string(m_history.size() + 1) + ":";
  int gained = 0;
  for (const Play& p : m_trick) {
    line += " [" + std::to_string(p.chair) + "] " + cardsText(p.cards);
    for (uint8_t c : p.cards) gained += cardPoints(c);
  }
  line += " -> chair " + std::to_string(m_lastWinner);
  // Only the catchers collect points. A trick won by the banker adds nothing and sends no
  // SUB_POINTS.
  if (m_lastWinner != m_banker && gained > 0) {
    m_points += gained;
    // The list stops at 28 cards, the room the messages have for it; m_points still counts the
    // points of cards beyond that.
    for (const Play& p : m_trick)
      for (uint8_t c : p.cards)
        if (cardPoints(c) > 0 && m_pointCards.size() < 28) m_pointCards.push_back(c);
    CMD_TablePoints pt{};
    pt.cbGained = static_cast<uint8_t>(gained);
    pt.cbCount = static_cast<uint8_t>(m_pointCards.size());
    copyOut(pt.cbCards, m_pointCards, 28);
    pt.cbLevel = pointsLevel();
    sendAll(SUB_POINTS, &pt, sizeof pt);
    line += ", catchers +" + std::to_string(gained) + " = " + std::to_string(m_points);
  }
  note(line);
  m_history.push_back(m_trick);
  // An empty m_trick is what tells doPlay() and botAct() that the next play is a lead.
  m_trick.clear();
  m_leadCards.clear();
}

void TableGame::endHand() {
  int multiple = std::max<int>(1, m_level);
  // With a cell score of 100 and level 2 the stake is 200: a winning banker gets 400 and each
  // catcher loses 200, or the reverse. Conceding costs the banker only 200, with 100 to each
  // catcher. The table fee comes off all three results afterwards.
  int32_t stake = m_opt.cellScore * multiple;
  int32_t gross[3] = {0, 0, 0};
  m_kouDi = 0;
  if (m_conceded) {
    m_bankerWin = false;
    for (unsigned c = 0; c < 3; ++c) gross[c] = c == m_banker ? -stake : stake / 2;
  } else {
    const std::vector<Play>& final = m_history.back();
    if (m_lastWinner != m_banker) {
      int bottomPoints = 0;
      for (uint8_t c : m_buried) bottomPoints += cardPoints(c);
      int type = checkOutCardType(final[0].cards.size(), final[0].cards.data(), m_trump);
      // Catchers who win the last trick also get the buried points, times 4 if its lead was
      // POKER_DUI or POKER_TUOLAJI, else times 2. Added before the win is decided, the bonus can
      // break the contract: 30 points and 15 buried under a POKER_DUI lead make 90, enough against
      // 80.
      m_kouDi = bottomPoints * ((type == POKER_DUI || type == POKER_TUOLAJI) ? 4 : 2);
      m_points += m_kouDi;
    }
    m_bankerWin = m_points < m_contract;
    for (unsigned c = 0; c < 3; ++c)
      gross[c] = (c == m_banker ? 2 * stake : -stake) * (m_bankerWin ? 1 : -1);
    CMD_TableLastTrick lt{};
    lt.wWinner = m_lastWinner;
    lt.cbCount = static_cast<uint8_t>(final[0].cards.size());
    for (const Play& p : final) copyOut(lt.cbCards[p.chair], p.cards, 28);
    sendAll(SUB_LAST_TRICK, &lt, sizeof lt);
  }
  CMD_TableHandEnd e{};
  for (unsigned c = 0; c < 3; ++c) {
    m_result[c] = gross[c] - m_opt.tableFee;
    e.lScore[c] = m_result[c];
  }
  e.lEndPoint = m_points;
  e.lTableFee = m_opt.tableFee;
  e.lEndValue = m_opt.cellScore;
  e.lKouDi = m_kouDi;
  e.cbMultiple = static_cast<uint8_t>(multiple);
  e.bBankerWin = m_bankerWin ? 1 : 0;
  std::memcpy(e.cbBottom, m_buried, 8);
  const TableExtras& x = m_opt.extras;
  // A number of 0 switches this record off. The cards come from m_dealt, since m_hands has been
  // played empty by now unless the banker conceded.
  if (x.breakThroughChair >= 0 && x.breakThroughChair < 3 && x.breakThroughNumber != 0) {
    tagSeatEndRecord& r = e.seat[x.breakThroughChair];
    r.cbSpecialCount = x.breakThroughNumber;
    copyOut(r.cbCards, m_dealt[x.breakThroughChair], 28);
    r.lAmount = x.breakThroughAmount;
  }
  // A concession is a loss by one level.
  e.cbLevel = m_conceded ? 1 : resultLevel(m_bankerWin, m_contract, m_points);
  sendAll(SUB_HAND_END, &e, sizeof e);
  if (x.taskRecords) sendTaskRecord(1);
  sendNotices(true);
  if (x.endKind == 6 || x.endKind == 7) {
    // The same 20-byte layout as the message in start(), but with the end kind in the first two
    // bytes, which are 0 there.
    uint8_t kind[20] = {};
    const uint32_t cellScore = static_cast<uint32_t>(m_opt.cellScore);
    std::memcpy(kind, &x.endKind, 2);
    std::memcpy(kind + 4, &cellScore, 4);
    sendAll(SUB_CELL, kind, sizeof kind);
  }
  note("result: catchers " + std::to_string(m_points) + " of " + std::to_string(m_contract) +
       (m_kouDi ? " (bottom bonus " + std::to_string(m_kouDi) + ")" : std::string()) + ", " +
       (m_bankerWin ? "banker wins" : "banker loses") + "; gold " + std::to_string(m_result[0]) + " / " +
       std::to_string(m_result[1]) + " / " + std::to_string(m_result[2]));
  // Ended makes every game step refuse and stops tick(); the messages queued above still wait for
  // takeOutgoing().
  m_phase = Phase::Ended;
  m_current = 0xFFFF;
}

// Gives one chair the whole state it needs to rejoin, and returns the matching scene code. It
// shows no other chair's hand. Idle and Ended return 0 with an empty body.
uint8_t TableGame::snapshot(unsigned chair, std::vector<uint8_t>* body) const {
  if (!body || chair > 2) return 0;
  body->clear();
  const std::vector<uint8_t>& h = m_hands[chair];
  switch (m_phase) {
    case Phase::Bidding: {
      CMD_TableSceneBid s{};
      s.dwCellScore = static_cast<uint32_t>(m_opt.cellScore);
      s.cbPublicLevel = m_level;
      s.wBidChair = m_lastBidder;
      s.wNextChair = m_current;
      s.cbCallScore = m_callScore;
      // During the bidding only the 28 dealt slots can hold cards; the later scenes send all 36.
      std::memcpy(s.cbCards, h.data(), 28);
      body->assign(reinterpret_cast<uint8_t*>(&s), reinterpret_cast<uint8_t*>(&s) + sizeof s);
      return GS_BID;
    }
    case Phase::Trump:
    case Phase::Bury: {
      CMD_TableSceneTrump s{};
      s.dwCellScore = static_cast<uint32_t>(m_opt.cellScore);
      s.wBanker = m_banker;
      s.cbTrump = m_trump;
      std::memcpy(s.cbCards, h.data(), 36);
      s.cbBankerScore = static_cast<uint8_t>(m_contract);
      s.cbPublicLevel = m_level;
      body->assign(reinterpret_cast<uint8_t*>(&s), reinterpret_cast<uint8_t*>(&s) + sizeof s);
      // The scene code names the last step done: while the banker is choosing trump it is
      // GS_BANKER, and during the bury GS_TRUMP.
      return m_phase == Phase::Trump ? GS_BANKER : GS_TRUMP;
    }
    case Phase::Play: {
      // One per call: the game servers' io threads take snapshots of their tables at once.
      CMD_TableScenePlay s{};
      s.dwCellScore = static_cast<uint32_t>(m_opt.cellScore);
      s.wBanker = m_banker;
      s.wCurrentChair = m_current;
      s.wOneOut = m_leader;
      if (chair == m_banker) std::memcpy(s.cbBottom, m_buried, 8);
      s.cbTrump = m_trump;
      copyOut(s.cbLeadCards, m_leadCards, 28);
      s.cbScoreCount = static_cast<uint8_t>(m_pointCards.size());
      copyOut(s.cbScoreCards, m_pointCards, 28);
      std::memcpy(s.cbHandCards, h.data(), 36);
      const std::vector<Play>* current = &m_trick;
      // Between two tricks the last finished one is shown, so the table is not bare after a
      // rejoin.
      if (m_trick.empty() && !m_history.empty()) current = &m_history.back();
      for (const Play& p : *current) {
        s.cbTurnCount[p.chair] = static_cast<uint8_t>(p.cards.size());
        copyOut(s.cbTurnCards[p.chair], p.cards, 28);
      }
      s.dwGamePoint = static_cast<uint32_t>(m_points);
      s.cbScoreLevel = pointsLevel();
      s.cbBankerScore = static_cast<uint8_t>(m_contract);
      s.cbPublicLevel = m_level;
      s.cbOutHandCount = static_cast<uint8_t>(std::min(m_plays, 84));
      for (size_t t = 0; t < m_history.size() && t < 28; ++t) {
        for (const Play& p : m_history[t]) {
          s.cbHistoryCount[t][p.chair] = static_cast<uint8_t>(p.cards.size());
          copyOut(s.cbHistoryCards[t][p.chair], p.cards, 28);
        }
      }
      body->assign(reinterpret_cast<uint8_t*>(&s), reinterpret_cast<uint8_t*>(&s) + sizeof s);
      return GS_PLAY;
    }
    default:
      return 0;
  }
}

TableExtras TableExtras::all() {
  TableExtras x;
  x.notices = {
      {1, "恭喜玩家吊丝级高手连胜三局，获得500礼券！", false},
      {64, "再赢1局可得10话费点", false},
      {16, "今晚八点比赛场开放，冠军独享10000金币", true},
      {128, "连胜奖励：3笑点已到账", true},
      {17, "新赛季开启，排行榜前十名送礼券", true},
  };
  x.taskRecords = true;
  x.breakThroughChair = 0;
  x.endKind = 6;
  return x;
}

// Each notice is a type and a byte length, two bytes each, followed by the GB text without a
// terminator. The cut at 1024 also keeps the length within its two bytes.
void TableGame::sendNotices(bool atEnd) {
  for (const TableNotice& n : m_opt.extras.notices) {
    if (n.atEnd != atEnd) continue;
    std::string text = utf8ToGb(n.text);
    if (text.size() > 1024) text.resize(1024);
    std::vector<uint8_t> body(4 + text.size());
    const uint16_t type = n.type, length = static_cast<uint16_t>(text.size());
    std::memcpy(body.data(), &type, 2);
    std::memcpy(body.data() + 2, &length, 2);
    std::memcpy(body.data() + 4, text.data(), text.size());
    sendAll(300, body.data(), body.size());
  }
}

void TableGame::sendTaskRecord(int32_t state) {
  const TableExtras& x = m_opt.extras;
  // The body always has 412 bytes, and whatever is not written stays 0. The text starts at byte 28
  // and is cut at 255 bytes, so a zero always follows it.
  std::vector<uint8_t> body(412, 0);
  std::memcpy(body.data() + 8, &x.taskGold, 4);
  std::memcpy(body.data() + 12, &x.taskCoupons, 4);
  std::memcpy(body.data() + 16, &x.taskType, 4);
  std::memcpy(body.data() + 20, &state, 4);
  std::string text = utf8ToGb(x.taskText);
  if (text.size() > 255) text.resize(255);
  std::memcpy(body.data() + 28, text.data(), text.size());
  sendAll(411, body.data(), body.size());
  note(std::string("task record, state ") + (state ? "1 (completed)" : "0 (current)"));
}

}  // namespace standin
