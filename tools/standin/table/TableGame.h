// The stand-in game server's table game: one hand of three seats, without sockets.
//
// The host (the stand-in game server, or a test) feeds the clients' main-100 requests in with
// onRequest(), drives time with tick(), and sends what takeOutgoing() returns to each seat as
// main 100 packets. Seats without a client, and seats in automatic play, are played by bots that
// choose their cards with the client's own rules. Not thread-safe: the host serialises calls.
//
// Hosting a hand:
//   TableGame game({seed});  game.setClient(chair, true) for each chair with a connection;
//   game.start();
//   on each main-100 packet of a seated client:  game.onRequest(chair, sub, body);
//   from a timer (any period):                   game.tick(elapsed seconds);
//   after either:  for (auto& m : game.takeOutgoing()) send main 100, m.sub, m.body to chair m.seat
//                  (drop it when that chair has no connection);
//   a client that comes back:  status = game.snapshot(chair, &body), sent as the game scene
//                  (hand status byte + body) when status is nonzero;
//   once finished():  goldChange(chair) is each chair's gold change (table fee taken).
// The client paces table messages 0.5 s apart itself, so the host may send them at once; a
// dropped chair simply times out into automatic play.
//
// Rule choices (everything the client does not fix), in one place:
// - Cell score: at hand start, before the deal, sub 600 to every chair, 20
//   bytes: u16 kind 0, the cell score as u32 at offset 4, the rest zero (kind 0 never touches the
//   return-to-lobby code).
// - Deal: 92 cards shuffled by the seed (mt19937), 28 to each chair in turn, the last 8 are the
//   bottom; a stacked deck (TableOptions::deck, the 92 cards in dealing order) replaces the
//   shuffle. Hand number n (from the seed) makes chair n % 3 the first bidder.
// - Bidding: the first turn message carries called score 105 and no bidder (0xFFFF). A bid must be
//   below the current called score, a multiple of 5 from 100 down to 5, or 0; 1 is a pass; the
//   first bidder cannot pass. Chairs bid in turn (0, 1, 2, 0, ...) skipping those who passed. It
//   ends with a bid of 0, or when every other chair has passed after the last bid: the last bidder
//   is the banker at his bid (the contract: the points the catchers must reach). Each turn message
//   carries the score just bid (1 for a pass) and the multiplier level of the contract.
// - Multiplier level of a contract: 75..100 level 1, 45..74 level 2, 5..44 level 3, 0 level 4; the
//   hand's multiplier is the level (1..4).
// - The banker gets the bottom at once (sub 53 to everybody, may concede always 1), then names the
//   trump (sub 56) and buries any 8 cards (sub 55); until the bury is in he may concede instead
//   (sub 57: sub 71 and the hand end), as the client offers it while he buries. Sub 61 carries the
//   buried cards to the banker only, zeros to the others; sub 59 follows and the banker leads.
// - Plays: a lead must pass the client's lead rule, a follow the client's follow rule with its
//   forced preselection (the same functions), and the cards must be in the hand.
// - Throws: a lead of several trumps that is neither pair nor tractor stands when no other chair
//   holds a trump stronger than its lowest card (trump strength = the tractor value); otherwise it
//   is cut down to that lowest card (sub 67, r = 1) and the other cards go back to the hand.
// - Trick winner: a follow beats the best play so far when it has the lead's shape (single, pair,
//   or a tractor of the same length) and either is of the best play's class with a higher top
//   card, or is all trumps against side cards. Top cards compare by trump strength (trumps; the
//   sevens and twos of the side suits are equal among themselves) or by rank (side cards). Equal
//   plays: the earlier wins. A standing throw wins its trick.
// - Points: fives 5, tens 10, kings 10 (200 in the deck). The catchers (the two other chairs) score
//   the points of the tricks they win; after each such trick sub 63 carries the points gained, all
//   point cards taken so far and the points level.
// - Points level (sub 63, snapshots): 0 below the contract, then 1 + (points - contract) / 40, at
//   most 6.
// - Bottom bonus: when a catcher wins the final trick, the bottom's points times 2 (times 4 when
//   the final lead was a pair or a tractor) are added to the catchers' points.
// - Result: the banker wins when the catchers' points (bonus included) stay below the contract.
//   Stake = cell score x multiplier; the winner side takes: banker +2 stakes and each catcher -1,
//   or banker -2 and each catcher +1. A concession costs the banker 1 stake and gives each catcher
//   stake / 2. Every chair pays the table fee from its result (the wire carries result - fee).
// - Result level (sub 65): a banker's win by the margin m = contract - points: 1 below 40, 2 from
//   40, 3 from 80 (the client's voices "guozhuang", "xiaoguang", "qingguang"); a loss: 1 +
//   (points - contract) / 40, at most 6 ("ji1".."ji6"); a concession is a loss of level 1. The
//   further end figure (`m_iEndValue`) is the cell score, which the result screen shows under its
//   cell-score caption.
// - Extras (TableOptions::extras, all off by default): sub 300 notices (u16 type, u16 length L, L
//   bytes of GB2312; L at most 1024) right after the deal or right after the end record; sub 411
//   task records (412 bytes: gold at 8, coupons at 12, type at 16, state at 20, the GB2312 text
//   at 28, zero-terminated within 256 bytes), state 0 after the deal and state 1 after the end
//   record; a break-through on one chair's end record (byte 8 its number, then its 28 dealt
//   cards, the amount at byte 48); and sub 600 of kind 6 or 7 after the end record, the cell score
//   at offset 4 as in kind 0.
// - Time: a client seat that does not act within its turn goes into automatic play (sub 69, flag
//   1, to everybody) and is played for; sub 69 from the client with flag 0 takes it out (sub 69,
//   flag 0, to everybody). A turn lasts its time-out (bid 16 s, trump 40 s, bury 40 s, play 15 s;
//   none shorter than the client's countdown) plus kTurnGrace (3 s): the client's clock starts
//   when its paced queue hands the message on, at least 0.5 s after it went out. Bots act
//   TableOptions::botDelay (default 1 s) after their turn begins.
// - Snapshot: hand status 11 bidding, 12 banker known, 13 trump named, 14 playing; the current
//   trick is the trick in progress, or the one just finished while no card of the next is played;
//   the history holds every finished trick. The bottom is shown to the banker only.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace standin {

