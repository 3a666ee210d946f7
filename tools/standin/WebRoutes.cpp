/*
 * Answers the web requests for prize draws, share codes, friend rewards, payments and balances. A
 * request's parameters are parsed strictly, then a Services method reads and changes the store's
 * database inside a transact callback, and the result goes out as JSON or plain text. Draws and
 * friend rewards take two steps: one request records a row, and a later one marks that row and
 * pays it. installAccountRoutes creates the tables these methods need before it registers them,
 * while installFixedRoutes serves answers that need no account.
 */
#include "tools/standin/WebRoutes.h"

#include <json/json.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "tools/standin/AccountStore.h"
#include "tools/standin/StandinWire.h"
#include "tools/standin/web/DrawRoutes.h"
#include "tools/standin/web/RewardRoutes.h"
#include "tools/standin/web/ShopRoutes.h"
#include "tools/standin/web/TableRoutes.h"

namespace zvstandin::webroutes {

namespace {

using Reply = WebServer::Reply;
using Request = WebServer::Request;
using standin::md5Hex;

const char* const kDrawPath = "/gameyw/getgiftbyuid1.asp";
const char* const kClaimPath = "/gameyw/updategift.asp";
const char* const kCodePath = "/gameyw/share/getcodebyuid.asp";
const char* const kShareDonePath = "/gameyw/share/sharesucess.asp";
const char* const kRedeemPath = "/gameyw/share/updatesharecode.asp";
const char* const kFriendsPath = "/gameyw/share/getsharebyuid.asp";
const char* const kCollectPath = "/gameyw/share/updateshare.asp";
const char* const kWaitingPath = "/gameyw/share/getscbyuid.asp";
const char* const kPayPath = "/cmcnotify/notify.asp";
const char* const kScorePath = "/hd/getscore.asp";

// Owns one prepared statement and finalizes it on scope exit. A failed prepare leaves it null, so
// callers test it before binding; row() and done() then return false.
struct Stmt {
  sqlite3_stmt* st = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) st = nullptr;
  }
  ~Stmt() { sqlite3_finalize(st); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return st != nullptr; }
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(st, i, v);
    return *this;
  }
  Stmt& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be a temporary.
    sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT);
    return *this;
  }
  // An error looks the same as having no more rows.
  bool row() { return st && sqlite3_step(st) == SQLITE_ROW; }
  bool done() { return st && sqlite3_step(st) == SQLITE_DONE; }
  int64_t i64(int c) { return sqlite3_column_int64(st, c); }
  std::string text(int c) {
    const unsigned char* t = sqlite3_column_text(st, c);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
};

// A whole decimal number in range, else nothing.
std::optional<int64_t> decimal(const std::string& s, int64_t min, int64_t max) {
  // INT64_MAX has 19 digits, so anything longer is out of range anyway.
  if (s.empty() || s.size() > 19) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    // Tests before multiplying, so v cannot overflow. With v = 922337203685477580 a final 7 passes
    // and gives INT64_MAX, while an 8 is refused.
    if (v > (INT64_MAX - (s[i] - '0')) / 10) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < min || v > max) return std::nullopt;
  return v;
}

