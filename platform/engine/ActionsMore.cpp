/*
 * Supplies the concrete actions that move, scale, turn, fade, tint and animate nodes, and the
 * eases that bend another action's time. Most interval actions here record the node's state when
 * they start and then set start + delta * t on each update, so a run does not add up rounding
 * errors and a later run begins from wherever the node is by then. They write absolute values, so
 * two actions on the same property overwrite each other rather than add up. An ease wraps an inner
 * action, passes start and stop on to it, and feeds it the fraction that easeTime returns.
 */
#include "platform/engine/ActionsMore.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace zge {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Common first half of the interval factories: the result is autoreleased, so a caller that wants
// to keep it must retain it or hand it to an owner that does.
template <typename T>
T* make(float d) {
  T* a = new T();
  a->initWithDuration(d);
  a->autorelease();
  return a;
}
// Rounds and limits before the cast, so values outside the byte range don't wrap: 127.5 gives 128,
// 300 gives 255 and -20 gives 0.
uint8_t clamp8(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

MoveBy* MoveBy::create(float d, const Vec2& delta) {
  auto* a = make<MoveBy>(d);
  a->m_delta = delta;
  return a;
}
void MoveBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_start = t->getPosition();
}
void MoveBy::update(float t) {
  if (m_target) m_target->setPosition(m_start + m_delta * t);
}
FiniteTimeAction* MoveBy::reverse() const { return create(m_duration, m_delta * -1); }

MoveTo* MoveTo::create(float d, const Vec2& pos) {
  auto* a = make<MoveTo>(d);
  a->m_end = pos;
  return a;
}
// The distance is worked out anew at each start, as it depends on where the node is: from x = 10
// to x = 40 it is 30, and t = 0.5 gives 25.
void MoveTo::startWithTarget(Node* t) {
  MoveBy::startWithTarget(t);
  m_delta = m_end - m_start;
}

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
  auto* a = make<ScaleTo>(d);
  a->m_endX = sx;
  a->m_endY = sy;
  return a;
}
void ScaleTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_startX = t->getScaleX();
  m_startY = t->getScaleY();
  m_dX = m_endX - m_startX;
  m_dY = m_endY - m_startY;
}
void ScaleTo::update(float t) {
  if (!m_target) return;
  m_target->setScaleX(m_startX + m_dX * t);
  m_target->setScaleY(m_startY + m_dY * t);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
  auto* a = make<ScaleBy>(d);
  a->m_endX = sx;
  a->m_endY = sy;
  return a;
}
// m_endX and m_endY hold factors here, not final scales. A scale of 2 with a factor of 3 gives a
// delta of 4 and ends at 6.
void ScaleBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_startX = t->getScaleX();
  m_startY = t->getScaleY();
  m_dX = m_startX * m_endX - m_startX;
  m_dY = m_startY * m_endY - m_startY;
}
FiniteTimeAction* ScaleBy::reverse() const {
  // A factor of 0 can't be undone by any other factor, so there is no reverse.
  if (m_endX == 0 || m_endY == 0) return nullptr;
  return create(m_duration, 1 / m_endX, 1 / m_endY);
}

RotateTo* RotateTo::create(float d, float ax, float ay) {
  auto* a = make<RotateTo>(d);
  a->m_endX = ax;
  a->m_endY = ay;
  return a;
}
namespace {
// Picks the shorter way round by adding or taking off at most one turn. From 370 to 350, start
// becomes 10 and the delta 340 becomes -20, so the node turns back to -10, the same direction as
// 350. start replaces the node's own angle, so whole turns it had built up are dropped at the
// first update.
void shortest(float from, float to, float& start, float& delta) {
  start = std::fmod(from, 360.0f);
  delta = to - start;
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
}
}  // namespace
void RotateTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  shortest(t->getRotationX(), m_endX, m_startX, m_dX);
  shortest(t->getRotationY(), m_endY, m_startY, m_dY);
}
void RotateTo::update(float t) {
  if (!m_target) return;
  m_target->setRotationX(m_startX + m_dX * t);
  m_target->setRotationY(m_startY + m_dY * t);
}

RotateBy* RotateBy::create(float d, float ax, float ay) {
  auto* a = make<RotateBy>(d);
  a->m_dX = ax;
  a->m_dY = ay;
  return a;
}
// The angle is not reduced here, so a delta of 720 makes two full turns.
void RotateBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_startX = t->getRotationX();
  m_startY = t->getRotationY();
}
void RotateBy::update(float t) {
  if (!m_target) return;
  m_target->setRotationX(m_startX + m_dX * t);
  m_target->setRotationY(m_startY + m_dY * t);
}
FiniteTimeAction* RotateBy::reverse() const { return create(m_duration, -m_dX, -m_dY); }