struct TableMessage {
  uint16_t seat;  // chair 0..2 that receives it
  uint16_t sub;   // main 100
  std::vector<uint8_t> body;
};

// What a server sends beside the hand itself; everything here is off by default.
struct TableNotice {
  // Sub 300 types: 1, 16, 17 broadcasts; 4 the match queue; 64 a win tip; 128 a completion tip;
  // 4096 the room closing.
  uint16_t type = 1;
  std::string text;    // UTF-8, sent in GB2312
  bool atEnd = false;  // false: right after the deal; true: right after the end record
};

struct TableExtras {
  std::vector<TableNotice> notices;
  // Sub 411 task records to every chair: state 0 after the deal, state 1 after the end record.
  bool taskRecords = false;
  std::string taskText = "赢得一局。";
  int32_t taskType = 1;
  int32_t taskGold = 100;
  int32_t taskCoupons = 2;
  // This chair's end record carries a break-through (-1: none): its number, its dealt cards and
  // the amount it takes.
  int breakThroughChair = -1;
  uint8_t breakThroughNumber = 3;
  int32_t breakThroughAmount = 3000;
  // 6 or 7: after the end record, sub 600 of that kind (the cell score at offset 4 as in kind 0);
  // 0: none.
  uint16_t endKind = 0;

  // Every extra at once, as the desktop program's table-extras road and --table-extras show them.
  static TableExtras all();
};

struct TableOptions {
  uint32_t seed = 1;
  int32_t cellScore = 10;
  int32_t tableFee = 2;
  double botDelay = 1.0;  // seconds a bot waits before it acts
  // Turn time-outs of a client seat; the server waits kTurnGrace longer.
  double bidTimeout = 16.0;
  double trumpTimeout = 40.0;
  double buryTimeout = 40.0;
  double playTimeout = 15.0;
  // The 92 cards in dealing order (chair i % 3 gets card i, the last 8 are the bottom) in place of
  // the shuffle; anything but the whole deck is ignored with a log line.
  std::vector<uint8_t> deck;
  TableExtras extras;
};

class TableGame {
 public:
  enum class Phase { Idle, Bidding, Trump, Bury, Play, Ended };
  // Seconds a client seat gets beyond its countdown before automatic play takes over.
  static constexpr double kTurnGrace = 3.0;
  // The level of the end record (sub 65) for a hand that was played out.
  static uint8_t resultLevel(bool bankerWon, int contract, int points);

  explicit TableGame(const TableOptions& options = {});

