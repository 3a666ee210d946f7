// A speech-bubble hint with an arrow; the caller places the layer where the arrow points.
#pragma once
#include <string>

#include "platform/engine/Node.h"

class TipBubbleLayer : public zge::Layer {
 public:
  // above: the bubble over the arrow, else hanging under it; keep: no dismissal after 3 s.
  static TipBubbleLayer* create(const std::string& text, bool above, float offsetX, bool keep);
  using zge::Layer::init;
  bool init(const std::string& text, bool above, float offsetX, bool keep);
  const char* kind() const override { return "TipBubbleLayer"; }
  void dismiss(float dt = 0);
};
