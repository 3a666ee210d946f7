// The splash and the loading screen: the climb, the one connection half way, the wait for the
// configuration and the icons, and the prompts when the login server is not there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "EntryKit.h"
#include "lobby/CopyRightLayer.h"
#include "lobby/LodingLayer.h"
#include "platform/engine/Log.h"
#include "tools/standin/PacketServer.h"
#include "tools/standin/StandinServers.h"

namespace {

using entry::EntryTest;

int percentShown() {
  auto* label = dynamic_cast<zge::LabelTTF*>(zge::findByName("loading-percent"));
  if (!label) return -1;
  return std::atoi(label->getString().c_str());
}

TEST_F(EntryTest, StartUpRunsTheSplashThenTheLoadingScreen) {
  // The client was started by the fixture: the splash is the first scene.
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "opening");
  EXPECT_NE(zge::findByFrame("kvl0.png"), nullptr);
  advance(1.4);
  EXPECT_EQ(entry::sceneName(), "opening");
  advance(0.2);
  EXPECT_EQ(entry::sceneName(), "loading");
  EXPECT_EQ(host()->countCalls("getIntConfig"), 4);
}

TEST_F(EntryTest, ARefusedPortAtHalfWayGivesPromptTwoAndTheClimbStopsThere) {
  pointLoginAt(entry::closedPort());
  show(LodingLayer::scene());
  // The prompt comes on the very tick that reaches 50, not before.
  int frames = 0;
  while (percentShown() < 50 && frames++ < 200) {
    EXPECT_TRUE(entry::promptTypes().empty()) << percentShown();
    stepFrames(1);
  }
  EXPECT_EQ(percentShown(), 50);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{2});
  advance(3);
  EXPECT_EQ(percentShown(), 50);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{2});
}

TEST_F(EntryTest, OneConnectionAtFiftyAndTheLabelStopsAtAHundred) {
  standin::Servers servers;
  standin::Options o;
  o.loginPort = 0;
  o.startWeb = false;
  ASSERT_TRUE(servers.start(o));
  pointLoginAt(servers.loginPort());
  host()->loadConfigText(R"({"isEndUpdateIcon": 0})");
  show(LodingLayer::scene());
  int highest = 0;
  for (int i = 0; i < 60; ++i) {
    advance(0.1);
    highest = std::max(highest, percentShown());
    usleep(2000);
  }
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(entry::sceneName(), "loading");  // the icons never finish: no time-out
  EXPECT_EQ(servers.login()->packets().acceptedCount(), 1u);
  servers.stop();
}

TEST_F(EntryTest, TheLoginScreenComesHalfASecondAfterTheConfiguration) {
  markSlot(ScreenRegistry::LoginScene, "login-mark");
  pointLoginAt(entry::closedPort());
  show(LodingLayer::scene());
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_GETCONFIGFINISH");
  advance(0.45);
  EXPECT_EQ(entry::sceneName(), "loading");
  advance(0.1);
  EXPECT_EQ(entry::sceneName(), "login-mark");
}

TEST_F(EntryTest, AConnectionLostWhileLoadingShowsPromptTwoOnce) {
  // A server that takes the connection and drops it before the configuration.
  zvstandin::PacketServer dropping;
  dropping.setHandler([](zvstandin::PacketServer::Connection& c, uint16_t, uint16_t, const std::vector<uint8_t>&) {
    c.close();
  });
  ASSERT_TRUE(dropping.start(0));
  pointLoginAt(dropping.port());
  show(LodingLayer::scene());
  advance(1.05);
  EXPECT_TRUE(entry::promptTypes().empty());
  ASSERT_TRUE(pumpUntil([] { return !entry::promptTypes().empty(); }, 3));
  stepFrames(5);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{2});
  dropping.stop();
}

TEST_F(EntryTest, ThePackagedValuesAreReadAndAMissingKeyIsEmpty) {
  host()->setStringConfig("sdk_name", "baidu");
  host()->setIntConfig("sdk_accounts_type", 2);
  show(LodingLayer::scene());
  EXPECT_EQ(sSDKName, "baidu");
  EXPECT_EQ(iAccountsType, 2);
  EXPECT_EQ(sSDKPayName, "");
}

}  // namespace
