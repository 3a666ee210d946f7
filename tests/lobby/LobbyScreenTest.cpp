// The lobby screen as a player meets it: the bottom row by channel, the Back key held by every
// shown dialog, the quick start (never a game server below the bankruptcy line, one table for a
// double tap), the profile button with no profile dialog, the gift-shop page's digest.
#include "lobby/GameEntryListLayer.h"
#include "lobby/RoomUserInfoNew.h"
#include "lobby/TouchEffectLayer.h"
#include "LobbyFixture.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "zv_net/Login.h"
#include "platform/java/HostJavaPart.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/ImageButton.h"

namespace lobbytest {
namespace {

// Plays the lobby through taps, the Back key and notifications, then looks at the scene that runs,
// the nodes on screen and what reached the server. Globals that shape the screen are set before
// showLobby, and frames are run after an action so that its effects arrive. Quick start tests
// watch tablesBuilt and the connection count together, because a second start could show in
// either. Dialogs are empty slots until fakeDialog fills them, which lets a test choose whether a
// dialog can open.
TEST_F(LobbyTest, ChannelZeroShowsSixButtonsCentred) {
  sSDKName = "0";
  showLobby();
  ASSERT_NE(lobby(), nullptr);
  EXPECT_EQ(lobby()->bottomButtons().size(), 6u);
  EXPECT_EQ(zge::findByName("lobby-activities"), nullptr);
  const auto& b = lobby()->bottomButtons();
  // The two ends add up to the width only when the row is centred: 243 + 893 = 1136.
  EXPECT_FLOAT_EQ(b.front()->getPosition().x + b.back()->getPosition().x, 1136);
  // The exchange button of the panel is hidden for this channel.
  EXPECT_FALSE(zge::shownOnScreen(lobby()->userPanel()->exchangeButton()));
  // The leisure hall's tile button is hidden too; the quick start's is shown.
  EXPECT_FALSE(person.sees(zge::Look::name("entry-leisure-hall")));
  EXPECT_TRUE(person.sees(zge::Look::name("entry-quick-start")));
}

TEST_F(LobbyTest, WeChatSwitchOneRemovesShareButtonAndItsCount) {
  iWeiXinConfigType = 1;
  showLobby();
  EXPECT_EQ(zge::findByName("lobby-share"), nullptr);
  EXPECT_EQ(zge::findByFrame("task_bj.png"), nullptr);
  // With no button to carry the count, the lobby does not ask the web service for it either.
  EXPECT_EQ(pending("getscbyuid"), 0);
}

// Entering the lobby sends the request by itself, and the reply is a bare number, not JSON.
TEST_F(LobbyTest, ShareCountBadgeFollowsTheReply) {
  showLobby();
  ASSERT_EQ(pending("share/getscbyuid.asp?userid=10001"), 1);
  ASSERT_TRUE(respond("getscbyuid", "3"));
  ASSERT_NE(lobby()->shareBadge(), nullptr);
  auto* n = dynamic_cast<zge::LabelAtlas*>(lobby()->shareBadge()->getChildByTag(RoomLayer::kShareBadgeTag));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getString(), "3");
}

// The reply holds a digit inside JSON, so picking digits out of the text would wrongly show a
// badge. The refusal must also leave a line in the log.
TEST_F(LobbyTest, ShareCountThatIsNotANumberChangesNothing) {
  showLobby();
  ASSERT_TRUE(respond("getscbyuid", "{\"n\":\"3\"}"));
  EXPECT_EQ(lobby()->shareBadge(), nullptr);
  EXPECT_TRUE(zge::Log::contains("getscbyuid: the reply is not a number"));
}

TEST_F(LobbyTest, BackIsIgnoredWhileAnyFlaggedDialogIsShown) {
  showLobby();
  bool shown = false;
  for (const char* name : RoomLayer::backKeyDialogs()) fakeDialog(name, &shown);
  shown = true;
  for (const char* name : RoomLayer::backKeyDialogs()) {
    // Only this one reads as shown.
    for (const char* other : RoomLayer::backKeyDialogs()) {
      static bool off = false;
      DialogRegistry::set(other, nullptr, [] { return off; });
    }
    // Comes after the inner loop, which has just turned this slot off with the others; the later
    // entry replaces the earlier.
    DialogRegistry::set(name, nullptr, [] { return true; });
    person.back();
    frames(2);
    ASSERT_NE(lobby(), nullptr) << name;
  }
  // The last part needs no slot to read as shown, or Back would go on being ignored.
  for (const char* other : RoomLayer::backKeyDialogs()) DialogRegistry::clear(other);
  // A prompt box holds it too.
  zge::RefPtr<PromptBox> box(PromptBox::PromptBoxWith({568, 320}, 2));
  lobby()->addChild(box.get(), 106);
  person.back();  // the box takes it and closes
  frames(2);
  ASSERT_NE(lobby(), nullptr);
  // The RefPtr keeps the box alive after it closes, so its parent can still be asked for. A box
  // still attached would hold the next Back.
  if (box->getParent()) box->removeFromParentAndCleanup(true);
  box.reset();
  frames(1);
  // With nothing up, Back leaves for the login screen (flag into set).
  person.back();
  frames(3);
  EXPECT_EQ(running()->getName(), "login");
}

TEST_F(LobbyTest, BackGoesToTheHallWhenTheEntryFlagIsZero) {
  g_GlobalUnits.m_nlFlagInto = 0;
  showLobby();
  person.back();
  frames(3);
  EXPECT_EQ(running()->getName(), "hall");
}

// 500 gold is below the line of 1000. A game server is listed all the same, so the lack of a table
// comes from the gold and not from an empty list.
TEST_F(LobbyTest, QuickStartBelowTheBankruptcyLineAsksForTheOfferAndNeverAGameServer) {
  signIn(500);
  listGameServer();
  showLobby();
  frames(5);
  const int before = connections;
  const int offers = count(4, 458);
  ASSERT_TRUE(person.tap(zge::Look::name("entry-quick-start")));
  frames(5);
  EXPECT_EQ(count(4, 458), offers + 1);
  // Origin 1 marks the quick start as the source of the request; the relief button leaves 4.
  EXPECT_EQ(g_GlobalUnits.m_nOfferOrigin, 1);
  EXPECT_EQ(tablesBuilt, 0);
  EXPECT_NE(EntityMgr::instance()->getDispatch()->getLoginState(), LOGIN_STATE_GAME_SERVER);
  EXPECT_LE(connections, before + 1);  // the login server only
  EXPECT_TRUE(zge::Log::contains("============告诉服务器我需要救济"));
}

TEST_F(LobbyTest, ADoubleTapGivesOneQuickStart) {
  listGameServer();
  showLobby();
  frames(5);
  // Both taps before the table takes over, as a quick finger gives them.
  zge::Node* tile = zge::findByName("entry-quick-start");
  // No frame runs between the two taps, so the second arrives while the lobby is still the running
  // scene and the tile still exists.
  ASSERT_TRUE(zge::tapNode(tile));
  ASSERT_TRUE(zge::tapNode(tile));
  frames(3);
  EXPECT_EQ(tablesBuilt, 1);
  EXPECT_EQ(running()->getName(), "table");
}

// Enters the quick start by its notification, past the tile, so the guard against a second start
// has to hold for this way in too.
TEST_F(LobbyTest, TwoStartNotificationsGiveOneTable) {
  listGameServer();
  showLobby();
  frames(5);
  const int before = connections;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  frames(3);
  EXPECT_EQ(tablesBuilt, 1);
  // One new connection, to the game server; a repeated start would have opened another.
  EXPECT_EQ(connections, before + 1);
  // The table relies on the room frame already knowing the player when it takes over.
  IUserItem* me = EntityMgr::instance()->createActor()->getRoomFrame()->getMeUserItem();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->getUserID(), kMe);
}

