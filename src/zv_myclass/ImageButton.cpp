/*
 * Runs a button built from three stacked GraySprites, of which setButtonState shows the one for
 * the current state. A touch is claimed in ccTouchBegan, followed in ccTouchMoved and settled in
 * ccTouchEnded, which calls the selector only if the pressed picture is still the one showing.
 * m_buttonState therefore decides both what is drawn and whether a press counts, while m_isPressed
 * says whether the current touch may still press. init has to succeed before the other methods
 * run, because they use the three pictures without testing them.
 */
#include "zv_myclass/ImageButton.h"

#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Texture.h"
#include "zv_myclass/GraySprite.h"

namespace {
zge::SpriteFrame* frameNamed(const std::string& name) {
  return zge::SpriteFrameCache::getInstance()->frameWithFallback(name);
}
}  // namespace

ImageButton* ImageButton::create(const std::string& normalFrame, const std::string& pressedFrame, zge::Ref* target,
                                 zge::SEL_MenuHandler selector) {
  return create(normalFrame, pressedFrame, target, selector, 1);
}

ImageButton* ImageButton::create(const std::string& normalFrame, const std::string& pressedFrame, zge::Ref* target,
                                 zge::SEL_MenuHandler selector, int priority) {
  return zge::createAndInit<ImageButton>(normalFrame, pressedFrame, target, selector, priority);
}

ImageButton::ImageButton() {
  // A button is a small node centred on its position, not a full-window layer.
  m_contentSize = zge::Size();
}

ImageButton::~ImageButton() = default;

bool ImageButton::init(const std::string& normalFrame, const std::string& pressedFrame, zge::Ref* target,
                       zge::SEL_MenuHandler selector, int priority) {
  // Normal and disabled use the same frame but need separate sprites, because each carries its own
  // effect type.
  m_normal = GraySprite::createWithSpriteFrame(frameNamed(normalFrame));
  m_pressed = GraySprite::createWithSpriteFrame(frameNamed(pressedFrame));
  m_disabledImage = GraySprite::createWithSpriteFrame(frameNamed(normalFrame));
  if (!m_normal || !m_pressed || !m_disabledImage) return false;
  m_normal->setGray(0);
  m_pressed->setGray(2);
  m_pressed->setScale(1.05f);
  m_disabledImage->setGray(1);
  addChild(m_normal);
  addChild(m_pressed);
  addChild(m_disabledImage);
  m_target = target;
  m_selector = selector;
  // The bounding box is in the button's own space, the space to which the touch handlers convert a
  // touch.
  m_touchRect = m_normal->getBoundingBox();
  setContentSize(m_normal->getContentSize());
  // Stored before touches are enabled, since registerWithTouchDispatcher reads it.
  m_touchPriority = priority;
  setTouchEnabled(true);
  setButtonState(kStateNormal);
  return true;
}

void ImageButton::setTarget(zge::Ref* target, zge::SEL_MenuHandler selector) {
  m_target = target;
  m_selector = selector;
}

void ImageButton::setButtonState(int state) {
  m_buttonState = state;
  m_pressed->setVisible(state == kStatePressed);
  m_normal->setVisible(state == kStateNormal);
  m_disabledImage->setVisible(state == kStateDisabled);
}

// Disabling in mid-press also cancels the press: the state leaves kStatePressed, so ccTouchEnded
// finds nothing to fire.
void ImageButton::setDisabled(bool disabled) {
  m_disabled = disabled;
  setButtonState(disabled ? kStateDisabled : kStateNormal);
}

void ImageButton::setEnable(bool enable) { m_disabled = !enable; }

// A name that gives no frame leaves the old picture in place. m_touchRect is not recomputed here,
// so a rectangle set through setTouchRect survives the change.
void ImageButton::setDisplayFrame(const std::string& normalFrame, const std::string& pressedFrame) {
  zge::SpriteFrame* n = frameNamed(normalFrame);
  zge::SpriteFrame* p = frameNamed(pressedFrame);
  if (n) {
    m_normal->setDisplayFrame(n);
    m_disabledImage->setDisplayFrame(n);
  }
  if (p) m_pressed->setDisplayFrame(p);
  setContentSize(m_normal->getContentSize());
}

void ImageButton::registerWithTouchDispatcher() {
  // The last argument makes the button swallow a touch it has claimed, so delegates later in the
  // order don't get it.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
}

// The button's position in world space. It changes when a parent scrolls even though m_position
// does not, which is how ccTouchMoved notices scrolling.
zge::Vec2 ImageButton::referencePoint() const {
  return m_parent ? m_parent->convertToWorldSpace(m_position) : m_position;
}

bool ImageButton::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  if (m_disabled || !zge::isVisibleInTree(this)) return false;
  if (!m_touchRect.containsPoint(convertToNodeSpace(touch->getLocation()))) return false;
  m_isPressed = true;
  m_startRef = m_currentRef = referencePoint();
  setButtonState(kStatePressed);
  return true;
}

void ImageButton::ccTouchMoved(zge::Touch* touch, zge::Event*) {
  m_currentRef = referencePoint();
  zge::Vec2 p = convertToNodeSpace(touch->getLocation());
  bool still = m_currentRef == m_startRef;
  // Sliding off the rectangle only shows the normal picture; m_isPressed stays set, so sliding
  // back presses the button again.
  if (m_touchRect.containsPoint(p) && m_isPressed && still) {
    setButtonState(kStatePressed);
    return;
  }
  setButtonState(kStateNormal);
  // Scrolled away under the finger: this touch can no longer press the button.
  if (!still) m_isPressed = false;
}

void ImageButton::ccTouchEnded(zge::Touch*, zge::Event*) {
  // The selector may remove the button; keep it alive until we are done.
  retain();
  if (m_buttonState == kStatePressed && m_target && m_selector) (m_target->*m_selector)(this);
  m_isPressed = false;
  // A selector that disabled the button keeps its grey picture.
  if (!(m_disabled && m_buttonState == kStateDisabled)) setButtonState(kStateNormal);
  release();
}

void ImageButton::ccTouchCancelled(zge::Touch*, zge::Event*) {
  m_isPressed = false;
  setButtonState(kStateNormal);
}
