/*
 * Spawns a self-removing particle burst at each touch and lets the touch go by returning false
 * from ccTouchBegan().
 */
#include "lobby/TouchEffectLayer.h"

#include <climits>

#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Touch.h"

TouchEffectLayer* TouchEffectLayer::create() { return zge::createAndInit<TouchEffectLayer>(); }

bool TouchEffectLayer::init() {
  if (!zge::Layer::init()) return false;
  setTouchEnabled(true);
  return true;
}

void TouchEffectLayer::registerWithTouchDispatcher() {
  // INT_MIN is the smallest priority value there is; false asks the dispatcher not to swallow
  // touches.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, INT_MIN, false);
}

bool TouchEffectLayer::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("shouzhixiangying.plist")) {
    p->setPosition(convertToNodeSpace(touch->getLocation()));
    addChild(p);
    p->runAction(zge::Sequence::create(zge::DelayTime::create(kBurstSeconds), zge::RemoveSelf::create()));
  }
  // Counts the touch even when no particle system could be created.
  ++m_bursts;
  return false;
}
