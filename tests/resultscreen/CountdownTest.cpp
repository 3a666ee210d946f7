// The countdown, the taps it lets through and the ways out.
#include "lobby/LoginLayer.h"
#include "resultscreen/ResultFixture.h"

namespace resultscreen {

// Puts the result screen up over a finished hand and checks when its counter shows and changes
// colour, which taps count, and which way out each event takes. A case prepares the table state
// with hand(), shows the screen with open(), moves time on with seconds(), and then reads
// exitTaken() or the name of the running scene. Where the player was not seated through
// enterAndSit(), asking for the next hand ends in Exit::ConnectionLost, so that value also shows
// that a tap got through.
TEST_F(ResultTest, TheCounterShows19At4sTurnsYellowAt9RedAt4AndLeavesAt42s) {
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  zge::LabelAtlas* label = screen->counterLabel();
  ASSERT_NE(nullptr, label);
  EXPECT_FALSE(label->isVisible());
  seconds(4.05);
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(screen->hint()->isVisible());
  EXPECT_EQ("19", label->getString());
  const zge::Color3B white = label->getColor();
  // The counter loses one every two seconds, so nine steps take it from 19 to 10. The extra 0.05 s
  // above keeps each later reading just past a change instead of on it.
  seconds(2 * 9);  // 10
  EXPECT_EQ("10", label->getString());
  EXPECT_EQ(white.r, label->getColor().r);
  EXPECT_EQ(white.b, label->getColor().b);
  seconds(2);
  EXPECT_EQ("9", label->getString());
  EXPECT_EQ(255, label->getColor().r);
  EXPECT_EQ(240, label->getColor().g);
  EXPECT_EQ(20, label->getColor().b);
  // Four more steps reach 5, which must still be yellow; red starts at 4.
  seconds(2 * 4);
  EXPECT_EQ("5", label->getString());
  EXPECT_EQ(240, label->getColor().g);
  seconds(2);
  EXPECT_EQ("4", label->getString());
  EXPECT_EQ(255, label->getColor().r);
  EXPECT_EQ(50, label->getColor().g);
  EXPECT_EQ(10, label->getColor().b);
  seconds(2 * 4);  // 0 at 40 s
  EXPECT_EQ("0", label->getString());
  // Showing 0 is not yet the exit: the lobby comes only with the next step.
  EXPECT_EQ(GameJieSuan::Exit::None, screen->exitTaken());
  seconds(2.1);
  EXPECT_EQ("lobby", running()->getName());
}

TEST_F(ResultTest, ATapInTheFirstFourSecondsIsIgnored) {
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  seconds(3.5);
  tapScreen();
  EXPECT_EQ(GameJieSuan::Exit::None, screen->exitTaken());
  EXPECT_EQ(0, promptsOfType(22));
  // The same tap a second later, now past four seconds, does count. This shows that the first one
  // was refused for its time and not for its place.
  seconds(1);
  tapScreen();
  EXPECT_EQ(GameJieSuan::Exit::ConnectionLost, screen->exitTaken());
}

TEST_F(ResultTest, ContinuingWithTheConnectionDownShowsPrompt22) {
  GameJieSuan* screen = open(hand(false));
  ASSERT_NE(nullptr, screen);
  seconds(4.5);
  tapScreen();
  EXPECT_EQ(1, promptsOfType(22, screen));
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  frames(1);
  EXPECT_EQ(1, promptsOfType(22, screen));  // one prompt, however often the player asks
  // The emptiness check keeps index 0 from being read in a scene without children.
  EXPECT_EQ(screen, running()->getChildren().empty() ? nullptr : running()->getChildren()[0]);
  // The countdown is stopped: the screen stays.
  seconds(60);
  EXPECT_EQ(GameJieSuan::Exit::ConnectionLost, screen->exitTaken());
}

TEST_F(ResultTest, ATapAndTheContinueNoticeBuildOneTableAndSendOne558) {
  enterAndSit(1);
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  seconds(4.5);
  // The server keeps all packets it received, so only the difference counts.
  const int before = sent(101, 558);
  // The tap is sent by hand because tapScreen() would run a frame. This way the tap and both
  // notices arrive before the next frame.
  zge::touchDown(zge::Vec2(568, 320));
  zge::touchUp(zge::Vec2(568, 320));
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  frames(10);
  EXPECT_EQ(1, sent(101, 558) - before);
  EXPECT_NE(nullptr, table());
}

TEST_F(ResultTest, ReturnCode6Or7SendsATapToTheLobby) {
  for (int code : {6, 7}) {
    GameJieSuan* screen = open(hand(true));
    ASSERT_NE(nullptr, screen);
    // Set after open(), so the screen has to look at the code when the player leaves, not when it
    // is built.
    g_GlobalUnits.m_nReturnCode = code;
    seconds(4.5);
    tapScreen();
    frames(2);
    EXPECT_EQ("lobby", running()->getName()) << code;
    showLobby();
  }
}

TEST_F(ResultTest, TheBackButtonGoesToTheLobby) {
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  // Pressed right after open(): the back button does not wait for the four seconds that a tap on
  // the screen needs.
  ASSERT_TRUE(zge::tapNode(screen->backItem()));
  frames(2);
  EXPECT_EQ("lobby", running()->getName());
}

TEST_F(ResultTest, TheReturnToLoginNoticeOpensTheLoginScreenOnce) {
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SDK_RETURNTOLOGIN");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SDK_RETURNTOLOGIN");
  frames(4);
  EXPECT_EQ("login", running()->getName());
  EXPECT_EQ(1, logCount("returnToLoginLayer"));
}

// The login screen comes in the account finder, and the "baidu" channel gets its floating window
// back, as on every other way back to login.
TEST_F(ResultTest, ReturningToLoginAsksForTheAccountFinderAndTheBaiduWindow) {
  const std::string channel = sSDKName;
  sSDKName = "baidu";
  // The flag is static, so it is cleared first; a true value afterwards can only come from the
  // return to login.
  LoginLayer::isChangeAcount = false;
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SDK_RETURNTOLOGIN");
  frames(4);
  EXPECT_EQ("login", running()->getName());
  EXPECT_TRUE(LoginLayer::isChangeAcount);
  EXPECT_EQ(1, host()->countCalls("showFuChuang"));
  sSDKName = channel;
  LoginLayer::isChangeAcount = false;
}

}  // namespace resultscreen