FadeTo* FadeTo::create(float d, uint8_t o) {
  auto* a = make<FadeTo>(d);
  a->m_to = o;
  return a;
}
void FadeTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_from = t->getOpacity();
}
void FadeTo::update(float t) {
  // The difference may be negative: from 100 to 50, t = 0.5 gives 75.
  if (m_target) m_target->setOpacity(clamp8(m_from + (m_to - m_from) * t));
}

FadeIn* FadeIn::create(float d) {
  auto* a = make<FadeIn>(d);
  a->m_to = 255;
  return a;
}
// The reverse fades to 0, whatever opacity the node had before the fade in.
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(m_duration); }
FadeOut* FadeOut::create(float d) {
  auto* a = make<FadeOut>(d);
  a->m_to = 0;
  return a;
}
FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(m_duration); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
  auto* a = make<TintTo>(d);
  a->m_to = Color3B(r, g, b);
  return a;
}
void TintTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_from = t->getColor();
}
void TintTo::update(float t) {
  if (!m_target) return;
  m_target->setColor(Color3B(clamp8(m_from.r + (m_to.r - m_from.r) * t), clamp8(m_from.g + (m_to.g - m_from.g) * t),
                             clamp8(m_from.b + (m_to.b - m_from.b) * t)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
  auto* a = make<TintBy>(d);
  a->m_dr = dr;
  a->m_dg = dg;
  a->m_db = db;
  return a;
}
void TintBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  Color3B c = t->getColor();
  m_fromR = c.r;
  m_fromG = c.g;
  m_fromB = c.b;
}
// Offsets may lead out of the byte range and are clamped at each update: red 200 with an offset of
// 100 gives 250 at t = 0.5 and 255 at the end. A reverse run after that starts at 255 and ends at
// 155, not 200.
void TintBy::update(float t) {
  if (!m_target) return;
  m_target->setColor(Color3B(clamp8(m_fromR + m_dr * t), clamp8(m_fromG + m_dg * t), clamp8(m_fromB + m_db * t)));
}
FiniteTimeAction* TintBy::reverse() const {
  return create(m_duration, static_cast<int16_t>(-m_dr), static_cast<int16_t>(-m_dg), static_cast<int16_t>(-m_db));
}

namespace {
// Cubic Bezier on one axis, with a and d as the ends and b and c as control points. It gives a at
// t = 0 and d at t = 1; the points 0, 0, 10, 10 give 5 at t = 0.5.
float bezier(float a, float b, float c, float d, float t) {
  float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
  auto* a = make<BezierBy>(d);
  a->m_config = c;
  return a;
}
void BezierBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_start = t->getPosition();
}
// The config is relative to the start position, which is why the curve itself begins at 0.
void BezierBy::update(float t) {
  if (!m_target) return;
  const BezierConfig& c = m_config;
  float x = bezier(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
  float y = bezier(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
  m_target->setPosition(m_start + Vec2(x, y));
}
// The same curve seen from its end: the control points swap places and all points shift by the end
// position. On one axis, controls 2 and 6 with end 10 become controls -4 and -8 with end -10.
FiniteTimeAction* BezierBy::reverse() const {
  BezierConfig r;
  r.endPosition = m_config.endPosition * -1;
  r.controlPoint_1 = m_config.controlPoint_2 - m_config.endPosition;
  r.controlPoint_2 = m_config.controlPoint_1 - m_config.endPosition;
  return create(m_duration, r);
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
  auto* a = make<BezierTo>(d);
  a->m_toConfig = c;
  return a;
}
// m_toConfig keeps the absolute points, and m_config is rebuilt from them relative to the start
// position. Because the absolute points are left alone, the action can start again from another
// place.
void BezierTo::startWithTarget(Node* t) {
  BezierBy::startWithTarget(t);
  m_config.controlPoint_1 = m_toConfig.controlPoint_1 - m_start;
  m_config.controlPoint_2 = m_toConfig.controlPoint_2 - m_start;
  m_config.endPosition = m_toConfig.endPosition - m_start;
}

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, unsigned jumps) {
  auto* a = make<JumpBy>(d);
  a->m_delta = delta;
  a->m_height = height;
  // Zero jumps would hold frac at 0 and flatten the arc, so at least one is made.
  a->m_jumps = std::max(1u, jumps);
  return a;
}
void JumpBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_start = t->getPosition();
}
void JumpBy::update(float t) {
  if (!m_target) return;
  // frac is the progress within the current jump, and 4 * frac * (1 - frac) is a parabola that is
  // 0 at both ends and 1 in the middle. With 2 jumps, t = 0.25 gives frac 0.5 and the full height.
  // At t = 1 frac is 0, so the node lands on start + delta.
  float frac = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
  float y = m_height * 4 * frac * (1 - frac);
  m_target->setPosition(m_start + Vec2(m_delta.x * t, m_delta.y * t + y));
}
FiniteTimeAction* JumpBy::reverse() const { return create(m_duration, m_delta * -1, m_height, m_jumps); }

Blink* Blink::create(float d, unsigned times) {
  auto* a = make<Blink>(d);
  // At least 1, because update divides by it.
  a->m_times = std::max(1u, times);
  return a;
}
void Blink::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_wasVisible = t->isVisible();
}
void Blink::update(float t) {
  if (!m_target) return;
  float slice = 1.0f / static_cast<float>(m_times);
  // Each slice is hidden in its first half and shown in its second: with 2 times a slice is 0.5,
  // so the node is hidden up to t = 0.25 and shown after that until 0.5. The end brings back the
  // visibility found at the start, so a hidden node ends hidden.
  m_target->setVisible(t >= 1 ? m_wasVisible : std::fmod(t, slice) > slice / 2);
}
void Blink::stop() {
  // Covers a blink cut short in a hidden phase. It must come before the base stop, which clears
  // m_target.
  if (m_target) m_target->setVisible(m_wasVisible);
  ActionInterval::stop();
}

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
  auto* a = make<OrbitCamera>(d);
  a->m_r = radius;
  a->m_dr = deltaRadius;
  a->m_z = angleZ;
  a->m_dz = deltaAngleZ;
  a->m_x = angleX;
  a->m_dx = deltaAngleX;
  return a;
}
void OrbitCamera::startWithTarget(Node* t) { ActionInterval::startWithTarget(t); }
// Start values come from create and not from the node, so each run follows the same path.
void OrbitCamera::update(float t) {
  if (m_target) m_target->setOrbit(m_r + m_dr * t, m_z + m_dz * t, m_x + m_dx * t);
}

