// A loopback HTTP/1.1 server standing in for the operator's web services: notices, activity
// hints, the SMS payment notification, the draws and their claims, share codes, tasks,
// activities, announcements and every file the client downloads. GET only, one request per
// connection.
//
// Rule choices (what the real services do that the client cannot tell us):
// - Routes are answered by path (the query and the proxy host taken off) from handlers; a text
//   set with setText() is a handler that always answers it. Texts and JSON are built in UTF-8 and
//   sent in GB2312, as the real services send them; JSON replies are objects whose values are all
//   strings, numbers written as decimal text. An unknown path gets 404.
// - Proxy form: the client's local proxy puts the real host in front of the path ("/host/a/b.asp").
//   A first segment registered with addProxyHost() is taken off and recorded with the request.
// - Query values are percent-decoded; a repeated name keeps its first value. Numbers in a query
//   must be plain decimal in range, else the request counts as naming nothing (an unknown user,
//   an unknown prize).
// - With an account store (setAccounts; the login server's own, one SQLite file) the game routes
//   read and move the account's gold and coupons there. Their own tables (web_prizes,
//   web_draws, web_shares, web_friends, web_devices, web_orders) live in the same file, and every
//   change of a balance happens in one transaction with the row that justifies it.
// - Draws ("/gameyw/getgiftbyuid1.asp", type 1 login, 2 rounds, 3 gold): eight cards, the
//   winning one always card8 with flag "1" (the client moves it under the player's finger);
//   each reply deals new prize ids and voids the user's unclaimed earlier deals of that type.
//   Login and rounds draws have WebRules::loginDraws / roundsDraws per day (UTC day);
//   "gifttimes" is what is left. The gold draw's price is "giftscore"; "-1" for an unknown user
//   or one with less than WebRules::goldDrawMinGold.
// - Claim ("/gameyw/updategift.asp?id="): only the winning card of a live deal, once. It uses a
//   draw of the day (types 1 and 2) or takes the price (type 3, refused when the gold is short),
//   and credits the prize, all at once. The answer {"result": {"stats", "score", "hfd"}} carries
//   "ok" and the new balances, or an error text in "stats" with the balances unchanged.
// - Shares: a user's code is the user id in six digits (ids of a million and up get none). The
//   first reported share pays WebRules::firstShareGold once per user. Redeeming someone else's
//   code pays the redeemer WebRules::redeemGold, once per user and once per device id, and gives
//   the code's owner a friend row worth WebRules::friendGold, collected with updateshare.asp.
//   Friend rows carry flag "0" (waiting), "1" (collected) or "2" (the friend's account has gone).
//   "getscbyuid.asp" answers the number of rows waiting, bare.
// - The shop's holiday banner "/shop/holiday.png" is a fixed picture (web/ShopRoutes.cpp).
// - Payment: "/cmcnotify/notify.asp?orderid=&sign=" credits WebRules::smsPaymentGold to the
//   account whose MD5(user id, order id, WebRules::smsSignWord) is the sign, once per order id
//   (a repeat answers "OK" again without paying); a sign that fits no account answers "ERROR".
//   An order the login server made (WebRules::paidByLogin) is credited there by 4/469 only: one
//   order, one credit.
//   Without an account store it answers "OK". "/hd/getscore.asp" answers "gold|coupons".
// - A request that names no known user (or prize, or row) changes nothing: the draws answer no
//   cards ("gifttimes" "0", "giftscore" "-1"), the claim, redeem and collect answers an error
//   text without balances, the code and share-report routes {}, the count "0" and the score an
//   empty text. An unknown draw
//   type gets {}. A route that fails inside answers 500.
// - Tasks, activities, the table activity text, the small gift pack and the shop order are fixed
//   replies of the shapes the screens read (an empty text in "hfd" among them, which reads as 0).
// - Activities and tasks (web/RewardRoutes.cpp) answer {} for a user id that is not plain decimal
//   1 .. 2^32-1. The activity reply has the banner "a0" and one row of each type 1 to 8 (type 3
//   with a page, type 8 the share row); the banner and the first row name PNG pictures served on
//   this server. The task reply has flags 0, 1 and 2, types 1 to 3, an empty "hfd", and one
//   member ("notice") that is no task, so the client reads one task name that is not there.
// - The announcement picture the configuration names ("/gg.png", web/LobbyRoutes.cpp) is a
//   400 x 240 PNG drawn in process; its failures come through the path switches like any route.
// - The table activity text ("/gameyw/gametablehd.asp", web/TableRoutes.cpp) takes one of its
//   wrong shapes by webroutes::setTableActivityShape (zv-standin --table-hd-shape): "HD2" missing,
//   "HD1" a text, or "HD2"."content" a number.
// - The draws' wrong shapes (web/DrawRoutes.cpp, webroutes::setDrawShape / setClaimShape): no
//   flag-1 card, two flag-1 cards (card1's id still no winner), the prize dealt as card3, a gold
//   price of "-1"; the claim refused with an error text before anything moves, or made with
//   "score" left out. Every deal lists one line with a percent sign in "list1" and "list2".
// - Failure switches, server-wide or per path (a path's switch wins), optionally for the next n
//   requests only: Fail (the failure status, default 500), Drop (close without a byte), Stall
//   (hold the connection until stop()) do not run the route, so nothing moves at the service.
//   WrongShape (the reply inside a JSON array), NumbersNotText (decimal values as JSON numbers)
//   and NotGb2312 (a 0xFF byte after the first quote) run the route and spoil its reply: the
//   service did its work and the client must not trust what it got. Malformed answers half an
//   object with a broken byte pair without running the route.
//
// All members may be called from any thread; routes run on the io thread, one at a time. stop()
// and the destructor join the io thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Json {
class Value;
}
namespace standin {
class AccountStore;
}

