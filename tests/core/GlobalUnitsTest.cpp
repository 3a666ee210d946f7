// The global state: levels, the feature word, online counts, the game list, the HTTP requests.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/GameConfig.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Http.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "zv_net/NetHooks.h"
#include "zv_net/RoomHooks.h"

namespace {

// Seven thresholds give the levels 0 to 7: level n starts at entry n - 1, so level 1 starts at
// 1000.
const int32_t kThresholds[7] = {1000, 5000, 20000, 50000, 100000, 500000, 1000000};

// The level is the number of thresholds the gold has reached, and a threshold itself belongs to
// the higher level: 4999 gives 1, 5000 gives 2. Negative gold stays at 0, and gold far beyond the
// last threshold stays at 7.
TEST(Levels, LevelByScoreBoundaries) {
  struct Case {
    int gold, level;
  } cases[] = {{-5, 0},      {0, 0},       {999, 0},     {1000, 1},    {4999, 1},     {5000, 2},
               {19999, 2},   {20000, 3},   {50000, 4},   {99999, 4},   {100000, 5},   {499999, 5},
               {500000, 6},  {999999, 6},  {1000000, 7}, {2000000000, 7}};
  for (const Case& c : cases) EXPECT_EQ(levelByScore(kThresholds, c.gold), c.level) << c.gold;
}

// The percentage is gold over the next threshold, not progress within the current level: 3000 of
// 5000 is 60, whereas counting from 1000 would give 50. From the last threshold on it stays at
// 100.
TEST(Levels, ExperiencePercent) {
  EXPECT_FLOAT_EQ(epPercent(kThresholds, 3000), 60.0f);
  EXPECT_FLOAT_EQ(epPercent(kThresholds, 500), 50.0f);
  EXPECT_FLOAT_EQ(epPercent(kThresholds, 1000000), 100.0f);
  EXPECT_FLOAT_EQ(epPercent(kThresholds, 5000000), 100.0f);
  // Before the thresholds arrive.
  const int32_t none[7] = {};
  EXPECT_FLOAT_EQ(epPercent(none, -1), 0.0f);
  EXPECT_FLOAT_EQ(epPercent(none, 100), 0.0f);
  EXPECT_FLOAT_EQ(epPercent(none, 0), 0.0f);
  // A null table is accepted too and gives level 0 and 0 percent.
  EXPECT_EQ(levelByScore(nullptr, 100), 0);
  EXPECT_FLOAT_EQ(epPercent(nullptr, 100), 0.0f);
}

// The flag true picks the low 16 bits and false the high 16. The minimum age of 10 matches the top
// hex digit of 0xA03F, which is A. For -1 the high half must be 0xFFFF, without the sign spreading
// into the upper bits.
TEST(FeatureWord, HalvesAgeAndDrawRounds) {
  const int32_t word = static_cast<int32_t>(0x5023A03Fu);
  EXPECT_EQ(featureWordHalf(word, true), 0xA03F);
  EXPECT_EQ(featureWordHalf(word, false), 0x5023);
  EXPECT_EQ(featureWordHalf(-1, false), 0xFFFF);
  EXPECT_EQ(featureGoldDrawMinAge(featureWordHalf(word, true)), 10);
  EXPECT_TRUE(featureWordHalf(word, true) & FEATURE_GOLD_DRAW);
  EXPECT_FALSE(featureWordHalf(word, false) & FEATURE_ACTIVITY_LIST);
  // One byte per group of levels, lowest byte first: 3 rounds for levels 0 to 2, 5 for levels 3
  // and 4, 7 from level 5 on.
  const int32_t rounds = 0x00070503;
  struct Case {
    int level, rounds;
  } cases[] = {{0, 3}, {2, 3}, {3, 5}, {4, 5}, {5, 7}, {7, 7}};
  for (const Case& c : cases) EXPECT_EQ(drawRoundsForLevel(rounds, c.level), c.rounds) << c.level;
}

// Replacement goes on behind the inserted text and does not scan it again. So "aaaa" becomes "aa"
// rather than "a", and replacing "b" with "xbx" comes to an end. An empty search text leaves the
// string as it is.
TEST(Strings, FindAndReplace) {
  EXPECT_TRUE(CGlobalUnits::string_find("hello world", "o w"));
  EXPECT_FALSE(CGlobalUnits::string_find("hello", "world"));
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {{"aaaa", "aa", "a", "aa"},    {"abcabc", "b", "xbx", "axbxcaxbxc"}, {"abc", "", "x", "abc"},
               {"a.b.c", ".", "", "abc"},   {"xyz", "q", "r", "xyz"}};
  for (const Case& c : cases) {
    std::string t = c.text;
    CGlobalUnits::string_replace(t, c.from, c.to);
    EXPECT_EQ(t, c.result) << c.text;
  }
}

class GlobalUnits : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    auto client = std::make_unique<zge::RecordingHttpClient>();
    // Keeps a plain pointer for the tests, since install takes over ownership on the next line.
    http = client.get();
    zge::HttpClient::install(std::move(client));
    // Recording is switched on and then emptied, so each test counts its own notifications.
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    zge::NotificationCenter::getInstance()->clearPosted();
  }
  // Counts posts with exactly this name, so a repeated post is visible too.
  int posted(const std::string& name) {
    int n = 0;
    for (const auto& p : zge::NotificationCenter::getInstance()->postedNames()) n += p == name;
    return n;
  }
  tagConfigObj game(int id, int state) {
    tagConfigObj c;
    c.id = id;
    c.state = state;
    c.iconVersion = 3;
    std::snprintf(c.iconUrl, sizeof c.iconUrl, "http://h/icon%d.png", id);
    return c;
  }
  std::vector<int> order() {
    std::vector<int> ids;
    for (const auto& c : g_GlobalUnits.m_gameConfigs) ids.push_back(c.id);
    return ids;
  }
  // Signs a user in with a zeroed record in which just the ID is set, so gold and coupons start at
  // 0.
  void signIn(uint32_t id) {
    auto* u = new tagGlobalUserData();
    std::memset(u, 0, sizeof *u);
    u->dwUserID = id;
    g_GlobalUnits.setGolbalUserData(u);
  }
  zge::RecordingHttpClient* http = nullptr;
};

