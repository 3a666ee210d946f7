/*
 * Hosts content in a modal layer by arranging touch priorities, where a lower number is served
 * first. show places the layer ahead of the dialogs already on the scene; onEnter and addChild
 * then schedule updateTouchHandlerPriority, which shifts the content's handlers by
 * m_priorityOffset. A tap that starts and ends outside the panel leads through ccTouchEnded to
 * dismiss, as does Back. A static count shared by the dialogs controls the music volume.
 */
#include "zv_dialog/ModelDialog.h"

#include <climits>

#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"

using zge::Director;
using zge::Node;
using zge::Rect;
using zge::Size;
using zge::TouchHandler;
using zge::Vec2;

int ModelDialog::s_diglogCount = 0;

void ModelDialog::dialogCreated() {
  ++s_diglogCount;
  zge::AudioEngine::getInstance()->setBackgroundMusicVolume(0.15f);
}

void ModelDialog::dialogDestroyed() {
  --s_diglogCount;
  // With two dialogs open the count goes from 2 to 1 and the music stays low; the step from 1 to 0
  // restores it.
  if (s_diglogCount <= 0) zge::AudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
}

ModelDialog::ModelDialog() {
  dialogCreated();
  m_keypadEnabled = true;
}

ModelDialog::~ModelDialog() { dialogDestroyed(); }

ModelDialog* ModelDialog::create(int priority) {
  auto* d = new ModelDialog();
  if (d->initWithPriority(priority)) {
    d->autorelease();
    return d;
  }
  // The destructor also takes back the count that the constructor added.
  delete d;
  return nullptr;
}

bool ModelDialog::initWithPriority(int priority) {
  Size win = Director::getInstance()->getWinSize();
  if (!initWithColor(zge::Color4B(0, 0, 0, 0), win.width, win.height)) return false;
  setTouchPriority(priority);
  setTouchMode(zge::TouchMode::OneByOne);
  setTouchEnabled(true);
  return true;
}

void ModelDialog::show(int z) {
  zge::Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) {
    zge::log("dialog shown with no running scene");
    return;
  }
  if (getParent()) return;
  // Starting at 0 means that dialogs with positive priorities do not affect this one. With another
  // dialog at -128, one created at -1 ends at -129 and is served first.
  int lowest = 0;
  for (Node* child : scene->getChildren()) {
    if (auto* other = dynamic_cast<ModelDialog*>(child)) {
      if (other->getTouchPriority() < lowest) lowest = other->getTouchPriority();
    }
  }
  setTouchPriority(zge::addPriority(getTouchPriority(), lowest));
  scene->addChild(this, z, z);
}

void ModelDialog::dismiss() {
  if (!m_canDismiss || m_dismissed) return;
  // Set before the callback runs, so a callback that calls dismiss again returns at once.
  m_dismissed = true;
  // The callback or the removal may drop the last reference held elsewhere.
  retain();
  if (m_closeTarget && m_closeCallback) (m_closeTarget->*m_closeCallback)();
  setKeypadEnabled(false);
  removeAllChildrenWithCleanup(true);
  m_touchNode.reset();  // went with the children
  removeFromParentAndCleanup(true);
  autorelease();
}

void ModelDialog::traverseTouchHandler(Node* node, std::vector<TouchHandler*>* handlers) {
  if (!handlers) {
    zge::log("zv_dialog/ModelDialog: touchHandler container not be NULL.");
    return;
  }
  if (!node) return;
  zge::TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
  for (Node* child : node->getChildren()) {
    traverseTouchHandler(child, handlers);
    if (auto* delegate = dynamic_cast<zge::TouchDelegate*>(child)) {
      if (TouchHandler* h = dispatcher->findHandler(delegate)) handlers->push_back(h);
    }
  }
}

