// The process-wide busy overlay raised before requests to the servers: a dark layer with a
// spinner over the running scene that goes when its countdown runs out or on UnLockScene.
#pragma once
#include "platform/engine/Ref.h"

class LockSceneLayer : public zge::Ref {
 public:
  static constexpr int kOverlayTag = 19910101;

  static LockSceneLayer* instance();
  static LockSceneLayer* s_LockSceneLayer;

  // Raises the overlay for the given seconds; while one is up nothing changes (no restart, no
  // extension).
  void LockScene(float seconds);
  void UnLockScene();
  bool isLocked() const;
  float getCountdown() const { return m_countdown; }

  void step(float dt);

 private:
  LockSceneLayer() = default;
  float m_countdown = 0;
};
