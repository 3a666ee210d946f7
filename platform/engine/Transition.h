// Scene transitions. A transition given to replaceScene takes over at the end of the frame like
// any scene: the incoming scene gets onEnter at once, the outgoing one onExitTransitionDidStart;
// when the transition's time is up the outgoing scene gets onExit and cleanup and is released,
// and the incoming one becomes the running scene and gets onEnterTransitionDidFinish (at the end
// of that frame, as every scene change). Between, both scenes keep running their actions and
// timers; the slide and move kinds move the scenes, fades change nothing headless.
#pragma once
#include "platform/engine/Node.h"

namespace zge {

class TransitionScene : public Scene {
 public:
  enum class Kind { Plain, SlideInL, SlideInR, SlideInT, SlideInB, MoveInL, MoveInR, Fade, CrossFade };
  static TransitionScene* create(float duration, Scene* scene, Kind kind = Kind::Plain);
  ~TransitionScene() override;
  const char* kind() const override { return "TransitionScene"; }
  Scene* getInScene() const { return m_in; }
  Scene* getOutScene() const { return m_out; }
  float getDuration() const { return m_duration; }
  Kind getKind() const { return m_kind; }
  void update(float dt) override;

 private:
  friend class Director;
  // Called by the director when the transition takes over; takes the director's reference.
  void start(Scene* out);
  void finishOut();
  // Replaced before its end: both scenes leave.
  void abandon();
  Scene* m_in = nullptr;
  Scene* m_out = nullptr;
  float m_duration = 0, m_elapsed = 0;
  Kind m_kind = Kind::Plain;
  bool m_finished = false;
};

#define ZGE_TRANSITION(Name, K)                                            \
  struct Name {                                                            \
    static TransitionScene* create(float duration, Scene* scene) {         \
      return TransitionScene::create(duration, scene, TransitionScene::Kind::K); \
    }                                                                      \
  };
ZGE_TRANSITION(TransitionSlideInL, SlideInL)
ZGE_TRANSITION(TransitionSlideInR, SlideInR)
ZGE_TRANSITION(TransitionSlideInT, SlideInT)
ZGE_TRANSITION(TransitionSlideInB, SlideInB)
ZGE_TRANSITION(TransitionMoveInL, MoveInL)
ZGE_TRANSITION(TransitionMoveInR, MoveInR)
ZGE_TRANSITION(TransitionFade, Fade)
ZGE_TRANSITION(TransitionCrossFade, CrossFade)
#undef ZGE_TRANSITION

}  // namespace zge
