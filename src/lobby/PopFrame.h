// A pop-up speech frame (big or small) that scales in and out; nothing in the program opens it.
#pragma once
#include "platform/engine/Sprite.h"

class PopFrame : public zge::Sprite {
 public:
  static constexpr float kOutSeconds = 0.2f;
  // Big frames carry the first-recharge line.
  static PopFrame* PopFrameWith(bool big);
  const char* kind() const override { return "PopFrame"; }
  void actionIn();
  void actionOut();
};