// 370 goes to the front, and state 0 is appended. State 1 takes the second position, which puts
// 104 ahead of 101. State 2 lands behind the state 1 entries and before the earlier ones of its
// own state, so 106 comes before 103. State 3 is refused.
TEST_F(GlobalUnits, GameListOrder) {
  g_GlobalUnits.addGameConfig(game(101, 1));  // the second position of an empty list
  g_GlobalUnits.addGameConfig(game(102, 0));
  g_GlobalUnits.addGameConfig(game(370, 0));
  g_GlobalUnits.addGameConfig(game(103, 2));
  g_GlobalUnits.addGameConfig(game(104, 1));
  g_GlobalUnits.addGameConfig(game(105, 3));
  g_GlobalUnits.addGameConfig(game(106, 2));
  g_GlobalUnits.addGameConfig(game(107, 0));
  EXPECT_EQ(order(), (std::vector<int>{370, 104, 101, 106, 103, 102, 107}));
  // Game 370 was added with state 0 but is stored with state 1.
  EXPECT_EQ(g_GlobalUnits.getGameConfig(370).state, 1);
  // Looking up an ID that is not in the list gives an entry with ID 0.
  EXPECT_EQ(g_GlobalUnits.getGameConfig(105).id, 0);
  EXPECT_EQ(g_GlobalUnits.getGameConfig(104).iconVersion, 3);
  // Every entry asked the Java part for its icon, the refused one too.
  int icons = 0;
  for (const auto& call : host()->calls()) icons += call.name == "updateIcon";
  EXPECT_EQ(icons, 8);
  EXPECT_TRUE(zge::Log::contains("游戏ID = 370"));
  g_GlobalUnits.clearGameConfig();
  EXPECT_TRUE(g_GlobalUnits.m_gameConfigs.empty());
}

// With nothing behind 370, the state 2 game goes to the end. The state 1 game added later still
// takes the second position and pushes it back.
TEST_F(GlobalUnits, StateTwoIntoAListOfOnlyTheOwnGameIsAppended) {
  g_GlobalUnits.addGameConfig(game(370, 1));
  g_GlobalUnits.addGameConfig(game(103, 2));
  g_GlobalUnits.addGameConfig(game(101, 1));
  EXPECT_EQ(order(), (std::vector<int>{370, 101, 103}));
}

