/*
 * Checks what launch, scene changes and app lifecycle calls leave behind, using the real startup
 * code against a headless engine. The fixture registers factories that return empty named scenes,
 * so a test tells the current screen by its name. A test usually calls startClient, posts a
 * notification or calls a lifecycle method, then steps a frame, because a scene change shows up
 * only after a step. Several tests read or write static flags of EntityMgr, which outlive a single
 * test body.
 */
#include <gtest/gtest.h>

#include "core/AppDelegate.h"
#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "support/Fixture.h"
#include "platform/java/Lifecycle.h"
#include "core/Startup.h"
#include "zv_net/MsgDispatch.h"

namespace {

using zvtest::ZvTest;

// Observer that counts deliveries; the handler takes a zge::Ref* because callfuncO_selector needs
// that signature.
struct Counter : zge::Ref {
  int n = 0;
  void on(zge::Ref*) { ++n; }
};

zge::Scene* namedScene(const char* name) {
  zge::Scene* s = zge::Scene::create();
  s->setName(name);
  return s;
}

class StartupTest : public ZvTest {
 protected:
  // The factories are registered before any test calls startClient, so launch already finds the
  // stubs.
  void SetUp() override {
    ZvTest::SetUp();
    ScreenRegistry::set(ScreenRegistry::OpeningScene, [] { return namedScene("splash"); });
    ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return namedScene("lobby"); });
    ScreenRegistry::set(ScreenRegistry::TableScene, [] {
      // Sets the flag along with the scene; the background test asserts it before leaving the
      // table.
      EntityMgr::m_gameTableRun = 1;
      return namedScene("table");
    });
  }
  // Gives "" while no scene runs, which the launch test uses to show that nothing runs before the
  // first frame.
  std::string running() {
    auto* s = zge::Director::getInstance()->getRunningScene();
    return s ? s->getName() : "";
  }
};

TEST_F(StartupTest, DesignResolutionFollowsTheTabletAnswer) {
  // The phone comes first: with no GL view yet, that pass goes through startClient, and the tablet
  // pass then finds a view and takes the else branch.
  for (bool ipad : {false, true}) {
    SCOPED_TRACE(ipad);
    // Needed for the else branch, which launches without startClient and so would keep the
    // previous answer.
    host()->setIpad(ipad);
    // The first init builds the app; a test process gets one, so check the phone case there
    // and the tablet case by calling the launch step of a second delegate object.
    if (!zge::Director::getInstance()->getOpenGLView()) {
      startClient(ipad);
    } else {
      AppDelegate second;
      second.applicationDidFinishLaunching();
    }
    auto size = zge::Director::getInstance()->getOpenGLView()->getDesignResolutionSize();
    EXPECT_EQ(size, ipad ? zge::Size(1024, 768) : zge::Size(1136, 640));
    EXPECT_EQ(zge::Director::getInstance()->getOpenGLView()->getResolutionPolicy(), zge::ResolutionPolicy::ExactFit);
  }
}

TEST_F(StartupTest, LaunchBuildsTheObjectGraphAndRunsTheOpeningScene) {
  // Holds only if nothing earlier in this process has created the EntityMgr.
  EXPECT_FALSE(EntityMgr::exists());
  startClient();
  EXPECT_DOUBLE_EQ(zge::Director::getInstance()->getAnimationInterval(), 1.0 / 35);
  ASSERT_TRUE(EntityMgr::exists());
  EntityMgr* mgr = EntityMgr::instance();
  ASSERT_NE(mgr->getActor(), nullptr);
  EXPECT_NE(mgr->getActor()->m_login, nullptr);
  EXPECT_NE(mgr->getActor()->m_roomFrame, nullptr);
  ASSERT_NE(mgr->dispatch, nullptr);
  EXPECT_TRUE(GBEvent::instance()->hasList(GBEVENT_SOCKET_DATA));
  EXPECT_TRUE(GBEvent::instance()->hasList(GBEVENT_LOGIN_SERVER_MSG));
  EXPECT_TRUE(GBEvent::instance()->hasList(GBEVENT_GAME_SERVER_MSG));
  EXPECT_TRUE(zge::Director::getInstance()->getScheduler()->isScheduled(schedule_selector(MsgDispatch::onDispatch),
                                                                          mgr->dispatch));
  // Launch has only requested the opening scene here; the frame below makes it the running one.
  EXPECT_EQ(running(), "");
  stepFrames(1);
  EXPECT_EQ(running(), "splash");
}

