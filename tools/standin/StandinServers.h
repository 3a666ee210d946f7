// The stand-ins of the operator's servers: one login server and several game servers on
// loopback, sharing one account store.
//
// Rule choices (everything the real servers do that the client cannot tell us):
// - Accounts live in SQLite (Options::database; ":memory:" for tests). Passwords are kept as the
//   MD5 hex the client sends; user ids start at 10001. A new account gets `newAccountGold` gold
//   and the registration coupons of the configuration.
// - Login (1/1, 1/3, 1/11) is answered on the same connection with 1/100, 2/103, 4/453 (row 0:
//   the seven level thresholds, then row 1), and 1/102 last. A refusal is 1/101 with code 1 and a
//   GB2312 text. SDK logins (1/11) create the account on first use.
// - The configuration (1/7) is 1/7, then one 1/460 per recharge option, then one 1/456 per game
//   (370 first), the 1/456 end marker (id 0), and the 1/460 end marker last (the client closes the
//   connection on it).
// - Password recovery (1/5) sets a new six-digit password and returns it in 1/105 (the protocol
//   carries it in clear); an unknown account gets result 1. The account "0" asks for the accounts
//   registered from the request's device id (kept while the server runs): 1/111 with result 0 and
//   the names ended by '}', or result 1 when the device has none.
// - Entry switches (LoginRules): `flagInto` is 370's lobby-entry flag (0 sends the client to the
//   hall); `gameListSize` 1, 3 or 12 lists that many games (370 online first; the others walk
//   through maintenance, development and online), any other value the two online games 370 and
//   101; `analyticsUpdate` and `forceUpdate` are 370's update flags; `newPlayerToTable` is the
//   1/7 flag; the first `refuseRegistrations` registrations are refused with 1/101 code 5.
// - User services (main 4) check the user id (and the password digest where the request carries
//   one); an unknown user or a wrong digest gets the reply's failure result. Gifts move gold
//   between two accounts; coupon exchange costs `exchangeCoupons` coupons and gives
//   goldPerCoupon gold per coupon for type 1; relief is granted while the gold is below the
//   bankruptcy line and fewer than reliefPerDay claims were made today, otherwise the texts say
//   "领取完了" or that the gold is above the line; offers exist for types 0 to 4 and 31 to 33; the shop sends
//   the gift pack record (type 0) first, the products of the type asked for, and the end marker
//   (-1) last; a payment order (4/470) is answered by 4/457; prepaid cards (4/410) are always
//   refused.
// - Offers and payments (LoginOffers.cpp): each 4/458 type has its own pack (type 4's code has two
//   characters). Its product text is the code, then the first text when the code has two
//   characters. `makeOrder` (the in-process Java part's payment, `paymentOrders`) makes a numbered
//   order for a known user and counts it (`orderCount`); 4/469 credits an order's gold (pack gold
//   plus bonus) and coupons once, only for its own user and only when the order's amount equals the
//   price of its product (the 4/458 packs and what `addProduct` adds); an unknown, foreign or repeated
//   order or a wrong amount gets result 1. Every 4/469 carries the account's balances; one for an
//   unknown user is not answered (the connection is closed). 4/468 compares the account's level now
//   with its level at its previous 4/468 (or at its login): higher kind 2, lower kind 1, below the
//   bankruptcy line and not higher kind 0, otherwise result 0.
// - Match requests (4/210 ranking, 4/211 sign-up, 4/212 quit) are accepted and never answered.
// - Shop and account (LoginShop.cpp): every 4/467 list is the gift pack (type 0, its text the
//   banner picture "/shop/holiday.png" on the web stand-in), then for types 1 to 7 the catalogue
//   (`shopCatalogue`: a 12-character code, a 150-fen and a 90-fen product, one with can-buy 0),
//   each known to the payment orders, then the end marker; LoginFaults::dropShopLists N closes the
//   connection after the first product of the next N lists. 4/105 saves the profile when its
//   password field is a 32-digit digest: the stored one, or a new one, which becomes the stored
//   digest (a password change). 4/451 type 1 turns every coupon into goldPerCoupon gold each
//   (64-bit, clamped to the field); types 0 and 2 cost the larger of exchangeCoupons and
//   exchangeThreshold coupons. 4/400 moves the amount from the sender to the named account once.
// - The game-server list gives every configured game server (a server with `listening` false is
//   listed but refuses connections) with its configured online and maximum counts.
// - Game server: 1/2 is checked against the account store; accepted: 3/100 (50 tables of 3
//   chairs), 2/100 for the own user, 1/102. 2/401 seats the user at the next table: 2/101 SIT for
//   the own user, then two bots (2/100 FREE, 2/101 SIT at that table). The first 101/2 after a
//   login or a seat is answered with 101/100 and 101/101; later ones are not (the client also sends
//   one after each hand start). 100/406 starts the hand once per seat: 2/101 PLAY for all three
//   and 100/407. The user's account then names this server as locked until a disconnect while not
//   playing; a user who drops while playing is seated again (status PLAY) on the next game login,
//   with 101/100 giving hand status 1.
// - Each hand is one TableGame (tools/standin/table) with the client in its chair and bots in the
//   other two, seeded by server id and hand count; main 100 from the client goes to it, and what
//   it queues for the client's chair goes out as main 100 (the bots' messages go nowhere). A
//   ticker thread advances every table by 0.1 s every 100 ms (stepped mode: by each step's time). The game scene (101/101) of a
//   reconnection is the table game's snapshot. When a hand ends the lock is cleared, the user's
//   result (table fee taken) goes into the account, 2/102 tells the client its new gold, and the
//   user is back at SIT; 101/558 starts the next hand.
// - The web services (WebServer) start with the others when Options::startWeb is set, over the
//   same account store (their rules: WebServer.h). The configuration's URLs (game icons, the
//   download, the announcement picture) name the web stand-in's address once it listens.
// - Keep-alives (0/1) every `keepAliveMs` (10 s by default, below the client's 30 s watchdog).
// - Stepped mode (Options::stepped): the login and game servers get no thread and no real-time
//   timer; the owner calls Servers::step(dt) from its frame loop, and the sockets, keep-alives and
//   tables move by that time alone (the web services, when started, keep their own thread).
// - Options::dropAfterPlays N: each game server closes the game connection of the client whose
//   card play was its Nth, once (the tests and zv-standin's --drop-after-plays).
// - GameFaults::noOpponents (zv-standin --no-opponents 1): a queue request 2/401 with answer 0 is
//   answered by 10/100 with the match flag 0x0004 and seats nobody; answer 1 keeps the user
//   waiting unseated; answer 2 (match more widely) seats as above. GameServer::queueAnswers() lists
//   the answers taken.
// - TableOptions::extras (zv-standin --table-extras): the hand's sub 300 notices, 411 task records,
//   a break-through end record and the 100/600 return kind (rules: tools/standin/table/TableGame.h).
// - Bad input (a body shorter than the request's size, an unknown command) is logged and the
//   connection closed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/standin/AccountStore.h"
#include "tools/standin/GameServer.h"
#include "tools/standin/LoginServer.h"