// With the layer at -129 the offset is -130, so a content handler at 0 moves to -130 and one at -2
// to -132: both ahead of the layer and still in their old order.
void ModelDialog::updateTouchHandlerPriority(float) {
  std::vector<TouchHandler*> handlers;
  traverseTouchHandler(this, &handlers);
  if (handlers.empty()) return;
  // Saturates at the lowest value instead of wrapping to the top.
  m_priorityOffset = zge::subPriority(getTouchPriority(), 1);
  zge::TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
  for (TouchHandler* h : handlers)
    dispatcher->setPriority(zge::addPriority(h->getPriority(), m_priorityOffset), h->getDelegate());
}

void ModelDialog::addChild(Node* child, int zOrder, int tag) {
  // The previous shift comes off first, because the next pass adds an offset to each handler it
  // finds: -130 returns to 0 here and becomes -130 again, not -260.
  if (m_priorityOffset != 0) {
    std::vector<TouchHandler*> handlers;
    traverseTouchHandler(this, &handlers);
    for (TouchHandler* h : handlers) h->setPriority(zge::subPriority(h->getPriority(), m_priorityOffset));
  }
  m_priorityOffset = 0;
  zge::LayerColor::addChild(child, zOrder, tag);
  if (isRunning()) scheduleOnce(schedule_selector(ModelDialog::updateTouchHandlerPriority), 0);
}

void ModelDialog::onEnter() {
  zge::LayerColor::onEnter();
  setTouchEnabled(true);
  scheduleOnce(schedule_selector(ModelDialog::updateTouchHandlerPriority), 0);
}

void ModelDialog::onExit() {
  zge::LayerColor::onExit();
  m_priorityOffset = 0;
}

Rect ModelDialog::fallbackRect() {
  // In a 1136 by 640 window this spans x 296 to 840 and y 135 to 505.
  Size win = Director::getInstance()->getWinSize();
  return Rect(win.width / 2 - 272, win.height / 2 - 185, 544, 370);
}

Node* ModelDialog::liveTouchNode() {
  // Touches come only while the dialog is on screen, so a panel that is not has been removed.
  if (m_touchNode && !m_touchNode->isRunning()) {
    zge::log("dialog panel removed from the screen; the centre area counts as inside");
    m_touchNode.reset();
  }
  return m_touchNode.get();
}

bool ModelDialog::touchInside(zge::Touch* touch) {
  if (Node* node = liveTouchNode()) {
    // The bounding box is in the parent's space, so the touch is converted there and not into the
    // panel's own space.
    Node* space = node->getParent();
    Vec2 p = space ? space->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return node->getBoundingBox().containsPoint(p);
  }
  return fallbackRect().containsPoint(convertToNodeSpace(touch->getLocation()));
}

bool ModelDialog::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  m_touchBeganInside = false;
  if (touchInside(touch)) m_touchBeganInside = true;
  return isVisible();
}

void ModelDialog::ccTouchMoved(zge::Touch*, zge::Event*) {}
void ModelDialog::ccTouchCancelled(zge::Touch*, zge::Event*) {}

void ModelDialog::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  // Both ends of the touch must be outside: a drag from the panel outwards, or from outside onto
  // it, leaves the dialog open.
  if (touchInside(touch) || m_touchBeganInside || !m_canDismiss || m_otherArrayCantDismiss) return;
  // A tap during the closing animation must not start it again.
  if (m_closing || m_dismissed) return;
  m_closing = true;
  ZV_Music::playCloseDialog();
  if (liveTouchNode())
    closeWithAnimation();
  else
    dismiss();
}

void ModelDialog::closeWithAnimation() {
  // Grows for 0.25 s and shrinks for 0.2 s, so dismiss runs about 0.45 s after the tap.
  // m_touchNode is used unchecked here; the caller tests liveTouchNode first.
  m_touchNode->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0.0f),
                                               zge::Hide::create(),
                                               zge::CallFunc::create(this, callfunc_selector(ModelDialog::dismiss))));
}

void ModelDialog::keyBackClicked() { dismiss(); }
