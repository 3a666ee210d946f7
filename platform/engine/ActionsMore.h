// Interval and instant actions over node properties, frame animation and eases.
//
// "By" actions add to the value the node had when the action started; "To" actions go from
// that value to theirs. RotateTo takes the shorter way round. Eases map the time fraction and
// hand it to the wrapped action.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Geometry.h"

namespace zge {

// The header uses SpriteFrame only through pointers, so a declaration is enough; code that looks
// inside a frame has to include its definition.
class SpriteFrame;
class Texture2D;

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float d, const Vec2& delta);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  FiniteTimeAction* reverse() const override;

 protected:
  // MoveTo inherits these and overrides startWithTarget but not update, so its motion is MoveBy's
  // step working from the same two values.
  Vec2 m_delta, m_start;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float d, const Vec2& pos);
  void startWithTarget(Node* t) override;
  // The target alone does not say where the node came from, so there is no way back to build.
  // Callers must check for null before they run or chain the result.
  FiniteTimeAction* reverse() const override { return nullptr; }

 private:
  // Kept apart from m_delta, because the distance to a fixed point is known only once the node's
  // position is read at the start.
  Vec2 m_end;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float d, float s) { return create(d, s, s); }
  static ScaleTo* create(float d, float sx, float sy);
  void startWithTarget(Node* t) override;
  void update(float t) override;

 protected:
  // Scales begin at 1 and changes at 0, so the initial values describe a node left as it is.
  float m_endX = 1, m_endY = 1, m_startX = 1, m_startY = 1, m_dX = 0, m_dY = 0;
};

class ScaleBy : public ScaleTo {
 public:
  // Needed although ScaleTo has the same overload: a create declared in this class hides all those
  // of the base, so ScaleBy::create(d, s) would not compile without it.
  static ScaleBy* create(float d, float s) { return create(d, s, s); }
  static ScaleBy* create(float d, float sx, float sy);
  void startWithTarget(Node* t) override;
  FiniteTimeAction* reverse() const override;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float d, float angle) { return create(d, angle, angle); }
  static RotateTo* create(float d, float angleX, float angleY);
  void startWithTarget(Node* t) override;
  void update(float t) override;

 private:
  // The change is stored separately because it need not be end minus start. In degrees, the
  // shorter way from 350 to 10 is a turn of 20, not of -340.
  float m_endX = 0, m_endY = 0, m_startX = 0, m_startY = 0, m_dX = 0, m_dY = 0;
};

// Also about the Y axis (rotation Y) alone or both.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float d, float angle) { return create(d, angle, angle); }
  static RotateBy* create(float d, float angleX, float angleY);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  FiniteTimeAction* reverse() const override;

 private:
  float m_dX = 0, m_dY = 0, m_startX = 0, m_startY = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float d, uint8_t opacity);
  void startWithTarget(Node* t) override;
  void update(float t) override;

 protected:
  // Subtracting two uint8_t values happens in int, so fading from 255 to 0 gives -255. Storing
  // that difference in a uint8_t would wrap it to 1.
  uint8_t m_to = 255, m_from = 255;
};

// Overrides neither startWithTarget nor update, so it runs exactly as a FadeTo; only creation and
// reversal are its own.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float d);
  FiniteTimeAction* reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float d);
  FiniteTimeAction* reverse() const override;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
  void startWithTarget(Node* t) override;
  void update(float t) override;

 private:
  // Only m_to has a counterpart in create's arguments; m_from depends on the node and belongs to
  // startWithTarget.
  Color3B m_to, m_from;
};

class TintBy : public ActionInterval {
 public:
  // The changes are signed and 16 bits wide because a channel can move by anything from -255 to
  // 255, which a uint8_t cannot hold.
  static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  FiniteTimeAction* reverse() const override;

 private:
  int16_t m_dr = 0, m_dg = 0, m_db = 0;
  // Wider than a colour byte, like the changes: 200 plus a change of 100 is 300, which has to be
  // brought back into 0..255 before it can be a channel value.
  int16_t m_fromR = 0, m_fromG = 0, m_fromB = 0;
};

// Holds three of the four points of a cubic curve. The fourth, the start, is the node's position
// when the action begins.
struct BezierConfig {
  Vec2 endPosition, controlPoint_1, controlPoint_2;
};

