// The balance bar of the reward windows: an icon, a background and a figure with its unit.
#pragma once
#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge

// Bar kinds.
enum coinXaoDian { COIN_GOLD = 1, COIN_COUPONS = 2, COIN_POINTS = 3 };

class CoinXiaoDianBar : public zge::Node {
 public:
  static CoinXiaoDianBar* create(int coinXaoDian);
  const char* kind() const override { return "CoinXiaoDianBar"; }
  bool initWithKind(int coinXaoDian);

  // Stores the value and shows it with thousands commas and the kind's unit.
  void setValue(int value);
  int getValue() const { return m_value; }
  // Adds delta and pops the label. A sum below zero is no balance: value and label stay.
  void addValue(int delta);
  // Label, background and icon fully transparent, then each fades in over the time.
  void fadeIn(float seconds);

  int getKind() const { return m_kind; }
  zge::Sprite* getBackground() const { return m_bg; }
  zge::Sprite* getIcon() const { return m_icon; }
  zge::LabelTTF* getLabel() const { return m_label; }  // null before the first setValue

 private:
  int m_value = 0;
  int m_kind = COIN_GOLD;
  zge::Sprite* m_bg = nullptr;
  zge::Sprite* m_icon = nullptr;
  zge::LabelTTF* m_label = nullptr;
};
