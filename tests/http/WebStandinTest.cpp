// The web services stand-in over real loopback HTTP, fetched as the screens fetch: the download
// manager on the libcurl client, the reply read back from its cache file with the reply reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/ReplyReader.h"
#include "platform/engine/Http.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "support/Fixture.h"
#include "tools/standin/AccountStore.h"
#include "tools/standin/StandinWire.h"
#include "tools/standin/WebServer.h"
#include "zv_net/GC_SocketConnector.h"

namespace {

using zvstandin::WebServer;

// Waits for one download as a screen does: its own "down_" callback and "HTTP_DOWNLOAD_ERROR".
struct Waiter : zge::Ref {
  // download() zeroes both counters before a request and waits until their sum leaves zero, so a
  // success or a failure ends the wait alike.
  int done = 0, errors = 0;
  void onDone(zge::Ref*) { ++done; }
  void onError(zge::Ref*) { ++errors; }
};

// Each test gets an accounts store in memory, a loopback server working on it and the real curl
// client. account() and storedGold() go straight to the store while fetch() goes over HTTP, so a
// test can compare what the service holds with what the client was told.
class WebStandinTest : public zvtest::ZvTest {
 protected:
  // The order matters: the store is open before the server gets its address, and the server is
  // started before its base URL is read.
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
    ASSERT_TRUE(store.open(":memory:"));
    // Set before the rules are handed over. The tests rely on this 10, as the first draw's
    // "gifttimes" and as the number of prizes that can be claimed.
    rules.loginDraws = 10;
    ASSERT_TRUE(server.setAccounts(&store, rules));
    ASSERT_TRUE(server.start());
    // download() builds its URLs from this key, which is what leads them to the loopback server.
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, server.baseUrl());
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    // A failed download is counted through this notification, not through the callback given to
    // downLoadFile. Without the observer a failure would leave both counters at zero until
    // pumpFrames gives up.
    zge::NotificationCenter::getInstance()->addObserver(&waiter, callfuncO_selector(Waiter::onError),
                                                        kHttpDownloadError);
  }
  // Taken down from the client side inwards: the observer goes while the waiter still exists, and
  // the server stops before the store it points to is closed.
  void TearDown() override {
    zge::NotificationCenter::getInstance()->removeAllObservers(&waiter);
    zge::HttpClient::install(nullptr);
    server.stop();
    store.close();
    ZvTest::TearDown();
  }

  // The id is read from the record after create() has filled it in. The default of 20 coupons
  // matches the 20 in clientUser(), so both sides start with equal coupons.
  uint32_t account(const std::string& name, int32_t gold, int32_t coupons = 20) {
    standin::Account a;
    a.account = name;
    a.nickname = name;
    a.passwordMd5 = standin::md5Hex("pw");
    a.gold = gold;
    a.coupons = coupons;
    EXPECT_TRUE(store.create(a));
    return a.userId;
  }
  // Reads past the web service, so it shows what was really booked even when the reply was lost or
  // garbled.
  int32_t storedGold(uint32_t id) {
    standin::Account a;
    EXPECT_TRUE(store.findById(id, a));
    return a.gold;
  }
  // The client's own copy of the balance. It is not linked to the store, and the tests change it
  // through applyBalances() alone, so it may start from a different gold on purpose.
  tagGlobalUserData clientUser(uint32_t id, int32_t gold) {
    tagGlobalUserData u{};
    u.dwUserID = id;
    u.lGold = gold;
    u.lCoupons = 20;
    return u;
  }

  // One request through the download manager; true when the reply was written to the cache.
  bool download(const std::string& path) {
    // One waiter serves all requests of a test; a count left from the last one would end the next
    // wait at once.
    waiter.done = waiter.errors = 0;
    const std::string url = CGlobalUnits::serviceUrl(kOperatorHostKey, path);
    DownLoadFileManager::instance()->downLoadFile(url, &waiter, callfuncO_selector(Waiter::onDone));
    EXPECT_TRUE(zvtest::pumpFrames([&] { return waiter.done + waiter.errors > 0; }, 10)) << path;
    // The cached reply is looked up by its URL, so fetch() and the tests need the exact one
    // requested. It is kept after a failure too.
    lastUrl = url;
    // An error leaves done at 0, and a callback that came twice would make it 2; both count as
    // failure.
    return waiter.done == 1;
  }
  // After a failed download the cache is not read, so whatever an earlier request left there
  // cannot pass for this one's answer. Callers see a reply that is not ok.
  webreply::Reply fetch(const std::string& path) {
    if (!download(path)) return webreply::Reply();
    return webreply::readCachedReply(lastUrl);
  }

  struct Deal {
    int64_t winner = 0, loser = 0;
    std::string gifttimes, giftscore;
  };
  // A draw; the ids of its winning card and of another one.
  Deal draw(uint32_t user, int type) {
    Deal d;
    webreply::Reply r = fetch("/gameyw/getgiftbyuid1.asp?userid=" + std::to_string(user) + "&type=" +
                              std::to_string(type) + "&level=1&slevel=1");
    EXPECT_TRUE(r.ok());
    if (const Json::Value* config = webreply::objectMember(r.root, "config")) {
      d.gifttimes = webreply::textMember(*config, "gifttimes").value_or("<none>");
      d.giftscore = webreply::textMember(*config, "giftscore").value_or("<none>");
    }
    // Missing cards and ids below 1 are skipped, so a reply without cards leaves both ids at 0.
    for (int k = 1; k <= 8; ++k) {
      const Json::Value* card = webreply::objectMember(r.root, ("card" + std::to_string(k)).c_str());
      if (!card) continue;
      auto id = webreply::numberMember(*card, "id", 1, INT64_MAX);
      if (!id) continue;
      // Flag 1 marks the winning card. Each other card overwrites loser, so with the win on card3
      // it ends as the id of card8.
      if (webreply::intMember(*card, "flag") == 1)
        d.winner = *id;
      else
        d.loser = *id;
    }
    return d;
  }
  // A claim; the answer's "result" object (null when the reply was unreadable).
  Json::Value claim(int64_t id) {
    webreply::Reply r = fetch("/gameyw/updategift.asp?type=1&id=" + std::to_string(id));
    // The pointer leads into r.root, which ends with this function; the return below therefore
    // copies the value.
    const Json::Value* result = r.ok() ? webreply::objectMember(r.root, "result") : nullptr;
    return result ? *result : Json::Value();
  }
  static std::string stats(const Json::Value& result) { return webreply::textMember(result, "stats").value_or("<none>"); }

  // Members are destroyed in reverse order, so the server goes before the rules and the store it
  // was given.
  standin::AccountStore store;
  zvstandin::WebRules rules;
  WebServer server;
  Waiter waiter;
  std::string lastUrl;
};

