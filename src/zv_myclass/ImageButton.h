// A free-standing button layer with its own touch priority: normal, pressed (brightened, 5 %
// larger) and disabled (grey) pictures, and a selector called with the button when a press ends
// on it.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Selectors.h"

class GraySprite;

class ImageButton : public zge::Layer {
 public:
  using zge::Layer::init;
  enum { kStatePressed = 0, kStateNormal = 1, kStateDisabled = 2 };

  static ImageButton* create(const std::string& normalFrame, const std::string& pressedFrame, zge::Ref* target,
                             zge::SEL_MenuHandler selector);
  static ImageButton* create(const std::string& normalFrame, const std::string& pressedFrame, zge::Ref* target,
                             zge::SEL_MenuHandler selector, int priority);
  ImageButton();
  ~ImageButton() override;
  bool init(const std::string& normalFrame, const std::string& pressedFrame, zge::Ref* target,
            zge::SEL_MenuHandler selector, int priority);
  const char* kind() const override { return "ImageButton"; }

  void setDisabled(bool disabled);
  // Only the flag: a button made untouchable this way keeps its picture.
  void setEnable(bool enable);
  bool isDisabled() const { return m_disabled; }
  void setTouchRect(const zge::Rect& rect) { m_touchRect = rect; }
  const zge::Rect& getTouchRect() const { return m_touchRect; }
  void setDisplayFrame(const std::string& normalFrame, const std::string& pressedFrame);
  void setTarget(zge::Ref* target, zge::SEL_MenuHandler selector);

  int getButtonState() const { return m_buttonState; }
  void setButtonState(int state);
  GraySprite* getNormalImage() const { return m_normal; }
  GraySprite* getPressedImage() const { return m_pressed; }
  GraySprite* getDisabledImage() const { return m_disabledImage; }

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

 private:
  zge::Vec2 referencePoint() const;
  GraySprite* m_normal = nullptr;
  GraySprite* m_pressed = nullptr;
  GraySprite* m_disabledImage = nullptr;
  zge::Ref* m_target = nullptr;  // not retained, as menu items do
  zge::SEL_MenuHandler m_selector = nullptr;
  zge::Rect m_touchRect;
  int m_buttonState = kStateNormal;
  bool m_disabled = false;
  bool m_isPressed = false;
  zge::Vec2 m_startRef, m_currentRef;
};