ProgressTo* ProgressTo::create(float d, float percent) {
  auto* a = make<ProgressTo>(d);
  a->m_to = percent;
  return a;
}
void ProgressTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // For a node that isn't a ProgressTimer the cast gives null, and update then does nothing.
  auto* p = dynamic_cast<ProgressTimer*>(t);
  m_from = p ? p->getPercentage() : 0;
  // From 100 to 60 the timer fills from 0 up to 60 instead of running back.
  if (m_from >= 100 && m_to < 100) m_from = 0;  // a full timer starts over
}
void ProgressTo::update(float t) {
  if (auto* p = dynamic_cast<ProgressTimer*>(m_target)) p->setPercentage(m_from + (m_to - m_from) * t);
}

ProgressFromTo* ProgressFromTo::create(float d, float from, float to) {
  auto* a = make<ProgressFromTo>(d);
  a->m_from = from;
  a->m_to = to;
  return a;
}
// m_from is fixed by create, so the timer's own percentage at the start plays no part.
void ProgressFromTo::update(float t) {
  if (auto* p = dynamic_cast<ProgressTimer*>(m_target)) p->setPercentage(m_from + (m_to - m_from) * t);
}

Place* Place::create(const Vec2& pos) {
  auto* a = new Place();
  a->m_pos = pos;
  a->autorelease();
  return a;
}
void Place::update(float) {
  if (m_target) m_target->setPosition(m_pos);
}

FlipX* FlipX::create(bool f) {
  auto* a = new FlipX();
  a->m_flip = f;
  a->autorelease();
  return a;
}
void FlipX::update(float) {
  // Nodes that aren't sprites are left as they are.
  if (auto* s = dynamic_cast<Sprite*>(m_target)) s->setFlipX(m_flip);
}
FlipY* FlipY::create(bool f) {
  auto* a = new FlipY();
  a->m_flip = f;
  a->autorelease();
  return a;
}
void FlipY::update(float) {
  if (auto* s = dynamic_cast<Sprite*>(m_target)) s->setFlipY(m_flip);
}

// ---- animation ----

Animation* Animation::create() {
  auto* a = new Animation();
  a->autorelease();
  return a;
}

// Null frames are dropped by addSpriteFrame, so the animation may hold fewer frames than the list.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
  Animation* a = create();
  for (auto* f : frames) a->addSpriteFrame(f);
  a->m_delay = delay;
  a->m_loops = loops;
  return a;
}