// Counts reported for one kind are summed, and the finish call turns them into display values.
// Kind 3 gives (4000 + 321) * 5 = 21605. Kinds 1 and 2 end up between 500 * 5 and 999 * 5. Kind 4
// reported 0 and gets no entry, hence three entries in total.
TEST_F(GlobalUnits, OnlineCountsArePaddedForDisplay) {
  // A fixed seed makes the padding the same on every run.
  zge::Random::seed(7);
  g_GlobalUnits.setGameOnlineCount(1, 1);
  g_GlobalUnits.setGameOnlineCount(2, 800);
  g_GlobalUnits.setGameOnlineCount(3, 4000);
  g_GlobalUnits.setGameOnlineCount(3, 321);
  g_GlobalUnits.setGameOnlineCount(4, 0);
  g_GlobalUnits.setGameOnlineCountfinish();
  for (int kind : {1, 2}) {
    const int shown = g_GlobalUnits.getGameOnlineCount(kind);
    EXPECT_GE(shown, 2500) << kind;
    EXPECT_LE(shown, 4995) << kind;
    EXPECT_EQ(shown % 5, 0);
  }
  EXPECT_EQ(g_GlobalUnits.getGameOnlineCount(3), 21605);
  EXPECT_EQ(g_GlobalUnits.getGameOnlineCount(4), 0);
  EXPECT_EQ(g_GlobalUnits.m_onlineCounts.size(), 3u);
}

// The display value is five times the sum and stops at INT32_MAX instead of wrapping. 500000000 *
// 5 is 2500000000 and is capped, while 400000000 + 29496729 = 429496729 gives 2147483645, which
// still fits.
TEST_F(GlobalUnits, OnlineCountsFromTheServerListStayInRange) {
  struct Case {
    std::vector<uint32_t> online;  // per server of one kind, as the list reports them
    int32_t shown;
  };
  const Case cases[] = {
      {{0x7FFFFFFFu, 0x7FFFFFFFu}, INT32_MAX},  // the sum would pass the limit
      {{500000000u}, INT32_MAX},                // the display factor would
      {{400000000u, 29496729u}, 2147483645},    // just below it
  };
  for (const Case& c : cases) {
    // Counts add up across calls, so the previous case has to be cleared first.
    g_GlobalUnits.clearGameOnlineCount();
    for (uint32_t n : c.online) netHooks().addGameOnlineCount(370, n);
    g_GlobalUnits.setGameOnlineCountfinish();
    EXPECT_EQ(g_GlobalUnits.getGameOnlineCount(370), c.shown) << c.online[0];
  }
}

// nockMeStatus locks the server that setConnectedServer last named, here kind 370 and ID 12. After
// unlocking, lockedServer answers false.
TEST_F(GlobalUnits, LockedServerFollowsTheConnectedServer) {
  signIn(10001);
  netHooks().setConnectedServer(370, 12);
  g_GlobalUnits.nockMeStatus();
  uint16_t kind = 0, id = 0;
  ASSERT_TRUE(netHooks().lockedServer(&kind, &id));
  EXPECT_EQ(kind, 370);
  EXPECT_EQ(id, 12);
  g_GlobalUnits.unNockMeStatus();
  EXPECT_TRUE(zge::Log::contains("玩家状态解锁"));
  EXPECT_FALSE(netHooks().lockedServer(&kind, &id));
}

// With no alternate host and port set the hook answers false. With both set it hands them out,
// until the login screen reports that it is up.
TEST_F(GlobalUnits, AlternateLoginServerOnlyWhenSetAndTheLoginScreenIsDown) {
  std::string host;
  int port = 0;
  EXPECT_FALSE(netHooks().alternateLoginServer(&host, &port));
  std::strcpy(g_GlobalUnits.m_szAlternateHost, "10.0.0.2");
  g_GlobalUnits.m_nAlternatePort = 9100;
  ASSERT_TRUE(netHooks().alternateLoginServer(&host, &port));
  EXPECT_EQ(host, "10.0.0.2");
  EXPECT_EQ(port, 9100);
  CGlobalUnits::s_loginScreenUp = [] { return true; };
  EXPECT_FALSE(netHooks().alternateLoginServer(&host, &port));
  // The hook is static and would carry over into later tests.
  CGlobalUnits::s_loginScreenUp = nullptr;
}

TEST_F(GlobalUnits, RoomHooksReachTheUserRecord) {
  signIn(10001);
  roomHooks().setOwnGoldAndCoupons(1500, 8);
  EXPECT_EQ(roomHooks().ownGold(), 1500);
  EXPECT_EQ(g_GlobalUnits.m_pUserData->lCoupons, 8);
  // Has to come before levelOf, which works from these thresholds: 1500 lies between 1000 and
  // 5000, so the level is 1.
  g_GlobalUnits.setLevelThresholds(kThresholds);
  EXPECT_EQ(roomHooks().levelOf(1500), 1);
  roomHooks().setReturnCode(7);
  EXPECT_EQ(g_GlobalUnits.m_nReturnCode, 7);
  // Longer than the error buffer: the text is cut to 127 characters and stays terminated.
  const std::string longText(300, 'e');
  roomHooks().setLoginError(longText.c_str());
  EXPECT_EQ(std::strlen(g_GlobalUnits.m_szLoginError), 127u);
}