// User ids run from 1 to UINT32_MAX; a missing, malformed or zero parameter gives nothing.
std::optional<uint32_t> userParam(const Request& r, const char* name = "userid") {
  auto v = decimal(r.param(name), 1, UINT32_MAX);
  if (!v) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

std::string num(int64_t v) { return std::to_string(v); }

// Days since the Unix epoch, so the draw day changes at midnight UTC and not at local midnight.
int64_t today() { return static_cast<int64_t>(std::time(nullptr)) / 86400; }

struct Balance {
  int32_t gold = 0, coupons = 0;
  std::string nickname;
};

// Gives nothing for an unknown user, which the routes use as their test that the account exists.
std::optional<Balance> readBalance(sqlite3* db, uint32_t userId) {
  Stmt s(db, "SELECT gold, coupons, nickname FROM accounts WHERE user_id = ?");
  if (!s) return std::nullopt;
  s.bind(1, userId);
  if (!s.row()) return std::nullopt;
  return Balance{static_cast<int32_t>(s.i64(0)), static_cast<int32_t>(s.i64(1)), s.text(2)};
}

// Both balances moved in one statement, kept within 32 bits.
bool addBalance(sqlite3* db, uint32_t userId, int64_t gold, int64_t coupons) {
  // The sum is clamped, not refused: 2147483000 gold plus 1000 stores 2147483647. Callers
  // therefore read the balance again instead of adding the amount themselves.
  Stmt s(db,
         "UPDATE accounts SET gold = MAX(-2147483648, MIN(2147483647, gold + ?)),"
         " coupons = MAX(-2147483648, MIN(2147483647, coupons + ?)) WHERE user_id = ?");
  if (!s) return false;
  s.bind(1, gold).bind(2, coupons).bind(3, userId);
  // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what detects a
  // missing user.
  return s.done() && sqlite3_changes(db) == 1;
}

// Balances are sent as decimal strings, and left out when no account was found.
Json::Value answer(const std::string& stats, const std::optional<Balance>& b) {
  Json::Value root(Json::objectValue);
  Json::Value& r = root["result"];
  r["stats"] = stats;
  if (b) {
    r["score"] = num(b->gold);
    r["hfd"] = num(b->coupons);
  }
  return root;
}

// Pads the user id to six digits: 10001 becomes "010001". Ids from 1000000 on do not fit and get
// an empty code.
std::string shareCode(uint32_t userId) {
  if (userId >= 1000000) return {};
  char code[8];
  std::snprintf(code, sizeof code, "%06u", userId);
  return code;
}

// Reverses shareCode, so "010001" gives 10001. It checks only the form; whether the account exists
// is left to the caller.
std::optional<uint32_t> codeOwner(const std::string& code) {
  if (code.size() != 6) return std::nullopt;
  auto v = decimal(code, 1, 999999);
  if (!v) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

// IF NOT EXISTS lets this run on a database that already has the tables. AUTOINCREMENT keeps prize
// ids from being reused after draw() deletes old cards, so an outdated id cannot hit a newer
// prize.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS web_prizes (prize_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id INTEGER NOT NULL, draw_type INTEGER NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL,"
    " winning INTEGER NOT NULL, price INTEGER NOT NULL DEFAULT 0, claimed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS web_draws (user_id INTEGER NOT NULL, draw_type INTEGER NOT NULL,"
    " day INTEGER NOT NULL, used INTEGER NOT NULL, PRIMARY KEY (user_id, draw_type));"
    "CREATE TABLE IF NOT EXISTS web_shares (user_id INTEGER PRIMARY KEY, first_paid INTEGER NOT NULL DEFAULT 0,"
    " redeemed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS web_devices (mid TEXT PRIMARY KEY, user_id INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS web_friends (sid INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL,"
    " friend_id INTEGER NOT NULL, addscore INTEGER NOT NULL, collected INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS web_orders (order_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL);";

// The routes over one store.
struct Services {
  // Server and store are borrowed and must outlive the routes; the rules are a copy, so later
  // changes to the caller's object have no effect here.
  WebServer* server;
  standin::AccountStore* store;
  WebRules rules;

  std::optional<Balance> lookup(uint32_t userId) {
    std::optional<Balance> b;
    store->transact([&](sqlite3* db) {
      b = readBalance(db, userId);
      return true;
    });
    return b;
  }

  // Type 3 has no daily allowance: it is paid for in gold when the prize is claimed.
  int32_t drawsPerDay(int type) const { return type == 1 ? rules.loginDraws : type == 2 ? rules.roundsDraws : 0; }

  // Draws of the day used so far.
  static int64_t drawsUsed(sqlite3* db, uint32_t userId, int type) {
    Stmt s(db, "SELECT day, used FROM web_draws WHERE user_id = ? AND draw_type = ?");
    if (!s) return 0;
    s.bind(1, userId).bind(2, type);
    if (!s.row()) return 0;
    // A row from an earlier day counts as nothing used, so no daily reset has to run.
    return s.i64(0) == today() ? s.i64(1) : 0;
  }

  // Keeps one row per user and type. The first draw of a day arrives with usedBefore 0 and
  // overwrites the old day with today and 1.
  static bool useDraw(sqlite3* db, uint32_t userId, int type, int64_t usedBefore) {
    Stmt s(db,
           "INSERT INTO web_draws (user_id, draw_type, day, used) VALUES (?, ?, ?, ?)"
           " ON CONFLICT (user_id, draw_type) DO UPDATE SET day = excluded.day, used = excluded.used");
    if (!s) return false;
    s.bind(1, userId).bind(2, type).bind(3, today()).bind(4, usedBefore + 1);
    return s.done();
  }

  // Deals eight cards and stores them as prize rows, without paying or using up a draw; both
  // happen in claim(). A type outside 1 to 3 gets an empty object.
  Reply draw(const Request& req) {
    auto user = userParam(req);
    auto type = decimal(req.param("type"), 1, 3);
    Json::Value root(Json::objectValue);
    if (!type) return Reply::ofJson(root);
    // Kind 1 is an amount of gold and kind 2 an amount of coupons; id is filled in once the row is
    // stored.
    struct Card {
      int kind;
      int64_t value;
      int64_t id = 0;
      bool winning = false;
    };
    // Seven decoys, the prize last.
    Card cards[8] = {{1, 1000}, {2, 10}, {1, 2000}, {2, 50}, {1, 3000}, {1, 20000}, {2, 200},
                     {1, rules.winGold[*type - 1], 0, true}};
    std::optional<Balance> balance;
    int64_t left = 0;
    bool dealt = store->transact([&](sqlite3* db) {
      if (!user) return true;
      balance = readBalance(db, *user);
      if (!balance) return true;
      // Voids the cards of earlier deals, so just the latest deal of each type can be claimed.
      // Claimed rows stay.
      Stmt voidOld(db, "DELETE FROM web_prizes WHERE user_id = ? AND draw_type = ? AND claimed = 0");
      if (!voidOld) return false;
      voidOld.bind(1, *user).bind(2, *type);
      if (!voidOld.done()) return false;
      for (Card& c : cards) {
        Stmt add(db,
                 "INSERT INTO web_prizes (user_id, draw_type, kind, value, winning, price) VALUES (?, ?, ?, ?, ?, ?)");
        if (!add) return false;
        add.bind(1, *user).bind(2, *type).bind(3, c.kind).bind(4, c.value).bind(5, c.winning ? 1 : 0);
        // The price is stored with the card, so claim() charges what applied when it was dealt.
        add.bind(6, *type == 3 ? rules.goldDrawPrice : 0);
        if (!add.done()) return false;
        // The row id is what the client sends back to claim the card.
        c.id = sqlite3_last_insert_rowid(db);
      }
      // Can go below zero when the allowance was lowered after draws were used; the reply shows 0
      // then.
      left = drawsPerDay(static_cast<int>(*type)) - drawsUsed(db, *user, static_cast<int>(*type));
      return true;
    });
    Json::Value& config = root["config"];
    // A database failure is answered in the same way as an unknown user.
    if (!dealt || !balance) {
      // An unknown user has nothing to draw.
      if (*type == 3)
        config["giftscore"] = "-1";
      else
        config["gifttimes"] = "0";
      return Reply::ofJson(root);
    }
    if (*type == 3) {
      // The threshold for showing a price is goldDrawMinGold, separate from the price that claim()
      // compares with the gold.
      config["giftscore"] = balance->gold < rules.goldDrawMinGold ? "-1" : num(rules.goldDrawPrice);
    } else {
      config["gifttimes"] = num(left < 0 ? 0 : left);
      if (*type == 1) {
        config["VIP_add"] = "0";
        config["age_add"] = "0";
        config["logintimes"] = "1";
        for (int k = 1; k <= 3; ++k) {
          // The texts name 3, 5 and 7 days for k = 1, 2 and 3, while ruledays carries k itself.
          config["rule" + num(k)] = "连续登录" + num(k * 2 + 1) + "天";
          config["ruledays" + num(k)] = num(k);
        }
      } else {
        config["rule"] = num(rules.roundsPerDraw);
      }
      Json::Value& add = root["adddata"];
      add["addscore"] = "0";
      add["addhfd"] = "";
      Json::Value& cz = root["czinfo"];
      cz["hfd"] = "100";
      cz["score"] = "50000";
      cz["info1"] = "一键领取全部奖励";
      cz["info2"] = "仅需10元";
      cz["tcname"] = "01";
      Json::Value& cz1 = root["czinfo1"];
      cz1["hfd"] = "200";
      cz1["score"] = "100000";
      cz1["info2"] = "等级越高，奖励越丰厚";
      cz1["tcname"] = "02";
    }
    root["list1"]["info1"] = "您今天还没有中奖记录";
    root["list2"]["info1"] = "玩家霜月抽中100000金币";
    root["list2"]["info2"] = "玩家小令抽中500礼券";
    for (int i = 0; i < 8; ++i) {
      Json::Value& c = root["card" + num(i + 1)];
      c["type"] = num(cards[i].kind);
      // The field name depends on the kind: gold goes into score, coupons into hfd.
      c[cards[i].kind == 1 ? "score" : "hfd"] = num(cards[i].value);
      c["id"] = num(cards[i].id);
      c["flag"] = cards[i].winning ? "1" : "0";
    }
    // Runs last because it takes the finished reply.
    shapeDrawReply(root, static_cast<int>(*type));
    return Reply::ofJson(root);
  }

  // Pays one dealt card. User, type and price come from the stored row, since the request supplies
  // just the prize id. A refusal sets its text and returns true; false is kept for database
  // failures.
  Reply claim(const Request& req) {
    if (auto refused = claimRefusal()) return *refused;
    auto id = decimal(req.param("id"), 1, INT64_MAX);
    std::string stats = "奖品不存在";
    std::optional<Balance> balance;
    const bool ran = store->transact([&](sqlite3* db) {
      // Leaves the initial text in place, so a malformed id reads the same as an unknown prize.
      if (!id) return true;
      Stmt p(db, "SELECT user_id, draw_type, kind, value, winning, price, claimed FROM web_prizes WHERE prize_id = ?");
      if (!p) return false;
      p.bind(1, *id);
      if (!p.row()) return true;
      const uint32_t user = static_cast<uint32_t>(p.i64(0));
      const int type = static_cast<int>(p.i64(1));
      const int kind = static_cast<int>(p.i64(2));
      const int64_t value = p.i64(3), price = p.i64(5);
      const bool winning = p.i64(4) != 0, claimed = p.i64(6) != 0;
      balance = readBalance(db, user);
      if (!balance) {
        stats = "用户不存在";
        return true;
      }
      if (claimed) {
        stats = "奖品已领取";
        return true;
      }
      if (!winning) {
        stats = "未中奖";
        return true;
      }
      if (type == 3) {
        if (balance->gold < price) {
          stats = "金币不足";
          return true;
        }
      } else {
        const int64_t used = drawsUsed(db, user, type);
        // The daily allowance is enforced here and not when dealing, so cards dealt beyond it end
        // in this refusal.
        if (used >= drawsPerDay(type)) {
          stats = "抽奖次数已用完";
          return true;
        }
        if (!useDraw(db, user, type, used)) return false;
      }
      Stmt mark(db, "UPDATE web_prizes SET claimed = 1 WHERE prize_id = ? AND claimed = 0");
      if (!mark) return false;
      mark.bind(1, *id);
      // The claimed = 0 condition together with the change count makes sure a card is marked
      // exactly once before any gold moves.
      if (!mark.done() || sqlite3_changes(db) != 1) return false;
      // Prize and price are settled as one amount. For type 3, a 20000 gold prize at a price of
      // 5000 moves +15000; a coupon prize would move -5000 gold and add its coupons.
      const int64_t gold = (kind == 1 ? value : 0) - (type == 3 ? price : 0);
      if (!addBalance(db, user, gold, kind == 2 ? value : 0)) return false;
      balance = readBalance(db, user);
      stats = "ok";
      return true;
    });
    // The result of transact overrides whatever text the callback had set, "ok" included.
    if (!ran) stats = "服务器忙";
    Json::Value out = answer(stats, balance);
    shapeClaimAnswer(out);
    return Reply::ofJson(out);
  }

  // Gives the user's share code with its link. An unknown user, or an id too large for a code,
  // gets an empty object.
  Reply code(const Request& req) {
    auto user = userParam(req);
    Json::Value root(Json::objectValue);
    std::optional<Balance> balance;
    if (user) balance = lookup(*user);
    std::string c = user && balance ? shareCode(*user) : std::string();
    if (c.empty()) return Reply::ofJson(root);
    Json::Value& g = root["getcode"];
    g["code"] = c;
    g["url"] = server->baseUrl() + "/share/index.html?code=" + c;
    g["title"] = "霜月令，一起来玩";
    return Reply::ofJson(root);
  }

  // Pays the owner of the code for the first share. Later calls pay nothing but still report the
  // balance.
  Reply shareDone(const Request& req) {
    auto owner = codeOwner(req.param("code"));
    Json::Value root(Json::objectValue);
    std::optional<Balance> balance;
    if (!owner) return Reply::ofJson(root);
    store->transact([&](sqlite3* db) {
      balance = readBalance(db, *owner);
      if (!balance) return true;
      // Three cases: no row yet is inserted, a row that redeem() made with first_paid 0 is
      // updated, and a row already at 1 is left alone. The first two give a change count of 1, the
      // last gives 0.
      Stmt first(db,
                 "INSERT INTO web_shares (user_id, first_paid) VALUES (?, 1)"
                 " ON CONFLICT (user_id) DO UPDATE SET first_paid = 1 WHERE first_paid = 0");
      if (!first) return false;
      first.bind(1, *owner);
      if (!first.done()) return false;
      if (sqlite3_changes(db) == 1) {
        if (!addBalance(db, *owner, rules.firstShareGold, 0)) return false;
        balance = readBalance(db, *owner);
      }
      return true;
    });
    if (!balance) return Reply::ofJson(root);
    root["result"]["score"] = num(balance->gold);
    root["result"]["hfd"] = num(balance->coupons);
    return Reply::ofJson(root);
  }

  // Lets a user redeem another user's code once per account and once per device. The redeemer is
  // paid now, while the code's owner gets a row to collect later.
  Reply redeem(const Request& req) {
    auto user = userParam(req);
    const std::string code = req.param("code");
    const std::string mid = req.param("mid").substr(0, 64);
    auto owner = codeOwner(code);
    std::string stats = "用户不存在";
    std::optional<Balance> balance;
    const bool ran = store->transact([&](sqlite3* db) {
      if (!user) return true;
      balance = readBalance(db, *user);
      if (!balance) return true;
      // A well-formed code is not enough: its owner must still have an account.
      if (!owner || !readBalance(db, *owner)) {
        stats = "红包码无效";
        return true;
      }
      if (*owner == *user) {
        stats = "不能使用自己的红包码";
        return true;
      }
      Stmt had(db, "SELECT redeemed FROM web_shares WHERE user_id = ?");
      if (!had) return false;
      had.bind(1, *user);
      // A missing row means not redeemed, and so does a row that shareDone() created, where
      // redeemed is 0.
      if (had.row() && had.i64(0) != 0) {
        stats = "您已经领取过红包";
        return true;
      }
      // Without a device id the device check is skipped and only the account check applies.
      if (!mid.empty()) {
        Stmt dev(db, "INSERT OR IGNORE INTO web_devices (mid, user_id) VALUES (?, ?)");
        if (!dev) return false;
        dev.bind(1, mid).bind(2, *user);
        if (!dev.done()) return false;
        // INSERT OR IGNORE changes nothing when the device is already listed, so a count other
        // than 1 means it was used before.
        if (sqlite3_changes(db) != 1) {
          stats = "该设备已经领取过红包";
          return true;
        }
      }
      Stmt mark(db,
                "INSERT INTO web_shares (user_id, redeemed) VALUES (?, 1)"
                " ON CONFLICT (user_id) DO UPDATE SET redeemed = 1");
      Stmt row(db, "INSERT INTO web_friends (owner_id, friend_id, addscore) VALUES (?, ?, ?)");
      if (!mark || !row) return false;
      mark.bind(1, *user);
      // The owner's reward is fixed at today's friendGold, so a later change of the rules does not
      // alter it.
      row.bind(1, *owner).bind(2, *user).bind(3, rules.friendGold);
      if (!mark.done() || !row.done()) return false;
      if (!addBalance(db, *user, rules.redeemGold, 0)) return false;
      balance = readBalance(db, *user);
      stats = "ok";
      return true;
    });
    if (!ran) stats = "服务器忙";
    return Reply::ofJson(answer(stats, balance));
  }

  // Lists those who redeemed the user's code as user1, user2 and so on, oldest first. An invalid
  // user id gives no rows and "0/0".
  Reply friends(const Request& req) {
    auto user = userParam(req);
    Json::Value root(Json::objectValue);
    int collected = 0, total = 0;
    store->transact([&](sqlite3* db) {
      if (!user) return true;
      // The LEFT JOIN keeps rows whose friend has no account any more; the last column tells these
      // apart, and their nickname reads as empty.
      Stmt s(db,
             "SELECT f.sid, f.addscore, f.collected, a.nickname, a.user_id IS NULL FROM web_friends f"
             " LEFT JOIN accounts a ON a.user_id = f.friend_id WHERE f.owner_id = ? ORDER BY f.sid");
      if (!s) return false;
      s.bind(1, *user);
      while (s.row()) {
        ++total;
        const bool got = s.i64(2) != 0;
        if (got) ++collected;
        const std::string name = s.text(3);
        Json::Value& r = root["user" + num(total)];
        // A friend whose account has gone: a row to read, nothing to collect.
        const bool gone = s.i64(4) != 0;
        r["content"] = gone  ? "好友账号已注销"
                       : got ? "领取" + name + num(s.i64(1)) + "金币"
                             : "好友" + name + "领取了你的红包";
        r["flag"] = gone ? "2" : got ? "1" : "0";
        r["addscore"] = num(s.i64(1));
        r["username"] = name;
        r["sid"] = num(s.i64(0));
      }
      return true;
    });
    // Collected rows over all rows: two collected out of five gives "2/5". Friends without an
    // account count in the total too.
    root["config"]["data"] = num(collected) + "/" + num(total);
    // These texts use the current rules, while the rows above show the amounts stored when the
    // code was redeemed.
    root["pzinfo"]["info1"] = "每位好友领取红包，你得" + num(rules.friendGold) + "金币";
    root["pzinfo"]["info2"] = "好友使用红包码得" + num(rules.redeemGold) + "金币";
    return Reply::ofJson(root);
  }

  // Pays a friend row to the owner stored in it, following the same pattern as claim(): check,
  // mark, pay, then read the balance again.
  Reply collect(const Request& req) {
    auto sid = decimal(req.param("id"), 1, INT64_MAX);
    std::string stats = "记录不存在";
    std::optional<Balance> balance;
    const bool ran = store->transact([&](sqlite3* db) {
      if (!sid) return true;
      Stmt s(db, "SELECT owner_id, addscore, collected FROM web_friends WHERE sid = ?");
      if (!s) return false;
      s.bind(1, *sid);
      if (!s.row()) return true;
      const uint32_t owner = static_cast<uint32_t>(s.i64(0));
      balance = readBalance(db, owner);
      if (!balance) return true;
      if (s.i64(2) != 0) {
        stats = "奖励已领取";
        return true;
      }
      Stmt mark(db, "UPDATE web_friends SET collected = 1 WHERE sid = ? AND collected = 0");
      if (!mark) return false;
      mark.bind(1, *sid);
      if (!mark.done() || sqlite3_changes(db) != 1) return false;
      // Pays the stored amount. The statement s has not been stepped since, so its columns still
      // belong to this row.
      if (!addBalance(db, owner, s.i64(1), 0)) return false;
      balance = readBalance(db, owner);
      stats = "ok";
      return true;
    });
    if (!ran) stats = "服务器忙";
    return Reply::ofJson(answer(stats, balance));
  }

  // Answers with the bare number of uncollected friend rows, 0 for an invalid user id.
  Reply waiting(const Request& req) {
    auto user = userParam(req);
    int64_t n = 0;
    if (user)
      store->transact([&](sqlite3* db) {
        Stmt s(db, "SELECT COUNT(*) FROM web_friends WHERE owner_id = ? AND collected = 0");
        if (!s) return false;
        s.bind(1, *user);
        if (s.row()) n = s.i64(0);
        return true;
      });
    return Reply::ofText(num(n));
  }

  // Handles a payment notice with an order and a signature. No user id is read from it, so the
  // payer is found by computing the signature for each account in turn until one matches. The
  // answer is a plain OK or ERROR.
  Reply pay(const Request& req) {
    const std::string order = req.param("orderid");
    const std::string sign = req.param("sign");
    // The range takes a 32-bit order number written as signed or unsigned; -1 and 4294967295
    // become the same value in the cast below.
    const std::optional<int64_t> orderValue = decimal(order, INT32_MIN, UINT32_MAX);
    if (!orderValue || sign.size() != 32) return Reply::ofText("ERROR");
    bool paid = false;
    store->transact([&](sqlite3* db) {
      Stmt known(db, "SELECT user_id FROM web_orders WHERE order_id = ?");
      if (!known) return false;
      known.bind(1, order);
      if (known.row()) {
        // A repeat of a paid order: answered again, paid once.
        paid = md5Hex(num(known.i64(0)) + order + rules.smsSignWord) == sign;
        return true;
      }
      // The callback is optional; without one, no order counts as made by the login server.
      const bool elsewhere = rules.paidByLogin && rules.paidByLogin(static_cast<uint32_t>(*orderValue));
      Stmt ids(db, "SELECT user_id FROM accounts ORDER BY user_id");
      if (!ids) return false;
      while (ids.row()) {
        const uint32_t user = static_cast<uint32_t>(ids.i64(0));
        // The digest covers user id, order and sign word run together: user 10001 and order 77
        // hash "1000177" plus the word. Both sides are compared as lower-case hex.
        if (md5Hex(num(user) + order + rules.smsSignWord) != sign) continue;
        if (elsewhere) {
          paid = true;  // the login server's 4/469 pays it
          return true;
        }
        Stmt add(db, "INSERT INTO web_orders (order_id, user_id) VALUES (?, ?)");
        if (!add) return false;
        add.bind(1, order).bind(2, user);
        // The order is recorded before the gold is added, so a repeated notice finds it above and
        // is not paid again.
        if (!add.done() || !addBalance(db, user, rules.smsPaymentGold, 0)) return false;
        paid = true;
        return true;
      }
      return true;
    });
    return Reply::ofText(paid ? "OK" : "ERROR");
  }

  // Answers gold and coupons as "5000|12", or an empty text when the user is unknown.
  Reply score(const Request& req) {
    auto user = userParam(req);
    std::optional<Balance> balance;
    if (user) balance = lookup(*user);
    return Reply::ofText(balance ? num(balance->gold) + "|" + num(balance->coupons) : std::string());
  }
};

// Must name every path that installAccountRoutes registers, because removeAccountRoutes works from
// this list.
const char* const kAccountPaths[] = {kDrawPath,    kClaimPath,   kCodePath,    kShareDonePath, kRedeemPath,
                                     kFriendsPath, kCollectPath, kWaitingPath, kPayPath,       kScorePath};

}  // namespace

// Registers the routes that do not need an account store.
void installFixedRoutes(WebServer& server) {
  installRewardRoutes(server);
  installTableRoutes(server);
  installShopRoutes(server);
  server.setHandler("/gameyw/10gift.asp", [](const Request& req) {
    Json::Value root(Json::objectValue);
    Json::Value& g = root["10gift"];
    auto nettype = decimal(req.param("nettype"), 0, 99);
    g["name"] = "小礼包";
    // A number from 0 to 99 is echoed in plain decimal form, so "07" comes back as "7"; anything
    // else becomes empty.
    g["nettype"] = nettype ? num(*nettype) : "";
    g["price"] = "600";
    // Score and addscore make up the 100000 gold named in the memo, and a price of 600 fen is its
    // 6 yuan.
    g["score"] = "95000";
    g["addscore"] = "5000";
    g["feevalue"] = "600";
    g["tcname"] = "01";
    g["flag"] = "1";
    g["memo"] = "6元得10万金币";
    g["memo1"] = "限购一次";
    g["days"] = "1";
    return Reply::ofJson(root);
  });
  server.setHandler("/gameyw/czcityorder.asp", [](const Request&) {
    Json::Value root(Json::objectValue);
    root["config"]["order"] = "1";
    return Reply::ofJson(root);
  });
}

// Creates the tables first and returns false before touching any route if that fails. The server
// and the store must live as long as the routes do.
bool installAccountRoutes(WebServer& server, standin::AccountStore& store, const WebRules& rules) {
  if (!store.transact([](sqlite3* db) { return sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK; }))
    return false;
  // Shared by the handlers below, so it lives until the last of them is removed.
  auto svc = std::make_shared<Services>(Services{&server, &store, rules});
  // Wraps a member function as a handler; the captured shared_ptr keeps the services alive during
  // calls.
  auto route = [&server, svc](const char* path, Reply (Services::*member)(const Request&)) {
    server.setHandler(path, [svc, member](const Request& r) { return ((*svc).*member)(r); });
  };
  route(kDrawPath, &Services::draw);
  route(kClaimPath, &Services::claim);
  route(kCodePath, &Services::code);
  route(kShareDonePath, &Services::shareDone);
  route(kRedeemPath, &Services::redeem);
  route(kFriendsPath, &Services::friends);
  route(kCollectPath, &Services::collect);
  route(kWaitingPath, &Services::waiting);
  route(kPayPath, &Services::pay);
  route(kScorePath, &Services::score);
  return true;
}

void removeAccountRoutes(WebServer& server) {
  for (const char* p : kAccountPaths) server.removeReply(p);
  // Set after the loop, which also removes this path: payment notices then get a fixed OK and no
  // gold is moved.
  server.setText(kPayPath, "OK");
}

}  // namespace zvstandin::webroutes