  // A chair with a client (true) or a bot (false, the default for every chair). Set before start().
  void setClient(unsigned chair, bool client);
  // Deals and opens the bidding. Messages: 51 to each chair, then the first 41.
  void start();
  // A client's main-100 request. False (with a log line) when refused; nothing changes then.
  bool onRequest(unsigned chair, uint16_t sub, const uint8_t* body, size_t size);
  bool onRequest(unsigned chair, uint16_t sub, const std::vector<uint8_t>& body) {
    return onRequest(chair, sub, body.data(), body.size());
  }
  // Lets time pass: bots act and client seats time out into automatic play.
  void tick(double seconds);
  // Everything queued since the last call, in order.
  std::vector<TableMessage> takeOutgoing();

  // The game scene for a reconnecting chair: returns the hand status (0 when no hand runs) and
  // fills the body.
  uint8_t snapshot(unsigned chair, std::vector<uint8_t>* body) const;

  Phase phase() const { return m_phase; }
  bool finished() const { return m_phase == Phase::Ended; }
  // The chair whose turn it is (0xFFFF none).
  uint16_t currentChair() const { return m_current; }
  uint16_t banker() const { return m_banker; }
  uint8_t trump() const { return m_trump; }
  int contract() const { return m_contract; }
  bool trustee(unsigned chair) const { return chair < 3 && m_trustee[chair]; }
  // The cards of a chair, in slot order (0 = played).
  const std::vector<uint8_t>& hand(unsigned chair) const { return m_hands[chair % 3]; }
  // The cards a follower must match: the standing lead of the trick in progress (empty: lead).
  const std::vector<uint8_t>& trickLead() const { return m_leadCards; }
  int catcherPoints() const { return m_points; }
  int32_t goldChange(unsigned chair) const { return m_result[chair % 3]; }
  int kouDi() const { return m_kouDi; }
  bool bankerWon() const { return m_bankerWin; }
  bool conceded() const { return m_conceded; }
  int tricksPlayed() const { return static_cast<int>(m_history.size()); }
  // Readable lines of the hand so far (deal, bids, trump, tricks, result), for the demo.
  const std::vector<std::string>& story() const { return m_story; }

 private:
  struct Play {
    uint16_t chair;
    std::vector<uint8_t> cards;
  };

  void send(unsigned chair, uint16_t sub, const void* body, size_t size);
  void sendAll(uint16_t sub, const void* body, size_t size);
  void note(const std::string& line);
  void beginTurn(uint16_t chair);
  double timeoutFor() const;
  bool isBot(unsigned chair) const { return !m_client[chair] || m_trustee[chair]; }
  void botAct();
  void enterTrustee(unsigned chair);
  void sendNotices(bool atEnd);
  void sendTaskRecord(int32_t state);

  bool doBid(unsigned chair, uint8_t score);
  bool doTrump(unsigned chair, uint8_t suit);
  bool doConcede(unsigned chair);
  bool doBury(unsigned chair, const uint8_t* cards);
  bool doPlay(unsigned chair, const uint8_t* cards, size_t count);
  void finishTrick();
  void endHand();
  uint8_t pointsLevel() const;
  bool takeFromHand(unsigned chair, const uint8_t* cards, size_t count);

  TableOptions m_opt;
  std::mt19937 m_rng;
  Phase m_phase = Phase::Idle;
  bool m_client[3] = {false, false, false};
  bool m_trustee[3] = {false, false, false};
  std::vector<uint8_t> m_hands[3];
  std::vector<uint8_t> m_dealt[3];  // the 28 dealt cards of each chair
  uint8_t m_bottom[8] = {};
  uint8_t m_buried[8] = {};
  uint16_t m_current = 0xFFFF;
  double m_waited = 0;  // time since the current turn began

  // bidding
  uint16_t m_firstBidder = 0;
  bool m_passed[3] = {false, false, false};
  uint8_t m_callScore = 105;
  uint16_t m_lastBidder = 0xFFFF;
  uint8_t m_level = 0;
  int m_contract = 0;
  uint16_t m_banker = 0xFFFF;
  uint8_t m_trump = 0x30;
  bool m_trumpNamed = false;

  // play
  uint16_t m_leader = 0xFFFF;
  std::vector<uint8_t> m_leadCards;
  int m_leadType = 0;
  std::vector<Play> m_trick;
  std::vector<std::vector<Play>> m_history;
  int m_plays = 0;
  int m_points = 0;
  std::vector<uint8_t> m_pointCards;

  // end
  int32_t m_result[3] = {0, 0, 0};
  int m_kouDi = 0;
  bool m_bankerWin = false;
  bool m_conceded = false;
  uint16_t m_lastWinner = 0xFFFF;

  std::vector<TableMessage> m_out;
  std::vector<std::string> m_story;
};

}  // namespace standin
