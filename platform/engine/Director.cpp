/*
 * Drives the frame loop and owns the hand-over between scenes. Touches and keys from other threads
 * wait in a queue until mainLoop drains it, and a scene given to replaceScene waits in m_next
 * until actions and the scheduler have run. setNextScene then moves that reference to the running
 * scene, directly or through a transition. Scene and touch pointers are counted by hand, so each
 * retain here needs its release.
 */
#include "platform/engine/Director.h"

#include <algorithm>

#include "platform/engine/Action.h"
#include "platform/engine/Node.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Transition.h"

namespace zge {

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
  m_design = Size(w, h);
  m_policy = policy;
  // Reads the frame size as it is now, and setFrameSize does not recompute the scales, so set the
  // frame first. A 2272 x 960 frame with a 1136 x 640 design gives 2 and 1.5; ShowAll then uses
  // 1.5 for both, NoBorder 2.
  m_scaleX = w > 0 ? m_frame.width / w : 1;
  m_scaleY = h > 0 ? m_frame.height / h : 1;
  if (policy == ResolutionPolicy::ShowAll) m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
  if (policy == ResolutionPolicy::NoBorder) m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
}

Vec2 GLView::frameToDesign(float x, float yDown) const {
  // Flips y before scaling: in a frame 640 high at scale 1, a touch 100 below the top lands at y =
  // 540.
  return Vec2(x / m_scaleX, (m_frame.height - yDown) / m_scaleY);
}

Director* Director::getInstance() {
  static Director* d = new Director();
  return d;
}

Director::Director()
    : m_scheduler(new Scheduler()),
      m_actionManager(new ActionManager()),
      m_touchDispatcher(new TouchDispatcher()),
      m_keypadDispatcher(new KeypadDispatcher()) {}

void Director::queueTouch(TouchPhase phase, int id, float x, float yDown) {
  // The conversion sits inside the queued call so that the view is read on the engine thread.
  m_javaQueue.post([this, phase, id, x, yDown] {
    Vec2 p = m_view ? m_view->frameToDesign(x, yDown) : Vec2(x, getWinSize().height - yDown);
    handleTouch(phase, id, p);
  });
}

void Director::queueKey(KeypadMSG msg) {
  m_javaQueue.post([this, msg] { handleKey(msg); });
}

void Director::handleTouch(TouchPhase phase, int id, const Vec2& p) {
  if (phase == TouchPhase::Began) {
    if (m_touch) return;
    m_touch = new Touch();
    m_touch->setTouchInfo(id, p);
    m_touchDispatcher->touchBegan(m_touch);
    return;
  }
  if (!m_touch || m_touch->getID() != id) return;
  m_touch->setTouchInfo(id, p);
  if (phase == TouchPhase::Moved) {
    m_touchDispatcher->touchMoved(m_touch);
    return;
  }
  Touch* t = m_touch;
  // Cleared before dispatch, so a handler that starts a new touch is not refused. The local
  // pointer keeps the reference until the release below.
  m_touch = nullptr;
  if (phase == TouchPhase::Ended)
    m_touchDispatcher->touchEnded(t);
  else
    m_touchDispatcher->touchCancelled(t);
  t->release();
}

void Director::setOpenGLView(std::unique_ptr<GLView> view) { m_view = std::move(view); }

Size Director::getWinSize() const { return m_view ? m_view->getDesignResolutionSize() : Size(1136, 640); }

// The first scene, like every later one, takes over at the end of the frame.
void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
  if (!scene || scene == m_next) return;
  scene->retain();
  // A second replacement in the same frame wins, and the scene that was waiting gives up its
  // reference without being entered.
  if (m_next) m_next->release();
  m_next = scene;
}

void Director::setNextScene() {
  Scene* next = m_next;
  m_next = nullptr;
  Scene* old = m_running;
  auto* oldTransition = dynamic_cast<TransitionScene*>(old);
  // A transition ends when its own incoming scene is requested as the next one. That scene must
  // not get onEnter again, only the notice that the transition finished.
  if (oldTransition && next == oldTransition->getInScene()) {
    // The transition is over: the outgoing scene leaves, the incoming one already entered.
    oldTransition->finishOut();
    m_running = next;
    oldTransition->onExit();
    oldTransition->cleanup();
    oldTransition->release();
    next->onEnterTransitionDidFinish();
    return;
  }
  if (oldTransition) oldTransition->abandon();  // replaced before it ended
  if (auto* t = dynamic_cast<TransitionScene*>(next)) {
    // The outgoing scene keeps running under the transition, which takes the reference.
    m_running = next;
    // When a transition was itself interrupted, the new one gets no outgoing scene, and the old
    // transition is torn down here instead.
    t->start(oldTransition ? nullptr : old);
    if (oldTransition) {
      oldTransition->onExit();
      oldTransition->cleanup();
      oldTransition->release();
    }
    return;
  }
  if (old) {
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
  m_running = next;  // keeps the reference taken by replaceScene
  if (old) old->release();
  // m_running is already set, so code in onEnter that asks for the running scene gets this one.
  m_running->onEnter();
  m_running->onEnterTransitionDidFinish();
}

void Director::mainLoop(double dt) {
  // Both queues are drained before the animation check, so calls and replies still arrive while
  // frames are stopped.
  m_javaQueue.drain();
  m_httpQueue.drain();
  if (m_animating && !m_endRequested) {
    ++m_frames;
    float fdt = static_cast<float>(dt);
    if (!m_paused) {
      m_actionManager->update(fdt);
      m_scheduler->update(fdt);
    }
    // Comes after the updates, so the old scene is not torn down while its actions or timers are
    // being run.
    if (m_next) setNextScene();
    if (m_running) {
      m_running->visit();
      if (m_drawHook) m_drawHook(m_running);
    }
  }
  // Outside the check above, so objects autoreleased by queued calls are freed even while the
  // animation is stopped.
  AutoreleasePool::instance().drain();
}

Application* Application::s_instance = nullptr;
// The first application object is the application.
Application::Application() {
  if (!s_instance) s_instance = this;
}
Application::~Application() {
  // Destroying a later application object leaves the registered one in place.
  if (s_instance == this) s_instance = nullptr;
}
Application* Application::getInstance() { return s_instance; }
int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

namespace {
int g_glReloads = 0;
}
void GLResources::reinitDrawPrimitives() {}
void GLResources::invalidateStateCache() {}
void GLResources::reloadDefaultShaders() {}
void GLResources::reloadAllTextures() { ++g_glReloads; }
int GLResources::reloadCount() { return g_glReloads; }

}  // namespace zge