TEST_F(WebStandinTest, ALoginDrawAndItsClaimMoveTheAccountsGold) {
  const uint32_t id = account("alice", 5000);
  tagGlobalUserData user = clientUser(id, 5000);

  // Type 1 is the login draw, and its prize is winGold[0]: the tests index the prizes by type
  // minus one.
  Deal d = draw(id, 1);
  EXPECT_EQ(d.gifttimes, "10");
  ASSERT_GT(d.winner, 0);
  ASSERT_GT(d.loser, 0);
  EXPECT_EQ(storedGold(id), 5000);  // dealing moves nothing

  Json::Value result = claim(d.winner);
  ASSERT_EQ(stats(result), "ok");
  ASSERT_TRUE(webreply::applyBalances(user, result));
  EXPECT_EQ(user.lGold, 5000 + rules.winGold[0]);
  EXPECT_EQ(storedGold(id), user.lGold);
  // The claim uses up a draw, not the deal: 10 were left before it and 9 after. This call also
  // deals anew, yet the paid prize below is still answered as taken, not as unknown.
  EXPECT_EQ(draw(id, 1).gifttimes, "9");

  // Once only; a card that did not win is never paid.
  EXPECT_EQ(stats(claim(d.winner)), "奖品已领取");
  Deal next = draw(id, 1);
  EXPECT_EQ(stats(claim(next.loser)), "未中奖");
  // A new deal voids the last one's prize.
  draw(id, 1);
  EXPECT_EQ(stats(claim(next.winner)), "奖品不存在");
  // The three refused claims moved nothing, so the balance still holds a single prize.
  EXPECT_EQ(storedGold(id), 5000 + rules.winGold[0]);
}

