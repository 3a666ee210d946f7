/*
 * A static object registers this splash as the opening scene while the library loads. When the
 * scene is created, init plays the loading sound, starts the logo animation and sets a one-shot
 * timer. That timer, and not the end of the animation, swaps in the loading scene.
 */
#include "lobby/CopyRightLayer.h"

#include <cstdio>

#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "lobby/LodingLayer.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"

namespace {
const zge::Color4B kPaper{217, 215, 214, 255};

// The constructor does the registering, so no start-up code has to name this class. The lambda
// delays building the scene until the registry asks for it.
struct Registration {
  Registration() { ScreenRegistry::set(ScreenRegistry::OpeningScene, [] { return CopyRightLayer::scene(); }); }
} g_registration;
}  // namespace

zge::Scene* CopyRightLayer::scene() {
  CopyRightLayer* layer = create();
  // Null tells the registry that the factory failed.
  if (!layer) return nullptr;
  zge::Scene* s = zge::Scene::create();
  s->setName("opening");
  s->addChild(layer);
  return s;
}

CopyRightLayer* CopyRightLayer::create() { return zge::createAndInit<CopyRightLayer>(); }

bool CopyRightLayer::init() {
  if (!zge::Layer::init()) return false;
  setName("CopyRightLayer");
  playSound();
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  addChild(zge::LayerColor::create(kPaper));

  zge::Animation* animation = zge::Animation::create();
  char name[32];
  // Loads kvl0.png to kvl14.png. At 0.1 s a frame the 15 pictures last 1.5 s, the same as
  // kSplashSeconds; change the frame count, delay and splash time together.
  for (int i = 0; i < kLogoFrames; ++i) {
    std::snprintf(name, sizeof name, "kvl%d.png", i);
    animation->addSpriteFrameWithFileName(name);
  }
  animation->setDelayPerUnit(0.1f);
  zge::Sprite* logo = zge::Sprite::create("kvl0.png");
  // Without the picture the splash stays plain, but the timer below is still set, so the start
  // goes on.
  if (logo) {
    logo->setName("splash-logo");
    logo->setPosition(zge::Vec2(win.width / 2, win.height / 2));
    addChild(logo);
    logo->runAction(zge::Animate::create(animation));
  }
  scheduleOnce(schedule_selector(CopyRightLayer::jumpToLodingScene), kSplashSeconds);
  return true;
}

void CopyRightLayer::playSound() { ZV_Music::playLoadingSound(); }

void CopyRightLayer::jumpToLodingScene(float) {
  // The method is public: if it is called before the timer fires, this drops the pending jump so
  // the scene is not replaced twice.
  unschedule(schedule_selector(CopyRightLayer::jumpToLodingScene));
  zge::Director::getInstance()->replaceScene(LodingLayer::scene());
}
