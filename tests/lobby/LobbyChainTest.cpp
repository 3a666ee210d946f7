// The start-up pop-up chain and the lobby's draw requests: the feature half by entry of the day,
// the chain under each feature bit with empty dialog slots, and the two draw types each answered
// by their own reply.
#include "LobbyFixture.h"
#include "core/DownLoadFileManager.h"
#include "core/LocalConfig.h"
#include "core/ReplyReader.h"
#include "platform/engine/Clock.h"

namespace lobbytest {
namespace {

constexpr int32_t kAllChainBits = FEATURE_ROUNDS_DRAW | FEATURE_DAILY_DRAW | FEATURE_DAILY_DRAW_AUTO |
                                  FEATURE_ACTIVITY_HINT | FEATURE_ACTIVITY_LIST;

class ChainTest : public LobbyTest {
 protected:
  void SetUp() override {
    LobbyTest::SetUp();
    RoomLayer::s_isGotoLuckDraw = false;
  }
  // A day already counted, so the lobby takes the high half of the word.
  void sameDay() { writeLocalConfigInt64(localConfigKey(kMe, RoomLayer::kStartDaySlot), zge::Clock::source().wallSeconds()); }
};

TEST_F(ChainTest, FirstEntryOfTheDayTakesTheLowHalfAndTheNextTheHighHalf) {
  g_GlobalUnits.m_nFeatureWord = static_cast<int32_t>(0x00200013);
  showLobby();
  EXPECT_EQ(g_GlobalUnits.m_nFeatureWord, 0x0013);
  EXPECT_EQ(pending("czcityorder.asp"), 1);
  ASSERT_TRUE(respond("czcityorder", R"({"config":{"order":"2"}})"));
  EXPECT_EQ(lobby()->rechargeOrderConfig(), R"({"config":{"order":"2"}})");
  // The second entry of the day: the high half, and the order from the cache without a request.
  showLobby();
  EXPECT_EQ(g_GlobalUnits.m_nFeatureWord, 0x0020);
  EXPECT_EQ(pending("czcityorder.asp"), 0);
  EXPECT_EQ(lobby()->rechargeOrderConfig(), R"({"config":{"order":"2"}})");
  // The changed word cleared both first-time flags: neither hint nor list this time.
  EXPECT_FALSE(RoomLayer::s_firstTimeShowHD);
  EXPECT_FALSE(RoomLayer::s_firstTimeShowNewActivity);
}

TEST_F(ChainTest, EmptySlotsDoNotStallTheChain) {
  g_GlobalUnits.m_nFeatureWord = kAllChainBits;
  RoomLayer::s_isGotoLuckDraw = true;
  showLobby();
  frames(2);
  // The rounds draw first, the daily draw only after its reply.
  ASSERT_EQ(pending("getgiftbyuid1.asp"), 1);
  EXPECT_NE(pendingUrl("getgiftbyuid1.asp").find("type=2"), std::string::npos);
  ASSERT_TRUE(respond("type=2", R"({"config":{"a":"1"}})"));
  ASSERT_EQ(pending("getgiftbyuid1.asp"), 1);
  ASSERT_TRUE(respond("type=1", R"({"config":{"a":"2"}})"));
  // No draw dialog: the chain goes on to the activity hint.
  EXPECT_EQ(lobby()->chainStep(), 2);
  ASSERT_EQ(pending("/note/login.asp"), 1);
  ASSERT_TRUE(respond("/note/login.asp", "hint a|hint b"));
  frames(2);
  // No hint box either: the list of new activities comes next.
  EXPECT_EQ(lobby()->chainStep(), 3);
  const std::string list = pendingUrl("/gameyw/index.asp");
  ASSERT_FALSE(list.empty());
  EXPECT_NE(list.find("userid=10001&version="), std::string::npos);
}

TEST_F(ChainTest, WithoutTheDailyBitsTheChainSkipsStraightOn) {
  g_GlobalUnits.m_nFeatureWord = FEATURE_ACTIVITY_LIST;
  showLobby();
  frames(2);
  EXPECT_EQ(pending("getgiftbyuid1"), 0);
  EXPECT_EQ(pending("/note/login.asp"), 0);  // bit 3 clear
  EXPECT_EQ(lobby()->chainStep(), 3);
  EXPECT_EQ(pending("/gameyw/index.asp"), 1);
}

TEST_F(ChainTest, TheGamebaseChannelNeverGetsTheHintOrTheListAtStart) {
  sSDKName = "gamebase";
  g_GlobalUnits.m_nFeatureWord = FEATURE_ACTIVITY_HINT | FEATURE_ACTIVITY_LIST;
  showLobby();
  frames(5);
  EXPECT_EQ(pending("/note/login.asp"), 0);
  EXPECT_EQ(pending("/gameyw/index.asp"), 0);
  EXPECT_EQ(lobby()->chainStep(), 2);  // the chain ends at the hint step
}

TEST_F(ChainTest, DailyBitWithoutTheStartBitIsNotOfferedAtStartButItsNotificationOpensIt) {
  g_GlobalUnits.m_nFeatureWord = FEATURE_DAILY_DRAW;
  fakeDialog("LuckDrawDialog");
  showLobby();
  frames(2);
  EXPECT_EQ(pending("getgiftbyuid1"), 0);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_MEFL");
  ASSERT_EQ(pending("getgiftbyuid1.asp"), 1);
  ASSERT_TRUE(respond("type=1", R"({"config":{}})"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, 2);
}

TEST_F(ChainTest, EachDrawTypeGetsItsOwnReply) {
  g_GlobalUnits.m_nFeatureWord = FEATURE_ROUNDS_DRAW | FEATURE_DAILY_DRAW | FEATURE_DAILY_DRAW_AUTO;
  RoomLayer::s_isGotoLuckDraw = true;
  std::vector<std::string> bodies;
  DialogRegistry::set(
      "LuckDrawDialog",
      [&](const DialogArgs& a) {
        webreply::Reply r = webreply::readCachedReply(a.url);
        const Json::Value* c = r.ok() ? webreply::objectMember(r.root, "config") : nullptr;
        bodies.push_back(std::to_string(a.kind) + ":" + (c ? webreply::textMember(*c, "t").value_or("?") : "none"));
        return zge::Node::create();
      },
      [] { return false; });
  showLobby();
  frames(2);
  // One request on the wire at a time: both types answer into the same cache file.
  ASSERT_EQ(pending("getgiftbyuid1.asp"), 1);
  EXPECT_EQ(lobby()->drawRequestsWaiting(), 1);
  ASSERT_TRUE(respond("type=2", R"({"config":{"t":"rounds"}})"));
  ASSERT_EQ(pending("getgiftbyuid1.asp"), 1);
  ASSERT_TRUE(respond("type=1", R"({"config":{"t":"daily"}})"));
  EXPECT_EQ(bodies, (std::vector<std::string>{"1:rounds", "2:daily"}));
  EXPECT_FALSE(zge::Log::contains("没有下载文件"));
}

TEST_F(ChainTest, TheGoldDrawWaitsForADrawOnTheWire) {
  g_GlobalUnits.m_nFeatureWord = FEATURE_DAILY_DRAW | FEATURE_GOLD_DRAW;
  fakeDialog("LuckDrawDialog");
  fakeDialog("JinBiChouJiangDialog");
  showLobby();
  frames(2);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_MEFL");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_JBCJ");
  ASSERT_EQ(pending("getgiftbyuid1.asp"), 1);
  ASSERT_TRUE(respond("type=1", R"({"config":{}})"));
  ASSERT_EQ(pending("getgiftbyuid1.asp?userid=10001&type=3"), 1);
  ASSERT_TRUE(respond("type=3", R"({"config":{"giftscore":"2000"}})"));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].name, "LuckDrawDialog");
  EXPECT_EQ(opened[1].name, "JinBiChouJiangDialog");
}

