/*
 * Plays a scene change as a scene of its own, owning a reference to both the incoming and the
 * outgoing scene. After start has entered the incoming scene off screen or in place, update moves
 * the scenes by the elapsed share of the duration and finally queues the incoming one with
 * replaceScene. finishOut and abandon are the two ways of taking leave of the scenes.
 */
#include "platform/engine/Transition.h"

#include <algorithm>

#include "platform/engine/Director.h"

namespace zge {

TransitionScene* TransitionScene::create(float duration, Scene* scene, Kind kind) {
  if (!scene) return nullptr;
  auto* t = new TransitionScene();
  t->m_in = scene;
  scene->retain();
  t->m_duration = std::max(0.0f, duration);
  t->m_kind = kind;
  t->autorelease();
  return t;
}

TransitionScene::~TransitionScene() {
  if (m_out) m_out->release();
  if (m_in) m_in->release();
}

void TransitionScene::start(Scene* out) {
  m_out = out;
  Size win = Director::getInstance()->getWinSize();
  Vec2 from;
  switch (m_kind) {
    case Kind::SlideInL:
    case Kind::MoveInL:
      from = Vec2(-win.width, 0);
      break;
    case Kind::SlideInR:
    case Kind::MoveInR:
      from = Vec2(win.width, 0);
      break;
    case Kind::SlideInT:
      from = Vec2(0, win.height);
      break;
    case Kind::SlideInB:
      from = Vec2(0, -win.height);
      break;
    default:
      break;
  }
  m_in->setPosition(from);
  Scene::onEnter();
  if (m_out) m_out->onExitTransitionDidStart();
  m_in->onEnter();
  scheduleUpdate();
}

void TransitionScene::update(float dt) {
  if (m_finished) return;
  m_elapsed += dt;
  // A zero duration finishes on the first update without a division. With a width of 800, a
  // duration of 2 and 0.5 elapsed, t is 0.25 and k 0.75: SlideInL puts the incoming scene at -600
  // and the outgoing one at 200, edge to edge.
  float t = m_duration > 0 ? std::min(1.0f, m_elapsed / m_duration) : 1.0f;
  Size win = Director::getInstance()->getWinSize();
  float k = 1 - t;
  switch (m_kind) {
    case Kind::SlideInL:
      m_in->setPosition(-win.width * k, 0);
      if (m_out) m_out->setPosition(win.width * t, 0);
      break;
    case Kind::SlideInR:
      m_in->setPosition(win.width * k, 0);
      if (m_out) m_out->setPosition(-win.width * t, 0);
      break;
    case Kind::SlideInT:
      m_in->setPosition(0, win.height * k);
      if (m_out) m_out->setPosition(0, -win.height * t);
      break;
    case Kind::SlideInB:
      m_in->setPosition(0, -win.height * k);
      if (m_out) m_out->setPosition(0, win.height * t);
      break;
    case Kind::MoveInL:
      m_in->setPosition(-win.width * k, 0);
      break;
    case Kind::MoveInR:
      m_in->setPosition(win.width * k, 0);
      break;
    default:
      break;
  }
  if (t >= 1) {
    // Set first, so a further update before the change takes effect does not queue the scene
    // again.
    m_finished = true;
    unscheduleUpdate();
    m_in->setPosition(0, 0);
    Director::getInstance()->replaceScene(m_in);
  }
}

void TransitionScene::finishOut() {
  if (m_out) {
    m_out->setPosition(0, 0);
    m_out->onExit();
    m_out->cleanup();
    m_out->release();
    // Cleared so that neither a second call nor the destructor releases it again.
    m_out = nullptr;
  }
}

void TransitionScene::abandon() {
  finishOut();
  // Also when it had ended: the scene it queued was replaced before it took over.
  m_finished = true;
  // The incoming scene was entered in start, so it must also exit, unless it is not running.
  if (m_in && m_in->isRunning()) {
    m_in->onExit();
    m_in->cleanup();
  }
}

}  // namespace zge
