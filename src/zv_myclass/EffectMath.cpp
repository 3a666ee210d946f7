/*
 * Computes the effect colours on the CPU, one pixel per call, from the texel, position and time
 * passed in. The functions keep no state, and glassPixel reads its texels through a callback.
 * GraySprite.cpp holds the same formulas as shader text and takes its shader time from
 * wrappedShaderTime, so a formula changed here has to change there too.
 */
#include "zv_myclass/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace effect {

namespace {
constexpr double kTwoPi = 6.283185307179586;
float clamp1(float v) { return std::min(v, 1.0f); }
}  // namespace

RGBA grayPixel(int type, float light, const RGBA& c, float x, float y, float t) {
  RGBA o;
  o.a = c.a;
  switch (type) {
    case kGrey: {
      float g = light * (0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
      o.r = o.g = o.b = g;
      break;
    }
    case kBrighten:
      o.r = clamp1(c.r * 1.5f);
      o.g = clamp1(c.g * 1.3f);
      o.b = clamp1(c.b * 1.1f);
      break;
    case kSheen: {
      // col runs from -45/255 to 105/255, so the band darkens as well as brightens. Scaling by
      // alpha leaves fully transparent texels alone.
      float col = (std::cos(2.0f * std::cos(t) - (x - y) / 100.0f) * 75.0f + 30.0f) / 255.0f;
      o.r = clamp1(c.r + 0.6f * col * c.a);
      o.g = clamp1(c.g + 0.6f * col * c.a);
      o.b = clamp1(c.b + 0.4f * col * c.a);
      break;
    }
    case kStripes: {
      // The cosine repeats about every 440 pixels along x - y (2π · 70), and its positive half is
      // lit. One unit of t is a full cycle, which is why the time may wrap at 1.
      float s = std::cos(static_cast<float>(kTwoPi) * t - (x - y) / 70.0f);
      float col = s > 0.0f ? 0.6f : 0.0f;
      o.r = clamp1(c.r + 0.7f * col * c.a);
      o.g = clamp1(c.g + 0.7f * col * c.a);
      o.b = clamp1(c.b + 0.4f * col * c.a);
      break;
    }
    case kDarken:
      o.r = clamp1(c.r * 100.0f / 255.0f);
      o.g = clamp1(c.g * 100.0f / 255.0f);
      o.b = clamp1(c.b * 100.0f / 255.0f);
      break;
    default:
      o.r = light * c.r;
      o.g = light * c.g;
      o.b = light * c.b;
      break;
  }
  return o;
}

float wrappedShaderTime(int type, uint64_t frames, double interval) {
  double t = static_cast<double>(frames) * interval;
  // The negated test catches NaN together with the negatives.
  if (!(t >= 0) || !std::isfinite(t)) return 0;
  // 90 frames at 1/60 s make 1.5 s: the stripes get 0.5, the other types 1.5.
  double period = type == kStripes ? 1.0 : kTwoPi;
  return static_cast<float>(std::fmod(t, period));
}

RGBA glassPixel(const std::function<RGBA(float, float)>& sample, float u, float v) {
  RGBA sum;
  for (int k = 0; k < kGlassSteps; ++k) {
    float i = static_cast<float>(k) * 0.1f;
    float d = 0.0015f * i;
    // The weight grows with the distance, and step 0 adds nothing. All 240 weights add up to 8 ·
    // 0.00023 · 435, about 0.80, so an evenly coloured area comes out at 80 % of its value.
    float w = 0.0023f * i;
    const float taps[8][2] = {{u - d, v}, {u + d, v},     {u, v - d},     {u, v + d},
                              {u - d, v - d}, {u + d, v - d}, {u - d, v + d}, {u + d, v + d}};
    for (auto& tp : taps) {
      RGBA s = sample(tp[0], tp[1]);
      sum.r += w * s.r;
      sum.g += w * s.g;
      sum.b += w * s.b;
      sum.a += w * s.a;
    }
  }
  return sum;
}

bool headfaceKeeps(float u, float v) {
  // From v = 0.8 down, an ellipse around (0.5, 0.8) decides. At v = 0.9 the sum is 0.01 + 0.3 ·
  // du², so texels within about 0.316 of the middle column stay.
  float du = u - 0.5f, dv = v - 0.8f;
  return v < 0.8f || 0.3f * du * du + dv * dv < 0.04f;
}

}  // namespace effect