TEST_F(WebStandinTest, TheGoldDrawTakesItsPriceOnTheClaim) {
  const uint32_t rich = account("rich", 5000), poor = account("poor", 100);
  Deal d = draw(rich, 3);
  EXPECT_EQ(d.giftscore, std::to_string(rules.goldDrawPrice));
  tagGlobalUserData user = clientUser(rich, 5000);
  Json::Value result = claim(d.winner);
  ASSERT_EQ(stats(result), "ok");
  ASSERT_TRUE(webreply::applyBalances(user, result));
  // Price and prize are booked together by the claim: 5000 less goldDrawPrice plus winGold[2], the
  // prize of type 3.
  EXPECT_EQ(user.lGold, 5000 - rules.goldDrawPrice + rules.winGold[2]);
  EXPECT_EQ(storedGold(rich), user.lGold);

  // An account with 100 gold is still dealt its cards; the lack of gold is found at the claim,
  // which then leaves the 100 untouched.
  Deal p = draw(poor, 3);
  EXPECT_EQ(stats(claim(p.winner)), "金币不足");
  EXPECT_EQ(storedGold(poor), 100);
  // Nobody by that id: the draw is refused.
  EXPECT_EQ(draw(999999, 3).giftscore, "-1");
}

TEST_F(WebStandinTest, DrawsOfTheDayRunOut) {
  const uint32_t id = account("bob", 0);
  // Every round deals and claims, since a deal alone would use nothing up. The ten rounds empty
  // the day's allowance.
  for (int i = 0; i < rules.loginDraws; ++i) ASSERT_EQ(stats(claim(draw(id, 1).winner)), "ok") << i;
  // The eleventh deal still hands out cards and reports "0" left; the refusal comes with the
  // claim.
  Deal d = draw(id, 1);
  EXPECT_EQ(d.gifttimes, "0");
  EXPECT_EQ(stats(claim(d.winner)), "抽奖次数已用完");
  EXPECT_EQ(storedGold(id), rules.loginDraws * rules.winGold[0]);
}

// Each broken answer must leave the client's gold alone, whether or not the prize was booked, and
// a second claim must then bring both sides together.
TEST_F(WebStandinTest, SwitchesOnTheClaimNeverSetTheClientsGold) {
  zge::HttpClient::getInstance()->setTimeoutSeconds(1);  // the stall ends on the real clock
  struct Case {
    const char* name;
    WebServer::Mode mode;
    bool served;  // the route ran: the prize is paid at the service
  };
  // In the first four the claim is not booked. In the last three it is booked and the answer is
  // spoilt, so the service and the client disagree until the client asks again.
  const Case cases[] = {
      {"error status", WebServer::Mode::Fail, false},
      {"drop", WebServer::Mode::Drop, false},
      {"stall", WebServer::Mode::Stall, false},
      {"malformed", WebServer::Mode::Malformed, false},
      {"wrong shape", WebServer::Mode::WrongShape, true},
      {"numbers not text", WebServer::Mode::NumbersNotText, true},
      {"not GB2312", WebServer::Mode::NotGb2312, true},
  };
  const uint32_t id = account("carol", 5000);
  // The balance expected at the service, carried through all cases. Each case pays one prize, on
  // the first claim or the second, so seven of the ten draws are used; more than ten cases would
  // run out.
  int32_t paid = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 1234 differs from any balance the service holds here, so a wrongly applied answer would
    // show.
    tagGlobalUserData user = clientUser(id, 1234);
    Deal d = draw(id, 1);
    // The count of 1 spends the switch on the first claim; the second gets a normal answer. The
    // draw above uses another path and is not touched.
    server.setPathMode("/gameyw/updategift.asp", c.mode, 1);
    Json::Value result = claim(d.winner);
    EXPECT_FALSE(webreply::applyBalances(user, result));
    EXPECT_EQ(user.lGold, 1234);
    if (c.served) paid += rules.winGold[0];
    EXPECT_EQ(storedGold(id), paid);
    // Asking again reads the service's real balance back.
    result = claim(d.winner);
    // If the route ran, the prize is already taken; otherwise this claim is the one that pays it.
    EXPECT_EQ(stats(result), c.served ? "奖品已领取" : "ok");
    if (!c.served) paid += rules.winGold[0];
    // Even the "already taken" answer carries the balance, which is how the client catches up.
    ASSERT_TRUE(webreply::applyBalances(user, result));
    EXPECT_EQ(user.lGold, paid);
  }
}

