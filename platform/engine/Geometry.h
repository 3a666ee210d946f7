// Plain geometry and colour values of the scene graph.
#pragma once
#include <cmath>
#include <cstdint>

namespace zge {

// Small value types for points, sizes, rectangles, colours and affine maps, with public fields and
// methods that return a result without changing the object. A Rect is stored as an origin and a
// Size, and its edges are worked out on each call. Transforms combine through concat, are undone
// through inverted, and act on single points through apply.
struct Vec2 {
  float x = 0, y = 0;
  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vec2& o) const { return !(*this == o); }
};
using Point = Vec2;

struct Size {
  float width = 0, height = 0;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
  Vec2 origin;
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidX() const { return origin.x + size.width / 2; }
  float getMidY() const { return origin.y + size.height / 2; }
  // All four edges count as inside, so a point on the border shared by two adjacent rectangles is
  // in both. A negative width or height is not normalised and makes this false for every point.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Tests for a gap on either axis and negates it; rectangles that merely touch, such as x spans
  // 0..10 and 10..20, therefore intersect.
  bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  Color3B() = default;
  Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3B& o) const { return !(*this == o); }
  static Color3B white() { return {255, 255, 255}; }
  static Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  Color4B() = default;
  Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static AffineTransform identity() { return {}; }
  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this applied after o
  AffineTransform concat(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
  }
  AffineTransform inverted() const {
    float det = a * d - b * c;
    // A map that flattens the plane has no inverse; the identity comes back instead, which callers
    // cannot tell from a real result.
    if (det == 0) return {};
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The offset is negated and passed through the inverse linear part: scale 2 with tx 10 gives
    // det 4 and tx -20 / 4 = -5, so 12 maps back to 1.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
  }
};

Rect rectApplyTransform(const Rect& r, const AffineTransform& t);

}  // namespace zge
