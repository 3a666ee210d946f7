/*
 * Lays one tagged overlay over the running scene and takes it off again. The tagged child itself
 * is the record of being locked, so isLocked and LockScene look it up on the scene instead of
 * reading a flag. LockScene hands step to the scheduler, and step ends the lock through
 * UnLockScene once the countdown drops below zero.
 */
#include "zv_dialog/LockSceneLayer.h"

#include <climits>

#include "core/UiSeams.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Scheduler.h"
#include "zv_dialog/DoLoginWaitting.h"

using zge::Director;

LockSceneLayer* LockSceneLayer::s_LockSceneLayer = nullptr;

LockSceneLayer* LockSceneLayer::instance() {
  if (!s_LockSceneLayer) s_LockSceneLayer = new LockSceneLayer();
  return s_LockSceneLayer;
}

bool LockSceneLayer::isLocked() const {
  zge::Scene* scene = Director::getInstance()->getRunningScene();
  return scene && scene->getChildByTag(kOverlayTag);
}

void LockSceneLayer::LockScene(float seconds) {
  zge::Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) {
    zge::log("screen lock with no running scene");
    return;
  }
  if (scene->getChildByTag(kOverlayTag)) return;
  zge::Size win = Director::getInstance()->getWinSize();
  zge::LayerColor* overlay = zge::LayerColor::create(zge::Color4B(0, 0, 0, 150), win.width, win.height);
  DoLoginWaitting* spinner = DoLoginWaitting::DoLoginWaittingWith();
  // Both parts are checked before anything changes, so a failed creation leaves the scene and the
  // countdown as they were.
  if (!overlay || !spinner) return;
  m_countdown = seconds;
  overlay->addChild(spinner);
  scene->addChild(overlay, INT_MAX, kOverlayTag);
  Director::getInstance()->getScheduler()->schedule(schedule_selector(LockSceneLayer::step), this, 0, false);
}

void LockSceneLayer::UnLockScene() {
  zge::Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return;
  if (zge::Node* overlay = scene->getChildByTag(kOverlayTag)) scene->removeChild(overlay, true);
  m_countdown = 0;
}

void LockSceneLayer::step(float dt) {
  m_countdown -= dt;
  if (m_countdown < 0) UnLockScene();
}