// A failed request posts nothing and leaves the notice unloaded, so the next call sends a new one.
// The reply arrives in GBK and is stored as UTF-8. Once loaded, a further call sends no request
// but posts the notification again, which brings the count to 2.
TEST_F(GlobalUnits, NoticeIsFetchedOnceAndAskedAgainAfterAFailure) {
  signIn(10001);
  g_GlobalUnits.requestGonggao();
  ASSERT_EQ(http->pending().size(), 1u);
  EXPECT_EQ(http->pending()[0].tag, "TISHI");
  EXPECT_NE(http->pending()[0].url.find("/note/plaza.asp?userid=10001&gameid=370"), std::string::npos);
  ASSERT_TRUE(http->fail("plaza", "timeout"));
  stepFrames(1);
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_GONGGAO"), 0);

  g_GlobalUnits.requestGonggao();
  ASSERT_TRUE(http->respond("plaza", 200, "\xB9\xAB\xB8\xE6: hello"));  // "公告: hello"
  stepFrames(1);
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_GONGGAO"), 1);
  EXPECT_STREQ(g_GlobalUnits.m_szGonggao, "公告: hello");

  g_GlobalUnits.requestGonggao();
  EXPECT_TRUE(http->pending().empty());
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_GONGGAO"), 2);
}

// Four bytes are too short for a notice: the reply is dropped without a post and the loaded flag
// stays false.
TEST_F(GlobalUnits, AShortNoticeReplyPostsNothing) {
  g_GlobalUnits.requestGonggao();
  ASSERT_TRUE(http->respond("plaza", 200, "abcd"));
  stepFrames(1);
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_GONGGAO"), 0);
  EXPECT_FALSE(g_GlobalUnits.m_bGonggaoLoaded);
}

// The 1000 bytes are 500 double-byte characters, each three bytes long in UTF-8. Uncut, the text
// with its final x would be 1501 bytes, which is not a multiple of 3, so the last check also shows
// that the cut happened between characters.
TEST_F(GlobalUnits, ALongNoticeIsCutAndTerminated) {
  g_GlobalUnits.requestGonggao();
  ASSERT_TRUE(http->respond("plaza", 200, std::string(1000, '\xB0') + "x"));
  stepFrames(1);
  // strnlen stops at the buffer size, so a missing terminator gives a length equal to the size and
  // fails the next check instead of reading on.
  const size_t len = strnlen(g_GlobalUnits.m_szGonggao, sizeof g_GlobalUnits.m_szGonggao);
  EXPECT_LT(len, sizeof g_GlobalUnits.m_szGonggao);
  EXPECT_EQ(len % 3, 0u) << "whole characters only";
}

// The first bar alone separates the two parts: "a|b|c" gives "a" and "b|c". Without a bar the
// whole text goes into the first part and the second is empty.
TEST_F(GlobalUnits, ActivityHintSplitsAtTheFirstBar) {
  struct Case {
    std::string body;
    const char* a;
    const char* b;
  } cases[] = {{"first|second", "first", "second"}, {"whole text", "whole text", ""}, {"a|b|c", "a", "b|c"}};
  for (const Case& c : cases) {
    // The flag stops repeated requests, so it is reset to make each case fetch again.
    g_GlobalUnits.m_bTaskTishiLoaded = false;
    g_GlobalUnits.checkTaskTishiFromHttp();
    ASSERT_EQ(http->pending().size(), 1u);
    EXPECT_EQ(http->pending()[0].tag, "RECHARGE");
    ASSERT_TRUE(http->respond("/note/login.asp", 200, c.body));
    stepFrames(1);
    EXPECT_STREQ(g_GlobalUnits.m_szTaskTishiA, c.a);
    EXPECT_STREQ(g_GlobalUnits.m_szTaskTishiB, c.b);
    EXPECT_TRUE(g_GlobalUnits.m_bTaskTishiLoaded);
  }
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_HUODONG"), 3);
  // The hint is loaded by now: no request goes out, yet the notification is posted a fourth time.
  g_GlobalUnits.checkTaskTishiFromHttp();
  EXPECT_TRUE(http->pending().empty());
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_HUODONG"), 4);
}

