/*
 * Draws a dimmed cover over the table with a handle and three blinking arrows, and turns a drag of
 * the handle into a request to leave auto-play. init builds the pieces and basicAction starts
 * their idle animation. A touch on the handle sets m_drag to Held, moves then shift the container,
 * and crossing kLeaveX fires the cancel event on the bus. A release short of the limit puts
 * everything back. m_drag ties the touch methods together: without Held, moves and releases do
 * nothing.
 */
#include "table/TrusteeLayer.h"

#include "core/GBEvent.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"

namespace {

// ---- the overlay's choices ----
// - The limit is the touch's absolute x in the window, not the drag distance.
// - The handle's box is enlarged by this much on every side, for a finger.
const float kLeaveX = 255.0f;
const float kHandleSlack = 10.0f;
const int kTouchPriority = -100;
// Tags the idle pulse so that it can be stopped by itself when a finger takes the handle.
const int kTagIdle = 31;

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

// The constructor of this global fills the overlay slot during static initialisation, so the table
// can create the overlay without naming this class.
struct TrusteeSlot {
  TrusteeSlot() { tableLayerSlots().trusteeOverlay = []() -> ITrusteeOverlay* { return TrusteeLayer::intWith(); }; }
} g_trusteeSlot;

}  // namespace

TrusteeLayer* TrusteeLayer::intWith() { return zge::createAndInit<TrusteeLayer>(); }

bool TrusteeLayer::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  setContentSize(win);

  // Only this container moves during a drag, taking the handle and arrows with it; the line and
  // the band are children of the layer and stay put.
  m_pContainer = zge::LayerColor::create(zge::Color4B(0, 0, 0, 80), win.width, win.height);
  zge::LayerColor* line = zge::LayerColor::create(zge::Color4B(255, 255, 255, 255), win.width, 4);
  zge::LayerColor* band = zge::LayerColor::create(zge::Color4B(0, 0, 0, 120), win.width, win.height / 2);
  m_pHandle = frameSprite("show_trustee.png");
  if (!m_pContainer || !line || !band || !m_pHandle) {
    zge::log("TrusteeLayer: a picture is missing");
    return false;
  }
  line->setPosition(0, win.height / 2);
  addChild(line, 0);
  addChild(band, 0);
  addChild(m_pContainer, 1);

  const zge::Size hs = m_pHandle->getContentSize();
  // The handle sits just under the middle line: with a 100 by 100 picture in a window 640 high it
  // is placed at (70, 250).
  m_handleStart = zge::Vec2(0.7f * hs.width, win.height / 2 - 0.7f * hs.height);
  m_pHandle->setPosition(m_handleStart);
  m_pContainer->addChild(m_pHandle, 3);

  const uint8_t opacity[3] = {255, 150, 50};
  // x is the left edge of the next arrow. With that 100 wide handle it starts at 70 + 50 + 40 =
  // 160; an arrow 30 wide is placed at 175 and the next edge is 160 + 30 + 35 = 225.
  float x = m_handleStart.x + hs.width / 2 + 40;
  for (int i = 0; i < 3; ++i) {
    m_pArrows[i] = frameSprite("show_trusteearrow.png");
    if (!m_pArrows[i]) {
      zge::log("TrusteeLayer: a picture is missing");
      return false;
    }
    m_pArrows[i]->setPosition(x + m_pArrows[i]->getContentSize().width / 2, m_handleStart.y);
    m_pArrows[i]->setOpacity(opacity[i]);
    m_pContainer->addChild(m_pArrows[i], 3);
    x += m_pArrows[i]->getContentSize().width + 35;
  }

  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  // Has to come last, because basicAction uses the handle and all three arrows without testing
  // them.
  basicAction();
  return true;
}

// Dropping the drag on hide means that moves or a release still to come for that touch are
// ignored. The container keeps its offset until resert.
void TrusteeLayer::setVisible(bool visible) {
  zge::Layer::setVisible(visible);
  setTouchEnabled(visible);
  if (!visible) m_drag = Drag::Idle;
}

// Restores place and scale but does not restart the pulse; release calls basicAction afterwards
// for that.
void TrusteeLayer::resert() {
  m_drag = Drag::Idle;
  m_pContainer->setPosition(0, 0);
  m_pHandle->setScale(1);
}

void TrusteeLayer::onCancelAuto() { GBEvent::instance()->fire(GBEVENT_CANCEL_TRUSTEE); }