namespace zvstandin {
class WebServer;
}

namespace standin {

struct Options {
  uint16_t loginPort = 9001;  // 0: a free port
  std::string database = ":memory:";
  std::vector<GameServerOptions> gameServers = {
      {1, 0, 300, 1000, true},
      {2, 0, 100, 1000, true},
  };
  uint32_t keepAliveMs = 10000;
  // The table options of every hand (the seeds are the servers' own).
  TableOptions table;
  bool startWeb = true;  // the web services stand-in
  uint16_t webPort = 0;
  LoginRules rules;
  bool stepped = false;         // see the rules above
  uint32_t dropAfterPlays = 0;  // 0: never
};

class Servers {
 public:
  Servers();
  ~Servers();
  bool start(const Options& options);
  void stop();
  // Stepped mode: every login and game server's ready work, then `seconds` of their time.
  void step(double seconds);
  uint16_t loginPort() const;
  size_t gameServerCount() const { return m_games.size(); }
  GameServer* game(size_t i) const { return i < m_games.size() ? m_games[i].get() : nullptr; }
  LoginServer* login() const { return m_login.get(); }
  AccountStore& accounts() { return m_accounts; }
  // The web services, when Options::startWeb (null otherwise).
  zvstandin::WebServer* web() const;

 private:
  AccountStore m_accounts;
  std::unique_ptr<LoginServer> m_login;
  std::vector<std::unique_ptr<GameServer>> m_games;
  struct Web;
  std::unique_ptr<Web> m_web;
};

// The umbrella as one process-wide object (the program and the demo).
bool start(const Options& options = Options());
void stop();
uint16_t loginPort();
Servers* servers();

}  // namespace standin
