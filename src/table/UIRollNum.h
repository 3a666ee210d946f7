// A rolling counter: a sign and a row of digit cells that roll up to the value one step at a time,
// least significant digit first.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Sprite.h"

class UIRollNum : public zge::Sprite {
 public:
  static constexpr float kStartDelay = 1.0f;
  static constexpr float kStepSeconds = 0.03f;
  // Cells of the strip: 0 to 9 the digits, then plus, minus and the thousands separator.
  static constexpr int kPlusCell = 10;
  static constexpr int kMinusCell = 11;
  static constexpr int kSeparatorCell = 12;

  static UIRollNum* UIRollNumWith(int64_t value, const zge::Vec2& position, float cellWidth, float cellHeight);
  const char* kind() const override { return "UIRollNum"; }

  // What the cells show, most significant first: '0'..'9' and '<' for a separator.
  std::string shownText() const;
  bool rolling() const { return m_rolling; }
  int steps() const { return m_steps; }
  uint64_t magnitude() const { return m_magnitude; }

 private:
  struct Cell {
    bool separator;
    int target;
    int shown;
    zge::Sprite* sprite;
  };
  bool initWith(int64_t value, const zge::Vec2& position, float cellWidth, float cellHeight);
  zge::Rect cellRect(int cell) const;
  void step(float dt);

  uint64_t m_magnitude = 0;
  float m_cellW = 0, m_cellH = 0;
  std::vector<Cell> m_cells;  // least significant first
  size_t m_rollIndex = 0;
  int m_steps = 0;
  bool m_rolling = false;
};
