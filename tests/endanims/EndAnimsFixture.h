// A started client with a table state and the end-of-hand layers on the running scene; time
// moves on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "core/ZV_Music.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "support/Fixture.h"
#include "table/SceneData.h"
#include "table/TRQsound.h"

namespace endanims {

class EndAnimsTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director* d = zge::Director::getInstance();
    d->setAnimationInterval(1.0 / 35);
    m_scene = zge::Scene::create();
    d->runWithScene(m_scene);
    stepFrames(1);
    ZV_Music::soundState = true;
    TRQsound::isInJiangXi = false;
    initSceneData(&data);
    zge::headlessAudio()->clearCalls();
  }
  zge::Node* scene() const { return m_scene; }
  static const std::vector<std::string>& calls() { return zge::headlessAudio()->calls(); }
  static int countCalls(const std::string& call) {
    return static_cast<int>(std::count(calls().begin(), calls().end(), call));
  }
  // The effects and voices played, a voice as "voice:<name>" whatever its sex and variant.
  static std::vector<std::string> sounds() {
    static const std::regex voice("playEffect:(?:nc_)?(?:nan|nv)_([a-z0-9]+)_\\d+\\.mp3");
    std::vector<std::string> out;
    for (const std::string& c : calls()) {
      std::smatch m;
      if (std::regex_match(c, m, voice))
        out.push_back("voice:" + m[1].str());
      else if (c.rfind("playEffect:", 0) == 0)
        out.push_back(c.substr(11));
    }
    return out;
  }
  static bool shown(const zge::Node* node) {
    if (!node) return false;
    for (const zge::Node* n = node; n; n = n->getParent())
      if (!n->isVisible()) return false;
    return true;
  }
  static std::string frameOf(const zge::Sprite* s) { return s ? s->getFrameName() : "<none>"; }

  SceneData data{};
  zge::Scene* m_scene = nullptr;
};

}  // namespace endanims
