/*
 * Keeps a layer's touch and key registrations in step with its flags and its time on stage. The
 * flags may be set at any time, but the dispatchers hear of it only while the layer is running:
 * onEnter() registers what is enabled and onExit() removes it.
 */
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

namespace zge {

Layer* Layer::create() { return createAndInit<Layer>(); }

Layer::Layer() {
  m_ignoreAnchor = true;
  m_anchorPoint = Vec2(0.5f, 0.5f);
  m_contentSize = Director::getInstance()->getWinSize();
}

void Layer::registerWithTouchDispatcher() {
  Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
}

void Layer::setTouchEnabled(bool enabled) {
  if (m_touchEnabled == enabled) return;
  m_touchEnabled = enabled;
  // Off stage only the flag changes; registration waits for onEnter().
  if (!m_running) return;
  if (enabled)
    registerWithTouchDispatcher();
  else
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::setTouchMode(TouchMode mode) {
  if (m_touchMode == mode) return;
  m_touchMode = mode;
  if (m_touchEnabled) {
    // Switching off and on registers a running layer again under the new setting. Both calls are
    // needed, since setTouchEnabled() ignores an unchanged value.
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void Layer::setTouchPriority(int priority) {
  if (m_touchPriority == priority) return;
  m_touchPriority = priority;
  if (m_touchEnabled) {
    setTouchEnabled(false);
    setTouchEnabled(true);
  }
}

void Layer::setKeypadEnabled(bool enabled) {
  if (m_keypadEnabled == enabled) return;
  m_keypadEnabled = enabled;
  if (!m_running) return;
  if (enabled)
    Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
  else
    Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
}

void Layer::onEnter() {
  if (m_touchEnabled) registerWithTouchDispatcher();
  Node::onEnter();
  if (m_keypadEnabled) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
}

void Layer::onExit() {
  Director* d = Director::getInstance();
  // Removal follows the same flags as registration, so the dispatchers keep no entry for a layer
  // that has left.
  if (m_touchEnabled) d->getTouchDispatcher()->removeDelegate(this);
  if (m_keypadEnabled) d->getKeypadDispatcher()->removeDelegate(this);
  Node::onExit();
}

}  // namespace zge
