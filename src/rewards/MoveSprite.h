// A card of the card-extract dialog: face, back and second back stacked at its centre.
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class Sprite;
}

class MoveSprite : public zge::Node {
 public:
  enum { MODE_FACE = 0, MODE_BACK = 1, MODE_BACK2 = 2 };
  static MoveSprite* create(const std::string& face, const std::string& back, const std::string& back2);
  const char* kind() const override { return "MoveSprite"; }
  bool init(const std::string& face, const std::string& back, const std::string& back2);
  // 0 face, 1 back, 2 second back; other values change nothing.
  void setMode(int mode);
  int getMode() const { return m_mode; }
  zge::Sprite* picture(int mode) const { return mode == 0 ? m_face : mode == 1 ? m_back : mode == 2 ? m_back2 : nullptr; }

 private:
  zge::Sprite* m_face = nullptr;
  zge::Sprite* m_back = nullptr;
  zge::Sprite* m_back2 = nullptr;
  int m_mode = MODE_FACE;
};