TEST_F(WebStandinTest, SwitchesFromTheProgramsOptions) {
  struct Case {
    const char* option;
    bool ok;
  };
  // An option is a mode alone or path=mode with an optional count. Refused are a count of zero or
  // not a number, an unknown mode, a path without its leading slash or empty, and an empty option.
  const Case cases[] = {{"stall", true},
                        {"normal", true},
                        {"/gameyw/index.asp=shape", true},
                        {"/gameyw/index.asp=notgb:2", true},
                        {"/gameyw/index.asp=drop:0", false},
                        {"/gameyw/index.asp=drop:x", false},
                        {"/gameyw/index.asp=sideways", false},
                        {"gameyw/index.asp=drop", false},
                        {"=drop", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(server.applySwitch(c.option), c.ok) << c.option;
  // The accepted options above left switches on a route; they are dropped before real requests are
  // made.
  server.clearPathModes();

  // An error status for the next request of one route only.
  ASSERT_TRUE(server.applySwitch("/gameyw/gettaskbyuid.asp=error:1"));
  EXPECT_FALSE(download("/gameyw/gettaskbyuid.asp?userid=1"));
  EXPECT_EQ(waiter.errors, 1);
  // The same URL as before, now answered normally because the count of 1 is spent.
  webreply::Reply r = fetch("/gameyw/gettaskbyuid.asp?userid=1");
  ASSERT_TRUE(r.ok());
  const Json::Value* task = webreply::objectMember(r.root, "task3");
  ASSERT_NE(task, nullptr);
  // An empty text among the figures reads as 0.
  EXPECT_EQ(webreply::unsignedMember(*task, "hfd"), std::optional<uint32_t>(0));
}

TEST_F(WebStandinTest, SharesPayTheRedeemerTheOwnerAndTheFirstShareOnce) {
  const uint32_t owner = account("owner", 1000), friendId = account("friend", 1000);
  webreply::Reply codeReply = fetch("/gameyw/share/getcodebyuid.asp?userid=" + std::to_string(owner));
  ASSERT_TRUE(codeReply.ok());
  const Json::Value* getcode = webreply::objectMember(codeReply.root, "getcode");
  ASSERT_NE(getcode, nullptr);
  const std::string code = webreply::textMember(*getcode, "code").value_or("");
  ASSERT_EQ(code.size(), 6u);

  // Answers with the status text; "<unreadable>" keeps a broken reply apart from a refusal.
  auto redeem = [&](uint32_t who, const std::string& c, const std::string& mid) {
    webreply::Reply r = fetch("/gameyw/share/updatesharecode.asp?userid=" + std::to_string(who) + "&code=" + c +
                              "&mid=" + mid);
    const Json::Value* res = r.ok() ? webreply::objectMember(r.root, "result") : nullptr;
    return res ? stats(*res) : std::string("<unreadable>");
  };
  EXPECT_EQ(redeem(friendId, code, "dev-1"), "ok");
  EXPECT_EQ(storedGold(friendId), 1000 + rules.redeemGold);
  // Redeeming is once per account: another mid does not open it again.
  EXPECT_EQ(redeem(friendId, code, "dev-2"), "您已经领取过红包");
  EXPECT_EQ(redeem(owner, code, "dev-3"), "不能使用自己的红包码");
  // This account has already redeemed, yet the answer is that the code is invalid, so the code is
  // looked up before the account's earlier redemption counts.
  EXPECT_EQ(redeem(friendId, "1%27%20OR%201", "dev-4"), "红包码无效");

  // The owner sees one friend waiting, and collects it once.
  ASSERT_TRUE(download("/gameyw/share/getscbyuid.asp?userid=" + std::to_string(owner)));
  // This reply is a bare number, not an object, hence download() and readCachedNumber() instead of
  // fetch().
  EXPECT_EQ(webreply::readCachedNumber(lastUrl, 0, INT32_MAX), std::optional<int64_t>(1));
  webreply::Reply list = fetch("/gameyw/share/getsharebyuid.asp?userid=" + std::to_string(owner));
  ASSERT_TRUE(list.ok());
  const Json::Value* row = webreply::objectMember(list.root, "user1");
  ASSERT_NE(row, nullptr);
  // Rows are named user1, user2 and so on, so a missing user2 means a list of one.
  EXPECT_EQ(webreply::objectMember(list.root, "user2"), nullptr);
  EXPECT_EQ(webreply::textMember(*row, "username"), std::optional<std::string>("friend"));
  const auto sid = webreply::unsignedMember(*row, "sid");
  ASSERT_TRUE(sid);
  auto collect = [&] {
    webreply::Reply r = fetch("/gameyw/share/updateshare.asp?id=" + std::to_string(*sid));
    return r.ok() && webreply::objectMember(r.root, "result") ? *webreply::objectMember(r.root, "result")
                                                             : Json::Value();
  };
  Json::Value got = collect();
  EXPECT_EQ(stats(got), "ok");
  // "score" is the owner's new total, not the size of the reward.
  EXPECT_EQ(webreply::balanceMember(got, "score"), std::optional<int32_t>(1000 + rules.friendGold));
  EXPECT_EQ(stats(collect()), "奖励已领取");

  // The first reported share pays once.
  for (int i = 0; i < 2; ++i) {
    webreply::Reply r = fetch("/gameyw/share/sharesucess.asp?mid=wx&code=" + code);
    ASSERT_TRUE(r.ok());
    const Json::Value* res = webreply::objectMember(r.root, "result");
    ASSERT_NE(res, nullptr);
    // Both rounds expect the same total: the first adds firstShareGold, the second reports the
    // balance unchanged. The request names no user, so the owner is found by the code.
    EXPECT_EQ(webreply::balanceMember(*res, "score"), std::optional<int32_t>(1000 + rules.friendGold + rules.firstShareGold));
  }
  EXPECT_EQ(storedGold(owner), 1000 + rules.friendGold + rules.firstShareGold);
}

TEST_F(WebStandinTest, TheSmsPaymentNotificationPaysTheSignedOrderOnce) {
  const uint32_t id = account("dave", 100);
  // An empty sign takes the client's own route, which signs for itself; any other text is sent as
  // given. Both end in the Java call whose first argument is returned: "1" for paid, "0" for
  // refused.
  auto notify = [&](const std::string& sign) {
    CGlobalUnits::m_smsDwUserID = static_cast<int>(id);
    CGlobalUnits::m_smsCallback = 4711;
    // Without this the wait below would be met by the call of the previous notice.
    host()->clearCalls();
    if (sign.empty()) {
      g_GlobalUnits.yidongSMSFinishFromHttp();
    } else {
      // A request signed by someone else.
      zge::HttpClient::getInstance()->get(server.baseUrl() + "/cmcnotify/notify.asp?orderid=4711&sign=" + sign, "T",
                                          [](const zge::HttpResponse& r) { g_GlobalUnits.onHttpRequestSMSCompleted(r); });
    }
    EXPECT_TRUE(zvtest::pumpFrames([&] { return host()->countCalls("yiDongSMSResultOK") > 0; }, 10));
    const zjava::JavaCall* call = host()->lastCall("yiDongSMSResultOK");
    return call && !call->args.empty() ? call->args[0] : std::string();
  };
  EXPECT_EQ(notify(""), "1");
  EXPECT_EQ(storedGold(id), 100 + rules.smsPaymentGold);
  EXPECT_EQ(notify(""), "1");  // the same order again is not paid twice
  EXPECT_EQ(storedGold(id), 100 + rules.smsPaymentGold);
  // Order 4711 is already paid, yet the answer is "0" and not "1", so a sign that does not match
  // wins over the answer for a known order.
  EXPECT_EQ(notify(standin::md5Hex("1" + std::string("4711") + rules.smsSignWord)), "0");
  EXPECT_EQ(storedGold(id), 100 + rules.smsPaymentGold);
  // These are static and outlive the fixture, so they are put back for the next test.
  CGlobalUnits::m_smsDwUserID = CGlobalUnits::m_smsCallback = 0;
}

// An order of the login server's payment path is credited by its 4/469; the notice of the same
// order must not pay it a second time.
TEST_F(WebStandinTest, TheNoticeOfALoginServerOrderPaysNothingMore) {
  const uint32_t id = account("fred", 100);
  // A copy, so the member rules stay as SetUp left them and still give the amounts expected below.
  zvstandin::WebRules r = rules;
  r.paidByLogin = [](uint32_t order) { return order == 4712; };
  // A second call replaces the rules while the server is running.
  ASSERT_TRUE(server.setAccounts(&store, r));
  auto notify = [&](uint32_t order) {
    CGlobalUnits::m_smsDwUserID = static_cast<int>(id);
    CGlobalUnits::m_smsCallback = static_cast<int>(order);
    host()->clearCalls();
    g_GlobalUnits.yidongSMSFinishFromHttp();
    EXPECT_TRUE(zvtest::pumpFrames([&] { return host()->countCalls("yiDongSMSResultOK") > 0; }, 10));
    const zjava::JavaCall* call = host()->lastCall("yiDongSMSResultOK");
    CGlobalUnits::m_smsDwUserID = CGlobalUnits::m_smsCallback = 0;
    return call && !call->args.empty() ? call->args[0] : std::string();
  };
  EXPECT_EQ(notify(4712), "1");  // answered as paid
  EXPECT_EQ(storedGold(id), 100);
  EXPECT_EQ(notify(4713), "1");  // not one of its orders: the web pays it
  EXPECT_EQ(storedGold(id), 100 + rules.smsPaymentGold);
}

TEST_F(WebStandinTest, QueriesThatNameNobodyMoveNothing) {
  const uint32_t id = account("erin", 5000);
  const char* users[] = {"12a", "-1", "0", "99999999999999999999", "%31%30%30%30%31%27", ""};
  for (const char* u : users) {
    SCOPED_TRACE(u);
    webreply::Reply r = fetch(std::string("/gameyw/getgiftbyuid1.asp?type=1&userid=") + u);
    // The service still answers a bad user id with a readable reply; it just deals no cards, and
    // card8 is the last that draw() looks for.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(webreply::objectMember(r.root, "card8"), nullptr);
  }
  // The fourth value is one past the largest signed 64-bit number. Every one must end as an
  // unknown prize, not as a broken reply.
  for (const char* prize : {"0", "-3", "1x", "9223372036854775808", ""}) {
    webreply::Reply r = fetch(std::string("/gameyw/updategift.asp?type=1&id=") + prize);
    const Json::Value* result = r.ok() ? webreply::objectMember(r.root, "result") : nullptr;
    ASSERT_NE(result, nullptr) << prize;
    EXPECT_EQ(stats(*result), "奖品不存在") << prize;
    // With no balance in the answer there is no score for the client to take over.
    EXPECT_EQ(webreply::balanceMember(*result, "score"), std::nullopt);
  }
  EXPECT_EQ(storedGold(id), 5000);
}

}  // namespace