// Cubic Bézier from the start position; the points of "By" are relative to it.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float d, const BezierConfig& c);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  FiniteTimeAction* reverse() const override;

 protected:
  BezierConfig m_config;
  Vec2 m_start;
};

class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float d, const BezierConfig& c);
  void startWithTarget(Node* t) override;
  FiniteTimeAction* reverse() const override { return nullptr; }

 private:
  // The inherited update reads m_config as offsets from the start, so the points given to create
  // are kept here unshifted. With a start of (30, 20), an end of (100, 50) corresponds to the
  // offset (70, 30). Overwriting the only copy would spoil a second run from another position.
  BezierConfig m_toConfig;
};

class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float d, const Vec2& delta, float height, unsigned jumps);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  FiniteTimeAction* reverse() const override;

 protected:
  Vec2 m_delta, m_start;
  float m_height = 0;
  unsigned m_jumps = 1;
};

class Blink : public ActionInterval {
 public:
  static Blink* create(float d, unsigned times);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  // A blink cut short in a hidden phase would leave the node invisible, hence a stop of its own
  // next to the saved m_wasVisible.
  void stop() override;

 private:
  unsigned m_times = 1;
  bool m_wasVisible = true;
};

// Turns the node's orbit camera: radius, zenith (the card-flip angle) and azimuth, in degrees.
class OrbitCamera : public ActionInterval {
 public:
  // After the duration, the arguments come in pairs of a value and its change: 1, 0, 0, 90, 0, 0
  // keeps the radius at 1 and turns angleZ from 0 to 90.
  static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                             float angleX, float deltaAngleX);
  void startWithTarget(Node* t) override;
  void update(float t) override;

 private:
  float m_r = 1, m_dr = 0, m_z = 0, m_dz = 0, m_x = 0, m_dx = 0;
};

class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float d, float percent);
  void startWithTarget(Node* t) override;
  void update(float t) override;

 private:
  // create takes only the goal; the starting percentage depends on the target and has to be set
  // when the action starts.
  float m_to = 100, m_from = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float d, float from, float to);
  void update(float t) override;
  // Both ends are given at creation, so swapping them is enough: 20 to 80 over 2 seconds becomes
  // 80 to 20 over 2 seconds. The result is a separate action and this one is unchanged.
  FiniteTimeAction* reverse() const override { return create(m_duration, m_to, m_from); }

 private:
  float m_from = 0, m_to = 100;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& pos);
  // Place, FlipX and FlipY override update alone, so their whole effect happens there and
  // startWithTarget stays that of the base.
  void update(float t) override;

 private:
  Vec2 m_pos;
};

class FlipX : public ActionInstant {
 public:
  static FlipX* create(bool flip);
  void update(float t) override;

 private:
  bool m_flip = false;
};

class FlipY : public ActionInstant {
 public:
  static FlipY* create(bool flip);
  void update(float t) override;

 private:
  bool m_flip = false;
};

// ---- frame animation ----

class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                           unsigned loops = 1);
  // The vector holds plain pointers, so destroying it releases no frame; any reference taken when
  // a frame is added must be given back here.
  ~Animation() override;
  void addSpriteFrame(SpriteFrame* frame);
  // A frame of the frame cache; false when it has none of that name.
  bool addSpriteFrameWithName(const std::string& name);
  bool addSpriteFrameWithFileName(const std::string& file);
  void setDelayPerUnit(float d) { m_delay = d; }
  float getDelayPerUnit() const { return m_delay; }
  void setLoops(unsigned l) { m_loops = l; }
  unsigned getLoops() const { return m_loops; }
  void setRestoreOriginalFrame(bool r) { m_restore = r; }
  bool getRestoreOriginalFrame() const { return m_restore; }
  // A reference to the live list: adding a frame can reallocate it and invalidate iterators a
  // caller still holds.
  const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
  // Covers one pass and leaves out the loops: 8 frames at 0.1 give 0.8 seconds even with 3 loops.
  // Without frames it is 0.
  float getDuration() const { return m_delay * static_cast<float>(m_frames.size()); }

 private:
  std::vector<SpriteFrame*> m_frames;
  float m_delay = 0;
  unsigned m_loops = 1;
  bool m_restore = false;
};

