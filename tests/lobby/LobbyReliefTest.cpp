// The relief button: not bankrupt, bankrupt with no share needed, bankrupt and a week since the
// last share with claims made.
#include "LobbyFixture.h"
#include "core/LocalConfig.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"

namespace lobbytest {
namespace {

TEST_F(LobbyTest, ReliefWithGoldAboveTheLineSaysSoAndAsksNothing) {
  showLobby();
  frames(3);
  const int before = count(4, 458);
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-relief")));
  frames(2);
  EXPECT_NE(zge::findByText("您没有破产，无法领取救济！"), nullptr);
  EXPECT_EQ(count(4, 458), before);
}

TEST_F(LobbyTest, ReliefWithoutClaimsGoesStraightToTheClaim) {
  signIn(10);
  writeLocalConfigValue(localConfigKey(kMe, RoomLayer::kReliefClaimsSlot), "0");
  showLobby();
  frames(3);
  const int before = count(4, 458);
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-relief")));
  frames(5);
  EXPECT_EQ(count(4, 458), before + 1);
  EXPECT_EQ(g_GlobalUnits.m_nOfferOrigin, 4);
  EXPECT_EQ(zge::findByText("分享红包有超多免费金币拿哦~"), nullptr);
}

TEST_F(LobbyTest, ReliefAfterClaimsAndAWeekWithoutShareAsksToShareFirst) {
  signIn(10);
  writeLocalConfigValue(localConfigKey(kMe, RoomLayer::kLastShareSlot), "0");
  showLobby();
  frames(3);
  // The first entry of the day reset the claims when the last share is old: a claim since then.
  writeLocalConfigValue(localConfigKey(kMe, RoomLayer::kReliefClaimsSlot), "1");
  const int before = count(4, 458);
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-relief")));
  frames(2);
  EXPECT_NE(zge::findByText("分享红包有超多免费金币拿哦~"), nullptr);
  EXPECT_EQ(count(4, 458), before);
  EXPECT_TRUE(RoomLayer::s_needJiuJi);
  // The share button asks for the code; a reply without one says so and shares nothing.
  ASSERT_TRUE(person.tap(zge::Look::name("share-invite-button")));
  ASSERT_EQ(pending("share/getcodebyuid.asp?userid=10001"), 1);
  ASSERT_TRUE(respond("getcodebyuid", R"({"getcode":{"code":"","url":"u","title":"t"}})"));
  EXPECT_NE(zge::findByText("获取红包码失败！"), nullptr);
  for (const auto& c : host()->calls()) EXPECT_NE(c.name, "weiXinShare");
}

TEST_F(LobbyTest, ASharedCodeClaimsReliefTwoSecondsLater) {
  signIn(10);
  writeLocalConfigValue(localConfigKey(kMe, RoomLayer::kLastShareSlot), "0");
  showLobby();
  frames(3);
  writeLocalConfigValue(localConfigKey(kMe, RoomLayer::kReliefClaimsSlot), "2");
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-relief")));
  ASSERT_TRUE(person.tap(zge::Look::name("share-invite-button")));
  const int before = count(4, 458);
  host()->clearCalls();
  ASSERT_TRUE(respond("getcodebyuid", R"({"getcode":{"code":"010001","url":"http://s/x","title":"t"}})"));
  bool shared = false;
  for (const auto& c : host()->calls())
    if (c.name == "weiXinShare") {
      shared = true;
      EXPECT_EQ(c.args.at(2), "红包码：010001");
    }
  EXPECT_TRUE(shared);
  // The invitation closed without a claim of its own; the claim follows the share.
  frames(5);
  EXPECT_EQ(count(4, 458), before);
  seconds(2.2);
  EXPECT_EQ(count(4, 458), before + 1);
  EXPECT_FALSE(RoomLayer::s_needJiuJi);
}

}  // namespace
}  // namespace lobbytest
