// What the two draws' cards share: sprites by frame name, the gold icon by prize size and the
// prize as it is written.
#pragma once
#include <string>

#include "core/GlobalMath.h"
#include "platform/engine/Sprite.h"

namespace drawkit {

inline zge::Sprite* pic(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

inline const char* goldIconFor(int amount) {
  if (amount >= 1000000) return "rec_gold_500.png";
  if (amount >= 500000) return "rec_gold_100.png";
  if (amount >= 200000) return "rec_gold_50.png";
  if (amount >= 100000) return "rec_gold_30.png";
  return "rec_gold_10.png";
}

// Gold from 100000 up is written in ten thousands.
inline std::string amountText(int amount, bool gold, bool* tenThousands) {
  const bool wan = gold && amount >= 100000;
  if (tenThousands) *tenThousands = wan;
  return std::to_string(wan ? amount / 10000 : amount);
}

}  // namespace drawkit
