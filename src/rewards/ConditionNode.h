// One entry condition of a match card: its icon and figure on a small plate.
#pragma once
#include "platform/engine/Node.h"

// What a condition counts.
enum conditionType { CONDITION_AGE = 0, CONDITION_COUPONS = 1, CONDITION_GOLD = 2 };

class ConditionNode : public zge::Node {
 public:
  static ConditionNode* create(int kind, int value);
  const char* kind() const override { return "ConditionNode"; }
  bool init(int kind, int value);
  // The figure the atlas shows: gold of 10000 and more in ten thousands (with the "w" picture).
  static int shownFigure(int kind, int value, bool* tenThousands);
  int getKind() const { return m_kind; }

 private:
  int m_kind = CONDITION_AGE;
};
