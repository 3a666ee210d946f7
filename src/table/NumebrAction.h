// A flip counter: the outgoing value grows and fades while the incoming one settles in its place.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelAtlas;
}

class NumebrAction : public zge::Node {
 public:
  static NumebrAction* create() { return zge::createAndInit<NumebrAction>(); }
  const char* kind() const override { return "NumebrAction"; }

  bool initWithString(const std::string& text, const std::string& image, unsigned cellWidth, unsigned cellHeight,
                      unsigned firstChar);
  void setPos(const zge::Vec2& pos);
  void setText(const std::string& text);
  void setColor(const zge::Color3B& color) override;
  void toMinScale(float scale);
  // previous -1: the value one step away in the direction of up.
  void setNum(int64_t value, bool up, float duration, int64_t previous);

  zge::LabelAtlas* incoming() const { return m_pIn; }
  zge::LabelAtlas* outgoing() const { return m_pOut; }
  float baseScale() const { return m_baseScale; }

 private:
  zge::LabelAtlas* m_pIn = nullptr;
  zge::LabelAtlas* m_pOut = nullptr;
  float m_baseScale = 1.0f;
};
