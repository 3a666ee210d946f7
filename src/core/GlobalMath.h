// Image names and number texts the screens share.
#pragma once
#include <string>

namespace zge {
class SpriteFrame;
}

// The frame of that name with every blank removed; the fallback frame "zv_logo_dengl.png"
// (logged "%s,不存在") when the cache has none.
zge::SpriteFrame* spriteFrame(const char* name);
// Decimal text with ',' between groups of three digits; "0" for zero; the sign in front.
std::string addCommaToNumber(long value);
// The same with '<', the separator glyph of the digit atlases.
std::string addCommaToNumber2(int value);

class CGlobalMath {
 public:
  // "tx_boy%d.png" (gender 1, face 1 to 8), else "tx_girl%d.png" with face - 20.
  static std::string getUserFace(unsigned face, unsigned gender);
  // The level badge; empty for a level outside 0 to 7.
  static std::string getUserLevel(int level, int gender);
};