TEST_F(StartupTest, CreateActorTwiceYieldsTheSameActor) {
  EntityMgr* mgr = EntityMgr::instance();
  // No startClient in this test, since launch creates the actor and this check would fail.
  EXPECT_EQ(mgr->getActor(), nullptr);
  Actor* a = mgr->createActor();
  EXPECT_EQ(mgr->createActor(), a);
  EXPECT_EQ(mgr->getActor(), a);
}

TEST_F(StartupTest, SecondRendererInitRebuildsGlStateOnly) {
  startClient();
  zge::Application* app = zge::Application::getInstance();
  auto* counter = new Counter();
  zge::NotificationCenter::getInstance()->addObserver(counter, callfuncO_selector(Counter::on),
                                                      "event_come_to_foreground");
  // Taken as a baseline, so the check below measures only the reload caused by the second init.
  int reloads = zge::GLResources::reloadCount();
  zvRendererInit(1136, 640);
  EXPECT_EQ(counter->n, 1);
  EXPECT_EQ(zge::Application::getInstance(), app);
  EXPECT_EQ(zge::GLResources::reloadCount(), reloads + 1);
  EXPECT_EQ(zge::Director::getInstance()->glDefaultsCount(), 1);
  // Unregistered before the release, so no observer entry is left for a counter that may be gone.
  zge::NotificationCenter::getInstance()->removeAllObservers(counter);
  counter->release();
}

TEST_F(StartupTest, GotoGameReplacesTheSceneWithATable) {
  startClient();
  stepFrames(1);
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME", nullptr);
  stepFrames(1);
  EXPECT_EQ(running(), "table");
}

TEST_F(StartupTest, BackgroundAtTheTableReturnsToTheLobby) {
  startClient();
  // Posted before the first frame, so the single step below already ends at the table.
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME", nullptr);
  stepFrames(1);
  ASSERT_TRUE(EntityMgr::m_gameTableRun);
  // Drops the calls made so far; the comparison below is exact in content and order.
  zge::headlessAudio()->clearCalls();
  zge::Application::getInstance()->applicationDidEnterBackground();
  // The flag falls on entering the background, while the lobby is checked only after the return
  // and one more frame.
  EXPECT_FALSE(EntityMgr::m_gameTableRun);
  EXPECT_FALSE(zge::Director::getInstance()->isAnimating());
  std::vector<std::string> expected = {"pauseMusic", "stopAllEffects"};
  EXPECT_EQ(zge::headlessAudio()->calls(), expected);
  zge::Application::getInstance()->applicationWillEnterForeground();
  stepFrames(1);
  EXPECT_EQ(running(), "lobby");
}

// Counterpart of the table case: the same two calls without a table leave the opening scene in
// place.
TEST_F(StartupTest, BackgroundElsewhereKeepsTheScene) {
  startClient();
  stepFrames(1);
  zge::Application::getInstance()->applicationDidEnterBackground();
  zge::Application::getInstance()->applicationWillEnterForeground();
  stepFrames(1);
  EXPECT_EQ(running(), "splash");
}

// One row of the truth table; resumes is the expected result, true only when both inputs are true.
struct ForegroundCase {
  bool sound;
  bool lobbyReached;
  bool resumes;
};

TEST_F(StartupTest, ForegroundResumesMusicOnlyInTheLobbyWithSoundOn) {
  startClient();
  for (ForegroundCase c : {ForegroundCase{true, true, true}, ForegroundCase{false, true, false},
                           ForegroundCase{true, false, false}, ForegroundCase{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.sound << c.lobbyReached);
    ZV_Music::setCanPlay(c.sound);
    EntityMgr::m_RommRun = c.lobbyReached;
    // Cleared for each row, otherwise the resumeMusic of the first row would count in the later
    // ones.
    zge::headlessAudio()->clearCalls();
    zge::Application::getInstance()->applicationWillEnterForeground();
    bool resumed = false;
    for (auto& call : zge::headlessAudio()->calls()) resumed |= call == "resumeMusic";
    EXPECT_EQ(resumed, c.resumes);
  }
}

TEST_F(StartupTest, LifecycleFromTheJavaThreadArrivesOnTheNextFrame) {
  startClient();
  stepFrames(1);
  zjava::Lifecycle::enterBackground();
  // Still animating right after the call: the event waits for the next frame instead of acting on
  // the caller's thread.
  EXPECT_TRUE(zge::Director::getInstance()->isAnimating());
  stepFrames(1);
  EXPECT_FALSE(zge::Director::getInstance()->isAnimating());
}

}  // namespace
