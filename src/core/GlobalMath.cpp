/*
 * Turns plain values into the texts and image names that screens draw: grouped numbers, avatar
 * files and level badges. Both number functions share grouped() and differ only in the separator.
 */
#include "core/GlobalMath.h"

#include <cstdio>

#include "platform/engine/Texture.h"

zge::SpriteFrame* spriteFrame(const char* name) {
  return zge::SpriteFrameCache::getInstance()->frameWithFallback(name ? name : "");
}

namespace {
std::string grouped(long long value, char separator) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Work on the magnitude as unsigned so the most negative value has one too.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes in wherever the digits still to come are a multiple of three: 1234567 has n
    // = 7, so one precedes i = 1 and i = 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return negative ? "-" + out : out;
}
}  // namespace

std::string addCommaToNumber(long value) { return grouped(value, ','); }
std::string addCommaToNumber2(int value) { return grouped(value, '<'); }

std::string CGlobalMath::getUserFace(unsigned face, unsigned gender) {
  char name[48];
  // Other faces are numbered from 21, so face 25 gives tx_girl5.png.
  if (gender == 1 && face >= 1 && face <= 8)
    std::snprintf(name, sizeof name, "tx_boy%u.png", face);
  else
    std::snprintf(name, sizeof name, "tx_girl%d.png", static_cast<int>(face) - 20);
  return name;
}

std::string CGlobalMath::getUserLevel(int level, int gender) {
  switch (level) {
    case 0:
    case 1:
      return "userinfo_level1.png";
    case 2:
    case 3:
    case 4:
    case 5:
      return "userinfo_level" + std::to_string(level) + ".png";
    // The two top levels have a badge per gender, and a gender other than 1 takes the _nv one.
    case 6:
      return gender == 1 ? "userinfo_level6_nan.png" : "userinfo_level6_nv.png";
    case 7:
      return gender == 1 ? "userinfo_level7_nan.png" : "userinfo_level7_nv.png";
    default:
      return std::string();
  }
}