Animation::~Animation() {
  for (auto* f : m_frames) f->release();
}

// The animation holds its own reference to each frame and gives it back in the destructor. The
// same frame may be added more than once, with one reference for each entry.
void Animation::addSpriteFrame(SpriteFrame* f) {
  if (!f) return;
  f->retain();
  m_frames.push_back(f);
}

bool Animation::addSpriteFrameWithName(const std::string& name) {
  SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(name);
  if (!f) {
    log("no sprite frame %s", name.c_str());
    return false;
  }
  addSpriteFrame(f);
  return true;
}

// The new frame covers the whole image. An image that doesn't load adds nothing and returns false.
bool Animation::addSpriteFrameWithFileName(const std::string& file) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (!t) return false;
  Size s = t->getContentSize();
  addSpriteFrame(SpriteFrame::create(file, t, Rect(0, 0, s.width, s.height)));
  return true;
}

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  // The duration covers all loops and is copied here, so later changes to the animation don't
  // alter it. Zero loops give a duration of 0: the action then shows the last frame on its first
  // step and is done.
  auto* a = make<Animate>(animation->getDuration() * static_cast<float>(animation->getLoops()));
  a->m_animation = animation;
  animation->retain();
  return a;
}

Animate::~Animate() {
  if (m_animation) m_animation->release();
  if (m_original) m_original->release();
}

void Animate::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // -1 matches no frame, so the first update sets one even when the index is 0.
  m_current = -1;
  // stop leaves m_original in place, so a repeated start must release the one from the run before.
  if (m_original) m_original->release();
  m_original = nullptr;
  if (auto* s = dynamic_cast<Sprite*>(t)) {
    if (m_animation->getRestoreOriginalFrame()) {
      m_original = s->displayFrame();
      if (m_original) m_original->retain();
    }
  }
}

void Animate::update(float t) {
  auto* s = dynamic_cast<Sprite*>(m_target);
  const auto& frames = m_animation->getFrames();
  if (!s || frames.empty()) return;
  int n = static_cast<int>(frames.size());
  // In double: loops up to UINT_MAX ("for ever") overflow an int product.
  double loops = std::max(1u, m_animation->getLoops());
  int idx = n - 1;
  // Frames share each loop equally, and fmod wraps the running count into the current loop. With 4
  // frames and 2 loops, t = 0.3 gives 2.4 and frame 2, while t = 0.6 gives 4.8, which wraps to 0.8
  // and frame 0. At t = 1 the count would wrap to 0, so the end keeps the last frame instead.
  if (t < 1) idx = std::clamp(static_cast<int>(std::fmod(static_cast<double>(t) * n * loops, n)), 0, n - 1);
  if (idx != m_current) {
    m_current = idx;
    s->setDisplayFrame(frames[static_cast<size_t>(idx)]);
  }
}

void Animate::stop() {
  // Puts back the frame saved at the start, at the natural end as well as when cut short. The base
  // stop comes last because it clears m_target.
  if (m_original)
    if (auto* s = dynamic_cast<Sprite*>(m_target)) s->setDisplayFrame(m_original);
  ActionInterval::stop();
}

// ---- eases ----

namespace {
// Four parabolas that meet at 1. 7.5625 is 2.75 squared, so the first arc reaches 1 at t = 1 /
// 2.75; the next ones dip to 0.75, 0.9375 and 0.984375 and come back to 1 where each ends.
float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
}  // namespace

