// The entry screens on the headless engine: a started client, a fresh storage folder, the
// virtual clock, and helpers to put a screen up, find what a person sees and count prompts.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Node.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Person.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "zv_dialog/DoLoginWaitting.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/MsgDispatch.h"

namespace entry {

// Every node of a kind below the running scene.
inline std::vector<zge::Node*> allOfKind(const char* kind) {
  std::vector<zge::Node*> out;
  zge::findNode([&](zge::Node* n) {
    if (std::strcmp(n->kind(), kind) == 0) out.push_back(n);
    return false;
  });
  return out;
}

template <typename T>
T* first(const char* kind) {
  std::vector<zge::Node*> all = allOfKind(kind);
  return all.empty() ? nullptr : dynamic_cast<T*>(all.front());
}

// The types of the prompt boxes on screen, in tree order.
inline std::vector<int> promptTypes() {
  std::vector<int> types;
  for (zge::Node* n : allOfKind("PromptBox")) types.push_back(static_cast<PromptBox*>(n)->getPromptType());
  return types;
}

inline std::string sceneName() {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  return s ? s->getName() : std::string();
}

class EntryTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    sSDKName = "zv";
    iAccountsType = 0;
  }
  // Puts the scene up in place of whatever runs, as a replaceScene and one frame.
  void show(zge::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    zge::Director::getInstance()->replaceScene(scene);
    stepFrames(1);
  }
  // The login server the screens connect to.
  void pointLoginAt(uint16_t port) {
    zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
    zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, port);
  }
  // Frames, with real time between them for servers on their own threads.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 15) {
    return zvtest::pumpRealTime([this] { stepFrames(1); }, done, seconds);
  }
  // A named bare scene in a slot, so a test sees where a screen went.
  static void markSlot(ScreenRegistry::Slot slot, const std::string& name) {
    ScreenRegistry::set(slot, [name] {
      zge::Scene* s = zge::Scene::create();
      s->setName(name);
      return s;
    });
  }
};

// A port with nothing listening (bound, then closed).
uint16_t closedPort();

}  // namespace entry