// A body of two bytes is not taken as a hint. The pop-up progress notification is posted in place
// of the hint one, so the chain does not stall.
TEST_F(GlobalUnits, ATwoByteActivityHintMovesThePopUpChainOn) {
  g_GlobalUnits.checkTaskTishiFromHttp();
  ASSERT_TRUE(http->respond("login.asp", 200, "ok"));
  stepFrames(1);
  EXPECT_EQ(posted("MSG_UI_ROMM_TANKUANG_PROGRESS"), 1);
  EXPECT_EQ(posted("MSG_UI_ROOM_HTTP_HUODONG"), 0);
}

TEST_F(GlobalUnits, RequestsGoThroughTheLocalProxyWhenItIsSet) {
  zge::UserDefault::getInstance()->setStringForKey(kPayHostKey, "http://pay.example:81/");
  iSocketPort = 8888;
  g_GlobalUnits.requestGonggao();
  // Reset before the checks, because a failing ASSERT returns at once and would leave the port set
  // for later tests.
  iSocketPort = 0;
  ASSERT_EQ(http->pending().size(), 1u);
  EXPECT_EQ(http->pending()[0].url, "http://127.0.0.1:8888/pay.example:81/note/plaza.asp?userid=0&gameid=370");
}

// Without a pending payment nothing is sent. With one, the order ID in the address is the stored
// callback value, 123. The host is told 1 for the reply "OK" and 0 for "FAIL".
TEST_F(GlobalUnits, SmsNotificationIsSignedAndReportsTheResult) {
  g_GlobalUnits.yidongSMSFinishFromHttp();
  EXPECT_TRUE(http->pending().empty());  // no payment in progress
  CGlobalUnits::m_smsDwUserID = 10001;
  CGlobalUnits::m_smsCallback = 123;
  zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, "http://op.example");
  g_GlobalUnits.yidongSMSFinishFromHttp();
  ASSERT_EQ(http->pending().size(), 1u);
  EXPECT_EQ(http->pending()[0].tag, "YIDONGSMS");
  EXPECT_EQ(http->pending()[0].url,
            "http://op.example/cmcnotify/notify.asp?orderid=123&sign=97000f57ce71bd9e0ebec24d91566f9e");
  // The signature must not appear in the log, so its first digits are searched for in each
  // captured line.
  for (const auto& line : zge::Log::captured()) EXPECT_EQ(line.find("97000f57"), std::string::npos);
  ASSERT_TRUE(http->respond("notify.asp", 200, "OK"));
  stepFrames(1);
  EXPECT_TRUE(zge::Log::contains("the sms recharge result ok"));
  // The first reply does not end the payment state, so a second call sends another request.
  g_GlobalUnits.yidongSMSFinishFromHttp();
  ASSERT_TRUE(http->respond("notify.asp", 200, "FAIL"));
  stepFrames(1);
  EXPECT_TRUE(zge::Log::contains("the sms recharge result error"));
  std::vector<std::string> results;
  for (const auto& call : host()->calls())
    if (call.name == "yiDongSMSResultOK") results.push_back(call.joined());
  EXPECT_EQ(results, (std::vector<std::string>{"yiDongSMSResultOK(1)", "yiDongSMSResultOK(0)"}));
}

// Also checks that no user record is left over from tests that signed in earlier in the same
// process.
TEST_F(GlobalUnits, ProcessGlobalsStartAsConfigured) {
  EXPECT_EQ(iSDKConfigType, 1);
  EXPECT_EQ(iAccountsType, 0);
  EXPECT_EQ(sSDKName, "0");
  EXPECT_EQ(sSDKPayName, "0");
  EXPECT_EQ(sActivityVersionName, "1");
  EXPECT_EQ(CGlobalUnits::Global_GameKind, 370);
  EXPECT_EQ(g_GlobalUnits.m_pUserData, nullptr);
}

// Without an entry the fallback text is returned, then the key itself, and with both null an empty
// string.
TEST_F(GlobalUnits, LocalizedStringFallsBackWithoutAnEntry) {
  EXPECT_EQ(N2LocalizedString("zvtest_no_such_key", "fallback"), "fallback");
  EXPECT_EQ(N2LocalizedString("zvtest_no_such_key"), "zvtest_no_such_key");
  EXPECT_EQ(N2LocalizedString(nullptr, nullptr), "");
}

}  // namespace
