// Scene slots: an empty slot gives a bare scene, a failing factory gives nothing, and the screen
// that asked keeps running.
#include <gtest/gtest.h>

#include "core/AppDelegate.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/NotificationCenter.h"
#include "support/Fixture.h"

namespace {

// The name is how a test later tells which factory built the scene it got.
zge::Scene* namedScene(const char* name) {
  zge::Scene* s = zge::Scene::create();
  s->setName(name);
  return s;
}

class ScreenRegistryTest : public zvtest::ZvTest {
 protected:
  // The registry is static and outlives each test, so each slot below SlotCount is emptied here;
  // otherwise a factory set by one test would answer in the next.
  void TearDown() override {
    for (int s = 0; s < ScreenRegistry::SlotCount; ++s) ScreenRegistry::set(static_cast<ScreenRegistry::Slot>(s), nullptr);
    ZvTest::TearDown();
  }
  // Gives an empty text when no scene runs, so a comparison fails instead of reading through null.
  std::string running() {
    zge::Scene* s = zge::Director::getInstance()->getRunningScene();
    return s ? s->getName() : "";
  }
};

TEST_F(ScreenRegistryTest, WhatEachKindOfSlotYields) {
  ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return namedScene("built lobby"); });
  ScreenRegistry::set(ScreenRegistry::TableScene, [] { return static_cast<zge::Scene*>(nullptr); });

  zge::Scene* lobby = ScreenRegistry::create(ScreenRegistry::LobbyScene);
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->getName(), "built lobby");

  // Log lines captured so far are dropped, so the match below can only come from this create.
  zge::Log::clearCaptured();
  EXPECT_EQ(ScreenRegistry::create(ScreenRegistry::TableScene), nullptr);
  EXPECT_TRUE(zge::Log::contains("table scene failed to build"));

  // An empty slot differs from a factory that returns null: it yields a scene named after the
  // slot, plus a log line.
  ScreenRegistry::set(ScreenRegistry::HallScene, nullptr);  // an empty slot
  zge::Scene* hall = ScreenRegistry::create(ScreenRegistry::HallScene);
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->getName(), "hall");
  EXPECT_TRUE(zge::Log::contains("no hall scene in this build"));

  // SlotCount is one past the last slot, so it must be refused as out of range.
  EXPECT_EQ(ScreenRegistry::create(ScreenRegistry::SlotCount), nullptr);
  EXPECT_FALSE(ScreenRegistry::has(ScreenRegistry::SlotCount));
}

TEST_F(ScreenRegistryTest, AFailedTableKeepsThePlayerOnTheRunningScene) {
  zge::Director* director = zge::Director::getInstance();
  director->runWithScene(namedScene("lobby"));
  stepFrames(1);
  ASSERT_EQ(running(), "lobby");

  int built = 0;
  // Captures a local by reference, so this factory must leave the registry before the test
  // returns; the later set on the same slot replaces it.
  ScreenRegistry::set(ScreenRegistry::TableScene, [&built] {
    ++built;
    return static_cast<zge::Scene*>(nullptr);
  });
  zge::RefPtr<GameBridge> bridge(new GameBridge());
  // Drops the creator's reference, leaving the RefPtr as the bridge's owner until the test ends.
  bridge->release();
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  stepFrames(2);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(running(), "lobby");

  // A table that builds still takes over.
  ScreenRegistry::set(ScreenRegistry::TableScene, [] { return namedScene("table"); });
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  stepFrames(2);
  EXPECT_EQ(running(), "table");
}

}  // namespace
