// The per-pixel colour rules of the effect sprites, as plain functions. They mirror the
// fragment programs line by line, so the rules can be checked without a GL context.
#pragma once
#include <cstdint>
#include <functional>

namespace effect {

enum GrayType { kPlain = 0, kGrey = 1, kBrighten = 2, kSheen = 3, kStripes = 4, kDarken = 5 };

struct RGBA {
  float r = 0, g = 0, b = 0, a = 0;
};

// One texel through GraySprite's program. x, y: window pixel; t: wrapped shader time.
RGBA grayPixel(int type, float light, const RGBA& texel, float x, float y, float t);

// The shader time handed to the program: frames drawn × interval, wrapped to the period of the
// effect (2π for the sheen, 1 s for the stripes) in double precision, so a float never has to
// carry hours of seconds.
float wrappedShaderTime(int type, uint64_t frames, double interval);

// GlassSprite: thirty steps of eight taps around (u, v).
RGBA glassPixel(const std::function<RGBA(float u, float v)>& sample, float u, float v);
// Number of blur steps (counted with an integer so rounding never adds a 31st).
constexpr int kGlassSteps = 30;

// HeadfaceSprite keeps the texel at (u, v) (v growing downwards) or makes it transparent.
bool headfaceKeeps(float u, float v);

}  // namespace effect