TEST_F(LobbyTest, QuickStartWithoutAGameServerShowsTheNetworkPrompt) {
  showLobby();
  frames(3);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  frames(2);
  EXPECT_EQ(tablesBuilt, 0);
  EXPECT_NE(zge::findByText("网络连接失败！"), nullptr);
}

// Hiding the panel with no dialog to replace it would leave the player with neither. The first tap
// meets an empty slot and changes nothing; the second finds a builder and swaps the panel for the
// dialog.
TEST_F(LobbyTest, ProfileButtonKeepsThePanelWhenThereIsNoProfileDialog) {
  showLobby();
  RoomUserInfoNew* panel = lobby()->userPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(person.tap(zge::Look::name("taa_btn_xgzl.png")));
  EXPECT_TRUE(panel->isVisible());
  fakeDialog("SetRoomUserInfoDlg");
  ASSERT_TRUE(person.tap(zge::Look::name("taa_btn_xgzl.png")));
  EXPECT_FALSE(panel->isVisible());
  zge::Node* d = zge::findByName("dialog-SetRoomUserInfoDlg");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getTag(), RoomUserInfoNew::kProfileDialogTag);
}

TEST_F(LobbyTest, GiftShopPageCarriesTheDigestButTheLogNeverDoes) {
  sSDKName = "uc";
  g_GlobalUnits.m_nlFlagInto = 0;
  zge::ProtectedStore::getInstance()->set(kPasswordKey, "Secret&Pw");
  showLobby();
  // Drops the calls made while entering, so the page found below was opened by the notification.
  host()->clearCalls();
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_DUIHUAN");
  const std::string digest = RoomLayer::giftShopDigest("Secret&Pw");
  // The digest ignores the letter case of the password.
  EXPECT_EQ(digest, RoomLayer::giftShopDigest("secret&pw"));
  bool found = false;
  for (const auto& c : host()->calls())
    if (c.name == "openHttpWeb") {
      found = true;
      // The host's record masks the digest itself.
      EXPECT_NE(c.args.at(0).find("/giftshop/index.html?userid=10001&psd="), std::string::npos) << c.args.at(0);
    }
  EXPECT_TRUE(found);
  // Goes through the whole captured log, for the digest as well as the plain password.
  for (const std::string& line : zge::Log::captured()) {
    EXPECT_EQ(line.find(digest), std::string::npos) << line;
    EXPECT_EQ(line.find("Secret&Pw"), std::string::npos) << line;
  }
}

