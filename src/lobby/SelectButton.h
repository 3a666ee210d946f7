// The registration screen's gender and face chooser: a boy side and a girl side, each a button
// with a face above it; tapping the chosen side again draws a new face.
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge
class GraySprite;

class SelectButton : public zge::Layer {
 public:
  static SelectButton* SelectButtonWith(const zge::Vec2& centre, float halfSpacing);
  bool initWith(const zge::Vec2& centre, float halfSpacing);
  const char* kind() const override { return "SelectButton"; }

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;

  int getSelect() const { return m_gender; }
  int getFace() const { return m_face; }
  void doRegisterOverAnim(const std::string& account);

  GraySprite* boyButton() const { return m_boyButton; }
  GraySprite* girlButton() const { return m_girlButton; }
  GraySprite* boyFace() const { return m_boyFace; }
  GraySprite* girlFace() const { return m_girlFace; }

 private:
  void choose(int side, bool redraw);
  void showFaces();
  bool hits(zge::Node* node, const zge::Vec2& world) const;

  int m_gender = 2;
  int m_face = 1;
  zge::Vec2 m_centre;
  float m_half = 0;
  GraySprite* m_boyButton = nullptr;
  GraySprite* m_boyFace = nullptr;
  GraySprite* m_girlButton = nullptr;
  GraySprite* m_girlFace = nullptr;
  zge::Sprite* m_tick = nullptr;
  zge::LabelTTF* m_hint = nullptr;
};
