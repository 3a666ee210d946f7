// A short particle burst wherever the screen is touched; every lobby scene holds one above
// everything. It never claims a touch, so the touch goes on to the screen below.
#pragma once
#include "platform/engine/Node.h"

class TouchEffectLayer : public zge::Layer {
 public:
  static constexpr float kBurstSeconds = 0.5f;
  static TouchEffectLayer* create();
  bool init() override;
  const char* kind() const override { return "TouchEffectLayer"; }
  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  int bursts() const { return m_bursts; }

 private:
  int m_bursts = 0;
};
