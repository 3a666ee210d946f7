// A running scene, a few test frames and finger helpers for the widget tests.
#pragma once
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"

namespace widgettest {

// Starts a scene on the shared Director before each test, steps one frame and puts four sprite
// frames into the shared cache under the names tests ask for. A test then works on that scene and
// sends touches through the Director, all with finger id 1, so that a Began and its Ended belong
// to the same finger.
class WidgetTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director* d = zge::Director::getInstance();
    d->setAnimationInterval(1.0 / 35);
    m_scene = zge::Scene::create();
    d->runWithScene(m_scene);
    stepFrames(1);
    addFrame("zv_logo_dengl.png", 200, 100);
    addFrame("w_btn_n.png", 100, 40);
    addFrame("w_btn_p.png", 100, 40);
    addFrame("w_other.png", 60, 30);
    // Comes last, so a test that reads the captured log does not find lines from this setup.
    zge::Log::clearCaptured();
  }
  static void addFrame(const std::string& name, float w, float h) {
    zge::Texture2D* t = zge::Texture2D::createWithSize(name, w, h);
    zge::SpriteFrame* f = zge::SpriteFrame::create(name, t, zge::Rect(0, 0, w, h));
    zge::SpriteFrameCache::getInstance()->addSpriteFrame(f, name);
  }
  zge::Scene* scene() const { return m_scene; }
  static void touch(zge::TouchPhase phase, float x, float y) {
    zge::Director::getInstance()->handleTouch(phase, 1, zge::Vec2(x, y));
  }
  static void tap(float x, float y) {
    touch(zge::TouchPhase::Began, x, y);
    touch(zge::TouchPhase::Ended, x, y);
  }

 private:
  zge::Scene* m_scene = nullptr;
};

}  // namespace widgettest
