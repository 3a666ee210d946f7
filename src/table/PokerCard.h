// One card of the table: a sprite whose picture follows its card byte ("poker_%d.png" of the byte
// in decimal, "poker_0.png" the back). Hand sprites also know their slot of the hand and where they
// rest in the hand's rows.
#pragma once
#include "platform/engine/Sprite.h"

class PokerCard : public zge::Sprite {
 public:
  // Null when the byte has no picture (neither 0 nor a card).
  static PokerCard* create(int byte);
  bool init(int byte);
  const char* kind() const override { return "PokerCard"; }

  // 0 for no card, 78 and 79 for the jokers, otherwise rank code + 1; a byte that is no card has
  // none either (0).
  static int ruleValueOf(int byte);
  // A byte with a picture: 0 (the back) or a card.
  static bool hasPicture(int byte);

  // New byte, rule value and picture. A byte without a picture changes nothing (logged): false.
  bool changePoker(int byte);
  // Byte and rule value without the picture; the kept scales go back to 1. False (nothing
  // changed) for a byte without a picture.
  bool setPokerRuleValue(int byte);

  // Rest and raised heights in the hand (window coordinates).
  float resetYPoint() const;
  float pokerUpYPoint() const;

  using zge::Sprite::setScale;
  void setScale(float s) override;
  void setScaleX(float s) override;
  void setScaleY(float s) override;

  int getPokerRuleValue() const { return m_iRuleValue; }
  int getPokerByte() const { return m_iCardByte; }
  int getSlotIndex() const { return m_iSlotIndex; }
  void setSlotIndex(int slot) { m_iSlotIndex = slot; }
  bool isTwoRows() const { return m_bTwoRows; }
  bool isUpperRow() const { return m_bUpperRow; }
  void setRows(bool twoRows, bool upperRow) {
    m_bTwoRows = twoRows;
    m_bUpperRow = upperRow;
  }
  float getRaise() const { return m_fRaise; }
  float getKeptScaleX() const { return m_fScaleX; }
  float getKeptScaleY() const { return m_fScaleY; }

 private:
  int m_iRuleValue = 0;
  int m_iCardByte = 0;
  int m_iSlotIndex = 0;
  bool m_bTwoRows = false;
  bool m_bUpperRow = false;
  float m_fRaise = 0;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
};