namespace zvstandin {

// The figures of the game routes.
struct WebRules {
  int32_t loginDraws = 3;   // login draws a day
  int32_t roundsDraws = 2;  // rounds draws a day
  int32_t roundsPerDraw = 3;
  int32_t goldDrawPrice = 2000;
  int32_t goldDrawMinGold = 0;
  // The winning prize of each draw type (1, 2, 3): gold when gold is set, else coupons.
  int32_t winGold[3] = {5000, 8000, 10000};
  int32_t firstShareGold = 2000;
  int32_t redeemGold = 1000;
  int32_t friendGold = 500;
  int32_t smsPaymentGold = 10000;
  std::string smsSignWord = "zvsms";  // the client's default word
  // Orders the login server credits itself (its payment orders, paid by 4/469): their notice
  // answers "OK" with a valid sign and pays nothing more. Unset: every order is the web's.
  std::function<bool(uint32_t order)> paidByLogin;
};

class WebServer {
 public:
  enum class Mode {
    Normal,
    Fail,            // answers with the failure status (default 500) and a short body
    Drop,            // closes the connection without a byte of reply
    Stall,           // keeps the connection open without answering until stop()
    Malformed,       // 200 with a body that is neither valid GB2312 nor valid JSON
    WrongShape,      // the route's reply inside a JSON array
    NumbersNotText,  // the route's decimal texts sent as JSON numbers
    NotGb2312,       // the route's reply with a byte GB2312 does not have
  };

  struct Request {
    std::string target;     // as received, query included
    std::string path;       // without the query and the proxy host
    std::string query;      // without the '?'
    std::string proxyHost;  // the host segment taken off, or empty
    std::vector<std::pair<std::string, std::string>> params;  // the query, decoded
    // The first value of a query name, or empty.
    std::string param(const std::string& name) const;
    bool hasParam(const std::string& name) const;
  };

  struct Reply {
    int status = 200;
    std::string body;  // as sent
    std::string contentType = "text/html; charset=gb2312";
    std::shared_ptr<const Json::Value> json;  // the reply before encoding, for the switches
    // A UTF-8 text sent in GB2312.
    static Reply ofText(const std::string& utf8);
    // A JSON value of UTF-8 texts, sent in GB2312.
    static Reply ofJson(const Json::Value& value);
  };
  using Handler = std::function<Reply(const Request&)>;

  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one) and starts the io thread. False when it cannot.
  bool start(uint16_t port = 0);
  // Closes stalled connections and the listener and joins the io thread. Idempotent.
  void stop();
  uint16_t port() const;
  bool running() const;
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;

  // The route of a path (no query): a handler, a UTF-8 text served in GB2312, or bytes served
  // unchanged.
  void setHandler(const std::string& path, Handler handler);
  void setText(const std::string& path, const std::string& utf8);
  void setBytes(const std::string& path, const std::string& bytes, const std::string& contentType);
  void removeReply(const std::string& path);

  // The game routes over an account store that outlives this server (or until setAccounts(nullptr)).
  // False when the store's tables cannot be made.
  bool setAccounts(standin::AccountStore* store, const WebRules& rules = WebRules());
  WebRules rules() const;

  // Server-wide mode, and a per-path mode that overrides it: for every request (times < 0) or
  // for the next `times` requests of the path.
  void setMode(Mode mode);
  void setPathMode(const std::string& path, Mode mode, int times = -1);
  void clearPathModes();
  void setFailStatus(int status);
  void addProxyHost(const std::string& host);

  // A switch as the program's options give it: "MODE" (server-wide) or "PATH=MODE[:TIMES]", MODE
  // one of normal, error, drop, stall, malformed, shape, numbers, notgb. False (and nothing
  // changed) when the text is no such switch.
  bool applySwitch(const std::string& option);
  static bool modeFromName(const std::string& name, Mode& mode);

  // Every request read so far, in order.
  std::vector<Request> requests() const;
  size_t requestCount(const std::string& path) const;
  void clearRequests();

  // UTF-8 to GB2312 (iconv); characters GB2312 lacks become '?'.
  static std::string toGb2312(const std::string& utf8);

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zvstandin
