// The level-down offer: the bankruptcy offer's box with the level strip and the level-down words.
#pragma once
#include "shop/PainfulBankruptcyDialog.h"

class GraySprite;

class CanTongJiangJiDialog : public PainfulBankruptcyDialog {
 public:
  static ShownCount isShowed;

  static CanTongJiangJiDialog* create(tagGetCZinfoResultObj* record);
  const char* kind() const override { return "CanTongJiangJiDialog"; }
  void show() override;

  // The level title by level (0 to 7) and gender (1 male).
  static std::string levelTitle(int level, int gender);
  GraySprite* badge(int level) const { return level >= 1 && level <= 7 ? m_badges[level - 1] : nullptr; }

 protected:
  void content(zge::Node* layer) override;
  bool buttonSound() const override { return false; }
  ShownCount& shownCount() override { return isShowed; }

 private:
  GraySprite* m_badges[7] = {};
};
