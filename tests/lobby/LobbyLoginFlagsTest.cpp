// The login screen's flags as the lobby meets them: the real-name check of the 360 channels just
// past the login screen, the login-screen flag cleared on entering, and the account finder asked
// for when the Java part returns the player to the login screen.
#include "LobbyFixture.h"
#include "lobby/LoginLayer.h"

namespace lobbytest {
namespace {

TEST_F(LobbyTest, JustPastTheLoginScreenThe360ChannelsAskTheRealNameCheckOnce) {
  sSDKName = "360";
  isLoginIn = true;
  LoginLayer::s_isLogin = true;
  showLobby();
  EXPECT_FALSE(LoginLayer::s_isLogin);
  EXPECT_FALSE(isLoginIn);
  ASSERT_EQ(host()->countCalls("checkChengNian"), 1);
  // A second lobby (back from a table) does not ask again.
  showLobby();
  EXPECT_EQ(host()->countCalls("checkChengNian"), 1);
}

TEST_F(LobbyTest, ReturningToLoginAsksForTheAccountFinder) {
  showLobby();
  LoginLayer::isChangeAcount = false;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SDK_RETURNTOLOGIN");
  frames(3);
  EXPECT_TRUE(LoginLayer::isChangeAcount);  // the stand-in login slot does not take it
  EXPECT_EQ(running()->getName(), "login");
  LoginLayer::isChangeAcount = false;
}

}  // namespace
}  // namespace lobbytest
