// The splash: the logo animation over a plain background, then the loading screen.
#pragma once
#include "platform/engine/Node.h"

class CopyRightLayer : public zge::Layer {
 public:
  static constexpr float kSplashSeconds = 1.5f;
  static constexpr int kLogoFrames = 15;

  static zge::Scene* scene();
  static CopyRightLayer* create();
  bool init() override;
  const char* kind() const override { return "CopyRightLayer"; }

  void playSound();
  void jumpToLodingScene(float dt);
};