TEST_F(LobbyTest, TouchesMakeTheParticleAndStillReachTheButtons) {
  showLobby();
  zge::Node* fx = nullptr;
  // The effect layer is a child of the scene beside the lobby, not inside it.
  for (zge::Node* c : running()->getChildren())
    if (dynamic_cast<TouchEffectLayer*>(c)) fx = c;
  ASSERT_NE(fx, nullptr);
  fakeDialog("RechargeLayer");
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-shop")));
  EXPECT_EQ(static_cast<TouchEffectLayer*>(fx)->bursts(), 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "RechargeLayer");
  EXPECT_EQ(opened[0].kind, 2);  // the channel's default tab
}

// Gold is written straight into the user record with no notification, so the tip has to be worked
// out again from the record within one frame, in both directions across the line of 1000.
TEST_F(LobbyTest, ReliefTipFollowsTheGold) {
  showLobby();
  EXPECT_EQ(lobby()->reliefTip(), nullptr);
  g_GlobalUnits.getGolbalUserData()->lGold = 10;
  frames(1);
  EXPECT_NE(lobby()->reliefTip(), nullptr);
  g_GlobalUnits.getGolbalUserData()->lGold = 5000;
  frames(1);
  EXPECT_EQ(lobby()->reliefTip(), nullptr);
}

TEST_F(LobbyTest, LeavingTheLobbyStopsItsNotifications) {
  // With a server listed and enough gold, a lobby that still listened would build a table.
  listGameServer();
  showLobby();
  frames(3);
  zge::Director::getInstance()->replaceScene(named("elsewhere"));
  frames(2);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  frames(2);
  EXPECT_EQ(tablesBuilt, 0);
}

}  // namespace
}  // namespace lobbytest