// Maps a time fraction to an eased one. p is the exponent for In, Out and InOut, where Out needs
// it non-zero, and the period for the elastic kinds; the others ignore it.
float easeTime(EaseKind k, float t, float p) {
  if (t <= 0) return 0;
  // Fixing both ends makes each kind finish exactly on 1, even where its formula does not:
  // ExponentialOut would give about 0.999 here.
  if (t >= 1) return 1;
  switch (k) {
    case EaseKind::In:
      return std::pow(t, p);
    case EaseKind::Out:
      return std::pow(t, 1 / p);
    case EaseKind::InOut: {
      float u = t * 2;
      // The second half mirrors the first: with p = 2, t = 0.25 gives 0.125 and t = 0.75 gives
      // 0.875.
      return u < 1 ? 0.5f * std::pow(u, p) : 1 - 0.5f * std::pow(2 - u, p);
    }
    case EaseKind::SineIn:
      return 1 - std::cos(t * kPi / 2);
    case EaseKind::SineOut:
      return std::sin(t * kPi / 2);
    case EaseKind::SineInOut:
      return -0.5f * (std::cos(kPi * t) - 1);
    case EaseKind::ExponentialIn:
      return std::pow(2.0f, 10 * (t - 1)) - 0.001f;
    case EaseKind::ExponentialOut:
      return 1 - std::pow(2.0f, -10 * t);
    case EaseKind::ExponentialInOut: {
      float u = t * 2;
      return u < 1 ? 0.5f * std::pow(2.0f, 10 * (u - 1)) : 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
    }
    case EaseKind::BackIn: {
      const float s = 1.70158f;
      // The result first goes below 0, to about -0.088 at t = 0.5, so the action pulls back before
      // it moves on. BackOut mirrors this and passes 1 before it settles.
      return t * t * ((s + 1) * t - s);
    }
    case EaseKind::BackOut: {
      const float s = 1.70158f;
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case EaseKind::BackInOut: {
      const float s = 1.70158f * 1.525f;
      float u = t * 2;
      if (u < 1) return (u * u * ((s + 1) * u - s)) / 2;
      u -= 2;
      return (u * u * ((s + 1) * u + s)) / 2 + 1;
    }
    case EaseKind::BounceOut:
      return bounceOut(t);
    case EaseKind::BounceIn:
      // Playing the curve backwards and upside down turns an out ease into an in ease; BounceInOut
      // joins the two at half size.
      return 1 - bounceOut(1 - t);
    case EaseKind::BounceInOut:
      return t < 0.5f ? (1 - bounceOut(1 - t * 2)) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f;
    case EaseKind::ElasticIn: {
      // Any p that isn't positive selects the default period. s is a quarter of the period and
      // shifts the sine so that the curve meets 1 at t = 1.
      float period = p > 0 ? p : 0.3f, s = period / 4, u = t - 1;
      return -std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period);
    }
    case EaseKind::ElasticOut: {
      float period = p > 0 ? p : 0.3f, s = period / 4;
      return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
    }
    case EaseKind::ElasticInOut: {
      float period = p > 0 ? p : 0.3f * 1.5f, s = period / 4, u = t * 2 - 1;
      if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period);
      return std::pow(2.0f, -10 * u) * std::sin((u - s) * kPi * 2 / period) * 0.5f + 1;
    }
  }
  return t;
}

ActionEase* ActionEase::create(EaseKind kind, ActionInterval* inner, float param) {
  auto* e = new ActionEase();
  if (!e->initEase(kind, inner, param)) {
    // The object hasn't been autoreleased yet, so it is deleted directly.
    delete e;
    return nullptr;
  }
  e->autorelease();
  return e;
}

bool ActionEase::initEase(EaseKind kind, ActionInterval* inner, float param) {
  if (!inner) return false;
  // The ease takes over the inner duration, because the inner action gets its time from this one
  // through update and is never stepped here.
  initWithDuration(inner->getDuration());
  m_inner = inner;
  inner->retain();
  m_kind = kind;
  m_param = param;
  return true;
}

ActionEase::~ActionEase() {
  if (m_inner) m_inner->release();
}

void ActionEase::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  m_inner->startWithTarget(t);
}

void ActionEase::stop() {
  m_inner->stop();
  ActionInterval::stop();
}

// Back and elastic eases can pass on values below 0 or above 1, and these are not clamped; a
// wrapped MoveBy then goes past its end point and returns.
void ActionEase::update(float t) { m_inner->update(easeTime(m_kind, t, m_param)); }

FiniteTimeAction* ActionEase::reverse() const {
  // No reverse results if the inner action has none or if its reverse isn't an interval action.
  auto* r = dynamic_cast<ActionInterval*>(m_inner->reverse());
  if (!r) return nullptr;
  // Indexed by the numeric value of the kind, so the entries must stay in the order of EaseKind.
  // In and out kinds swap, and the in-out kinds map to themselves.
  static const EaseKind kMirror[] = {
      EaseKind::Out, EaseKind::In, EaseKind::InOut, EaseKind::SineOut, EaseKind::SineIn, EaseKind::SineInOut,
      EaseKind::ExponentialOut, EaseKind::ExponentialIn, EaseKind::ExponentialInOut, EaseKind::BackOut,
      EaseKind::BackIn, EaseKind::BackInOut, EaseKind::BounceOut, EaseKind::BounceIn, EaseKind::BounceInOut,
      EaseKind::ElasticOut, EaseKind::ElasticIn, EaseKind::ElasticInOut};
  return create(kMirror[static_cast<int>(m_kind)], r, m_param);
}

}  // namespace zge
