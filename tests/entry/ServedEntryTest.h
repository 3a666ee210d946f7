// An entry screen with the login stand-in behind it: the lobby and hall slots marked, the
// servers started on a free port on demand (no web service) and stopped at the end.
#pragma once
#include <gtest/gtest.h>

#include "EntryKit.h"
#include "tools/standin/StandinServers.h"

namespace entry {

class ServedEntryTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    markSlot(ScreenRegistry::LobbyScene, "lobby-mark");
    markSlot(ScreenRegistry::HallScene, "hall-mark");
  }
  void TearDown() override {
    servers.stop();
    EntryTest::TearDown();
  }
  void startServers(const standin::LoginRules& rules = standin::LoginRules()) {
    standin::Options o;
    o.loginPort = 0;
    o.startWeb = false;
    o.rules = rules;
    ASSERT_TRUE(servers.start(o));
    pointLoginAt(servers.loginPort());
  }
  standin::Servers servers;
};

}  // namespace entry
