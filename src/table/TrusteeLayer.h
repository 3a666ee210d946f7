// The auto-play overlay: covers the table while the server plays for the own seat, claims every
// touch, and leaves auto-play by one gesture, dragging the handle to the right past x 255.
#pragma once
#include "platform/engine/Node.h"
#include "table/SceneView.h"

namespace zge {
class LayerColor;
class Sprite;
}  // namespace zge

class TrusteeLayer : public zge::Layer, public ITrusteeOverlay {
 public:
  static TrusteeLayer* intWith();
  bool init() override;
  const char* kind() const override { return "TrusteeLayer"; }

  zge::Node* node() override { return this; }
  // Touch handling follows the visibility.
  void setVisible(bool visible) override;
  void resert() override;
  void onCancelAuto();
  void closeSelf();

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  zge::Sprite* getHandle() const { return m_pHandle; }
  zge::LayerColor* getContainer() const { return m_pContainer; }
  bool isDragging() const { return m_drag == Drag::Held; }

 private:
  // Held: a drag began on the handle. Idle again once it is released, once it leaves auto-play,
  // on resert and on hide, so one drag asks to leave only once.
  enum class Drag { Idle, Held };

  void basicAction();
  void stopArrows();
  void release(zge::Touch* touch);

  zge::LayerColor* m_pContainer = nullptr;
  zge::Sprite* m_pHandle = nullptr;
  zge::Sprite* m_pArrows[3] = {nullptr, nullptr, nullptr};
  zge::Vec2 m_handleStart;
  Drag m_drag = Drag::Idle;
  float m_beginX = 0;
};
