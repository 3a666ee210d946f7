// The director: GL view and design resolution, the running scene, and the frame loop.
//
// One frame, in this order: queued Java calls, then finished HTTP replies; the action manager;
// the scheduler; a scene replaced during the frame takes over; drawing; the autorelease pool is
// drained. While the animation is stopped (app in the background) only the queues are delivered.
// While paused, actions and the scheduler stand still and the rest of the frame runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/CallQueue.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Touch.h"

namespace zge {

class Scene;
class Scheduler;
class ActionManager;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll };

class GLView {
 public:
  void setFrameSize(float w, float h) { m_frame = Size(w, h); }
  const Size& getFrameSize() const { return m_frame; }
  void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return m_design; }
  ResolutionPolicy getResolutionPolicy() const { return m_policy; }
  float getScaleX() const { return m_scaleX; }
  float getScaleY() const { return m_scaleY; }
  Size getVisibleSize() const { return m_design; }
  Vec2 getVisibleOrigin() const { return {}; }
  // Frame (screen) point to design point, y up.
  Vec2 frameToDesign(float x, float yDown) const;

 private:
  Size m_frame{1136, 640};
  Size m_design{1136, 640};
  ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
  float m_scaleX = 1, m_scaleY = 1;
};

class Director {
 public:
  static Director* getInstance();

  GLView* getOpenGLView() const { return m_view.get(); }
  void setOpenGLView(std::unique_ptr<GLView> view);
  Size getWinSize() const;
  Size getVisibleSize() const { return getWinSize(); }
  Vec2 getVisibleOrigin() const { return {}; }

  void setAnimationInterval(double seconds) { m_interval = seconds; }
  double getAnimationInterval() const { return m_interval; }

  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return m_running; }
  // The scene that takes over at the end of this frame, or null.
  Scene* getNextScene() const { return m_next; }

  void startAnimation() { m_animating = true; }
  void stopAnimation() { m_animating = false; }
  bool isAnimating() const { return m_animating; }
  void pause() { m_paused = true; }
  void resume() { m_paused = false; }
  bool isPaused() const { return m_paused; }
  void end() { m_endRequested = true; }
  bool isEndRequested() const { return m_endRequested; }

  Scheduler* getScheduler() const { return m_scheduler.get(); }
  ActionManager* getActionManager() const { return m_actionManager.get(); }

  TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher.get(); }
  KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher.get(); }
  // Input from outside the engine (the Java part's natives, the desktop window), safe from any
  // thread: queued with the Java calls and delivered at the start of the next frame. Frame
  // (screen) coordinates, y down.
  void queueTouch(TouchPhase phase, int id, float x, float yDown);
  void queueKey(KeypadMSG msg);
  // Engine thread only: delivers now (the queue and the test helpers end here). One touch at a
  // time: a began while another touch is down is ignored.
  void handleTouch(TouchPhase phase, int id, const Vec2& designPoint);
  void handleKey(KeypadMSG msg) { m_keypadDispatcher->dispatchKeypadMSG(msg); }

  CallQueue& javaQueue() { return m_javaQueue; }
  CallQueue& httpQueue() { return m_httpQueue; }

  // One frame of dt seconds.
  void mainLoop(double dt);
  // One frame of the animation interval.
  void stepFrame() { mainLoop(m_interval); }
  uint64_t getTotalFrames() const { return m_frames; }

  // Step 5 of the frame; headless draws nothing unless a hook is set.
  void setDrawHook(std::function<void(Scene*)> hook) { m_drawHook = std::move(hook); }

  // GL state helpers the renderer's re-init calls; headless they only count.
  void setGLDefaultValues() { ++m_glDefaults; }
  int glDefaultsCount() const { return m_glDefaults; }

 private:
  Director();
  void setNextScene();

  std::unique_ptr<GLView> m_view;
  double m_interval = 1.0 / 60;
  Scene* m_running = nullptr;
  Scene* m_next = nullptr;
  bool m_animating = true;
  bool m_paused = false;
  bool m_endRequested = false;
  uint64_t m_frames = 0;
  int m_glDefaults = 0;
  std::unique_ptr<Scheduler> m_scheduler;
  std::unique_ptr<ActionManager> m_actionManager;
  std::unique_ptr<TouchDispatcher> m_touchDispatcher;
  std::unique_ptr<KeypadDispatcher> m_keypadDispatcher;
  Touch* m_touch = nullptr;  // the touch that is down, retained
  CallQueue m_javaQueue;
  CallQueue m_httpQueue;
  std::function<void(Scene*)> m_drawHook;
};

// The engine's application base. run() reports that launching finished.
class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  int run();

 private:
  static Application* s_instance;
};

// Re-init of GL resources after a lost context; headless these count calls.
struct GLResources {
  static void reinitDrawPrimitives();
  static void invalidateStateCache();
  static void reloadDefaultShaders();
  static void reloadAllTextures();
  static int reloadCount();
};

}  // namespace zge
