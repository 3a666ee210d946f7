// A bare running scene at 1136 x 640 and the player's hands: taps, drags and Back.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"

namespace dlgtest {

// Tests derived from this start with an empty scene already running and with clean sound and
// notification records, so the counters below cover only what the test itself causes.
class DialogTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director* d = zge::Director::getInstance();
    // One frame lasts about 29 ms, so 35 frames make a second.
    d->setAnimationInterval(1.0 / 35);
    scene = zge::Scene::create();
    d->runWithScene(scene);
    stepFrames(1);
    // Cleared after the first frame, so sounds from starting the scene are not counted.
    zge::headlessAudio()->clearCalls();
    // posted() reads the recorded names, so recording has to be switched on first.
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    zge::NotificationCenter::getInstance()->clearPosted();
  }

  // The three phases share touch id 1, so the dispatcher sees them as one finger.
  static void down(const zge::Vec2& p) { zge::Director::getInstance()->handleTouch(zge::TouchPhase::Began, 1, p); }
  static void move(const zge::Vec2& p) { zge::Director::getInstance()->handleTouch(zge::TouchPhase::Moved, 1, p); }
  static void up(const zge::Vec2& p) { zge::Director::getInstance()->handleTouch(zge::TouchPhase::Ended, 1, p); }
  static void tap(const zge::Vec2& p) {
    down(p);
    up(p);
  }
  static void back() { zge::Director::getInstance()->handleKey(zge::KeypadMSG::Back); }

  // Centre of a node's box in world space.
  static zge::Vec2 centreOf(const zge::Node* n) {
    // Half the unscaled size is the centre in the node's own space; the conversion then applies
    // position, anchor and scale.
    zge::Size s = n->getContentSize();
    return n->convertToWorldSpace(zge::Vec2(s.width / 2, s.height / 2));
  }
  // Near the bottom-left corner, clear of panels in the middle of the window.
  static zge::Vec2 outside() { return zge::Vec2(20, 20); }

  // Counts exact matches since the last clearCalls, so repeated plays show up.
  static int effects(const std::string& file) {
    int n = 0;
    for (const auto& c : zge::headlessAudio()->calls())
      if (c == "playEffect:" + file) ++n;
    return n;
  }
  static int closeSounds() { return effects("effect_close_taa_dialog.mp3"); }
  static int buttonSounds() { return effects("effect_kffk_gzsm.mp3"); }
  static float volume() { return zge::headlessAudio()->getBackgroundMusicVolume(); }

  static int posted(const std::string& name) {
    int n = 0;
    for (const auto& p : zge::NotificationCenter::getInstance()->postedNames())
      if (p == name) ++n;
    return n;
  }

  zge::Scene* scene = nullptr;
};

// Counts what a touch handler sees.
class Probe : public zge::Layer {
 public:
  static Probe* make(int priority) {
    Probe* p = zge::createAndInit<Probe>();
    p->setTouchPriority(priority);
    p->setTouchEnabled(true);
    return p;
  }
  // Returning true claims the touch; without that ccTouchEnded would not be called.
  bool ccTouchBegan(zge::Touch*, zge::Event*) override {
    ++began;
    return true;
  }
  void ccTouchEnded(zge::Touch*, zge::Event*) override { ++ended; }
  int began = 0, ended = 0;
};

}  // namespace dlgtest