TEST_F(ChainTest, AGoldDrawThatCostsMoreThanTheGoldSaysSo) {
  g_GlobalUnits.m_nFeatureWord = FEATURE_GOLD_DRAW;
  fakeDialog("JinBiChouJiangDialog");
  showLobby();
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_JBCJ");
  ASSERT_TRUE(respond("type=3", R"({"config":{"giftscore":"-1"}})"));
  EXPECT_TRUE(opened.empty());
  EXPECT_NE(zge::findByText("金币不足，无法抽奖"), nullptr);
}

TEST_F(ChainTest, AFailedDrawRequestLetsTheNextOneGo) {
  g_GlobalUnits.m_nFeatureWord = FEATURE_ROUNDS_DRAW | FEATURE_DAILY_DRAW | FEATURE_DAILY_DRAW_AUTO;
  RoomLayer::s_isGotoLuckDraw = true;
  showLobby();
  frames(2);
  ASSERT_TRUE(m_http->fail("type=2", "refused"));
  frames(2);
  EXPECT_EQ(pending("type=1"), 1);
  EXPECT_NE(zge::findByText("网络异常，请检查你的网络！"), nullptr);
}

TEST_F(ChainTest, ActivityRequestEncodesVersionAndDeviceId) {
  sActivityVersionName = "1 &x=2";
  showLobby();
  RoomLayer* l = lobby();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-activities")));
  const std::string url = pendingUrl("/gameyw/index.asp");
  ASSERT_FALSE(url.empty());
  EXPECT_NE(url.find("version=1%20%26x%3D2&mid="), std::string::npos) << url;
  sActivityVersionName = "1";
}

TEST_F(ChainTest, ReturnCodeSevenAsksForTheLevelDownOfferAndSixForTheLevelResult) {
  g_GlobalUnits.m_nReturnCode = 7;
  showLobby();
  frames(5);
  EXPECT_EQ(count(4, 458), 1);
  EXPECT_EQ(g_GlobalUnits.m_nOfferOrigin, 2);
  EXPECT_EQ(g_GlobalUnits.m_nReturnCode, 0);
  g_GlobalUnits.m_nReturnCode = 6;
  showLobby();
  frames(5);
  EXPECT_EQ(count(4, 468), 1);
  EXPECT_EQ(g_GlobalUnits.m_nOfferOrigin, 3);
}

}  // namespace
}  // namespace lobbytest
