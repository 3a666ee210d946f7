/*
 * Turns a card byte into a sprite frame, a rule value and rest heights for the hand. Creation and
 * later picture changes both check the byte and look up its frame first, then record byte and rule
 * value through setPokerRuleValue, so a rejected byte leaves a card's existing state intact.
 */
#include "table/PokerCard.h"

#include <cstdio>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "table/CardRules.h"

namespace {

// Heights of the hand's rows, as fractions of the window height.
constexpr float kSingleRowRest = 0.22f;
constexpr float kUpperRowRest = 0.22f;
constexpr float kLowerRowRest = 0.10f;
// A selected card rises by this share of its picture's height.
constexpr float kRaiseShare = 0.175f;

zge::SpriteFrame* frameOf(int byte) {
  char name[24];
  std::snprintf(name, sizeof name, "poker_%d.png", byte);
  return zge::SpriteFrameCache::getInstance()->spriteFrameByName(name);
}

}  // namespace

PokerCard* PokerCard::create(int byte) { return zge::createAndInit<PokerCard>(byte); }

bool PokerCard::init(int byte) {
  if (!hasPicture(byte)) {
    zge::log("PokerCard: byte %d has no picture", byte);
    return false;
  }
  zge::SpriteFrame* frame = frameOf(byte);
  if (!frame || !initWithSpriteFrame(frame)) {
    zge::log("PokerCard: no frame for byte %d", byte);
    return false;
  }
  // The raise is measured from the picture loaded here and is kept when changePoker swaps the
  // picture.
  m_fRaise = kRaiseShare * getContentSize().height;
  m_bTwoRows = m_bUpperRow = false;
  setPokerRuleValue(byte);
  return true;
}

int PokerCard::ruleValueOf(int byte) {
  // The range test must precede the cast, which would wrap 257 to 1.
  if (byte < 0 || byte > 0xFF || !cardrules::isCard(static_cast<uint8_t>(byte))) return 0;
  if (cardrules::isJoker(static_cast<uint8_t>(byte))) return byte;
  return cardrules::rankOf(static_cast<uint8_t>(byte)) + 1;
}

bool PokerCard::hasPicture(int byte) {
  return byte == 0 || (byte > 0 && byte <= 0xFF && cardrules::isCard(static_cast<uint8_t>(byte)));
}

bool PokerCard::changePoker(int byte) {
  if (!hasPicture(byte)) {
    zge::log("PokerCard: byte %d has no picture, card unchanged", byte);
    return false;
  }
  // Byte 0 is also the field's initial value, so an equal byte counts as already shown only once a
  // frame is set.
  if (byte == m_iCardByte && m_frame) {
    setPokerRuleValue(byte);
    return true;
  }
  zge::SpriteFrame* frame = frameOf(byte);
  if (!frame) {
    zge::log("PokerCard: no frame for byte %d, card unchanged", byte);
    return false;
  }
  setDisplayFrame(frame);
  setPokerRuleValue(byte);
  return true;
}

bool PokerCard::setPokerRuleValue(int byte) {
  if (!hasPicture(byte)) {
    zge::log("PokerCard: byte %d is no card, rule value unchanged", byte);
    return false;
  }
  m_iCardByte = byte;
  m_iRuleValue = ruleValueOf(byte);
  m_fScaleX = m_fScaleY = 1;
  return true;
}

float PokerCard::resetYPoint() const {
  float h = zge::Director::getInstance()->getWinSize().height;
  if (!m_bTwoRows) return kSingleRowRest * h;
  // In a 640-high window the lower row rests at 64; a 160-high picture adds a raise of 28, giving
  // 92.
  return (m_bUpperRow ? kUpperRowRest : kLowerRowRest) * h;
}

float PokerCard::pokerUpYPoint() const { return resetYPoint() + m_fRaise; }

void PokerCard::setScale(float s) {
  m_fScaleX = m_fScaleY = s;
  // The qualified call reaches the base version; an unqualified one would recurse.
  zge::Sprite::setScale(s);
}

void PokerCard::setScaleX(float s) {
  m_fScaleX = s;
  zge::Sprite::setScaleX(s);
}

void PokerCard::setScaleY(float s) {
  m_fScaleY = s;
  zge::Sprite::setScaleY(s);
}
