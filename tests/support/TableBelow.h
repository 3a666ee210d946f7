// The table beneath a layer under test: takes every touch that is left for it and counts them.
#pragma once
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/TestKit.h"

namespace zvtest {

class TableBelow : public zge::Layer {
 public:
  static TableBelow* create() { return zge::createAndInit<TableBelow>(); }
  bool init() override {
    if (!zge::Layer::init()) return false;
    setTouchMode(zge::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
  }
  bool ccTouchBegan(zge::Touch*, zge::Event*) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

// A fresh scene run at the table's 35 frames a second.
inline zge::Scene* runTableScene() {
  zge::Director* d = zge::Director::getInstance();
  d->setAnimationInterval(1.0 / 35);
  zge::Scene* scene = zge::Scene::create();
  d->runWithScene(scene);
  return scene;
}

}  // namespace zvtest