void TrusteeLayer::closeSelf() { removeFromParent(); }

void TrusteeLayer::basicAction() {
  // Stopping the old pulse first keeps repeated calls from stacking several on the handle.
  m_pHandle->stopActionByTag(kTagIdle);
  m_pHandle->setPosition(m_handleStart);
  m_pHandle->setOpacity(200);
  m_pHandle->setScale(0.95f);
  // One round lasts 0.3 + 1.2 + 0.15 = 1.65 s. The zero-length steps jump back to opacity 200 and
  // scale 0.95, so each round starts from the values set above.
  zge::Action* pulse = zge::RepeatForever::create(zge::Sequence::create(
      zge::Spawn::create(zge::ScaleTo::create(0.3f, 1.0f), zge::FadeTo::create(0.3f, 255)),
      zge::DelayTime::create(1.2f), zge::FadeTo::create(0.15f, 180), zge::FadeTo::create(0, 200),
      zge::ScaleTo::create(0, 0.95f)));
  if (pulse) {
    pulse->setTag(kTagIdle);
    m_pHandle->runAction(pulse);
  }
  for (int i = 0; i < 3; ++i) {
    m_pArrows[i]->stopAllActions();
    m_pArrows[i]->setOpacity(0);
    // The arrows light up in turn, after 0.2, 0.4 and 0.6 s. The last delay gives back what the
    // lead took, so each cycle lasts 1.6 s and the arrows stay in step.
    const float lead = 0.2f * static_cast<float>(i + 1);
    zge::Action* blink = zge::RepeatForever::create(
        zge::Sequence::create(zge::DelayTime::create(lead), zge::FadeTo::create(0.4f, 255),
                              zge::DelayTime::create(0.2f), zge::FadeTo::create(0.4f, 0),
                              zge::DelayTime::create(1.6f - 1.0f - lead)));
    if (blink) m_pArrows[i]->runAction(blink);
  }
}

void TrusteeLayer::stopArrows() {
  for (zge::Sprite* arrow : m_pArrows) {
    arrow->stopAllActions();
    arrow->setOpacity(0);
  }
}

bool TrusteeLayer::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  if (!touch) return true;
  // The handle's box is in the container's space, so the touch has to be converted to it before
  // the test.
  const zge::Vec2 at = m_pContainer->convertToNodeSpace(touch->getLocation());
  zge::Rect box = m_pHandle->getBoundingBox();
  box.origin.x -= kHandleSlack;
  box.origin.y -= kHandleSlack;
  box.size.width += 2 * kHandleSlack;
  box.size.height += 2 * kHandleSlack;
  if (!box.containsPoint(at)) return true;  // swallowed all the same: the table is not to be touched
  // Kept in window coordinates, like the x in ccTouchMoved: a drag begun at 60 and now at 160 puts
  // the container at 100.
  m_beginX = touch->getLocation().x;
  m_pHandle->stopActionByTag(kTagIdle);
  m_pHandle->setScale(1.2f);
  m_pHandle->setOpacity(255);
  m_drag = Drag::Held;
  return true;
}

void TrusteeLayer::ccTouchMoved(zge::Touch* touch, zge::Event*) {
  if (m_drag != Drag::Held || !touch) return;
  const float x = touch->getLocation().x;
  if (x > kLeaveX) {
    // Once per drag: the state is cleared before the bus runs the hub, which hides this layer.
    m_drag = Drag::Idle;
    stopArrows();
    basicAction();
    onCancelAuto();
    return;
  }
  m_pContainer->setPosition(x - m_beginX, m_pContainer->getPositionY());
}

void TrusteeLayer::release(zge::Touch* touch) {
  // A drag that already left auto-play was set to Idle in ccTouchMoved, so lifting the finger
  // afterwards does nothing here.
  if (m_drag != Drag::Held) return;
  m_drag = Drag::Idle;
  // Without a touch x counts as 0, which is short of the limit, so the handle goes back.
  const float x = touch ? touch->getLocation().x : 0;
  if (x <= kLeaveX) {
    resert();
    basicAction();
  } else {
    stopArrows();
    basicAction();
  }
}

void TrusteeLayer::ccTouchEnded(zge::Touch* touch, zge::Event*) { release(touch); }

void TrusteeLayer::ccTouchCancelled(zge::Touch* touch, zge::Event*) { release(touch); }