// Shows frame floor(t x frames x loops) mod frames; the last frame when done.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  ~Animate() override;
  void startWithTarget(Node* t) override;
  // With 4 frames and 2 loops, t = 0.6 gives floor(4.8) = 4, and 4 mod 4 shows frame 0 of the
  // second pass. At t = 1 the formula would give 8 mod 4 = 0, the first frame, so the end is a
  // case of its own.
  void update(float t) override;
  void stop() override;
  Animation* getAnimation() const { return m_animation; }
  int getCurrentFrameIndex() const { return m_current; }

 private:
  Animation* m_animation = nullptr;
  SpriteFrame* m_original = nullptr;
  // -1 matches no frame index, so even frame 0 counts as a change at first. getCurrentFrameIndex
  // can return it, so check before indexing the frames with it.
  int m_current = -1;
};

// ---- eases ----

enum class EaseKind {
  // ZGE_EASE refers to these by name, so their order is free there, but renaming one means
  // changing its row in the table below.
  In, Out, InOut, SineIn, SineOut, SineInOut, ExponentialIn, ExponentialOut, ExponentialInOut,
  BackIn, BackOut, BackInOut, BounceIn, BounceOut, BounceInOut, ElasticIn, ElasticOut, ElasticInOut
};

// The eased time for t in 0..1 (rate for In/Out/InOut, period for the elastic kinds).
float easeTime(EaseKind kind, float t, float param);

class ActionEase : public ActionInterval {
 public:
  // The fallback of 0 is the same for each kind, whereas the named classes below pass 2 as the
  // rate and 0.3 as the elastic period. In created here without a param therefore differs from
  // EaseIn.
  static ActionEase* create(EaseKind kind, ActionInterval* inner, float param = 0);
  ~ActionEase() override;
  void startWithTarget(Node* t) override;
  // Start and stop are overridden along with update because the inner action may rely on them:
  // Animate and Blink both have a stop of their own.
  void stop() override;
  void update(float t) override;
  FiniteTimeAction* reverse() const override;
  ActionInterval* getInnerAction() const { return m_inner; }
  EaseKind getKind() const { return m_kind; }

 protected:
  bool initEase(EaseKind kind, ActionInterval* inner, float param);
  // Null until initEase sets it. A failed initEase is followed by delete in the classes below, so
  // the destructor must cope with null.
  ActionInterval* m_inner = nullptr;
  EaseKind m_kind = EaseKind::In;
  float m_param = 0;
};

// Defines a class whose create returns its own type. A failed initEase deletes the object and
// yields null; otherwise the pool holds the reference, so a caller who keeps the action past the
// next drain must retain it. This create also hides ActionEase's, so the kind cannot be passed to
// a named class.
#define ZGE_EASE(Name, Kind, Def)                                                           \
  class Name : public ActionEase {                                                          \
   public:                                                                                  \
    static Name* create(ActionInterval* inner, float param = Def) {                         \
      auto* e = new Name();                                                                 \
      if (!e->initEase(EaseKind::Kind, inner, param)) {                                     \
        delete e;                                                                           \
        return nullptr;                                                                     \
      }                                                                                     \
      e->autorelease();                                                                     \
      return e;                                                                             \
    }                                                                                       \
  };
// The last column is the default param: 2 for the rate kinds, 0.3 for the elastic ones and 0 for
// the rest.
ZGE_EASE(EaseIn, In, 2)
ZGE_EASE(EaseOut, Out, 2)
ZGE_EASE(EaseInOut, InOut, 2)
ZGE_EASE(EaseSineIn, SineIn, 0)
ZGE_EASE(EaseSineOut, SineOut, 0)
ZGE_EASE(EaseSineInOut, SineInOut, 0)
ZGE_EASE(EaseExponentialIn, ExponentialIn, 0)
ZGE_EASE(EaseExponentialOut, ExponentialOut, 0)
ZGE_EASE(EaseExponentialInOut, ExponentialInOut, 0)
ZGE_EASE(EaseBackIn, BackIn, 0)
ZGE_EASE(EaseBackOut, BackOut, 0)
ZGE_EASE(EaseBackInOut, BackInOut, 0)
ZGE_EASE(EaseBounceIn, BounceIn, 0)
ZGE_EASE(EaseBounceOut, BounceOut, 0)
ZGE_EASE(EaseBounceInOut, BounceInOut, 0)
ZGE_EASE(EaseElasticIn, ElasticIn, 0.3f)
ZGE_EASE(EaseElasticOut, ElasticOut, 0.3f)
ZGE_EASE(EaseElasticInOut, ElasticInOut, 0.3f)
#undef ZGE_EASE

}  // namespace zge
