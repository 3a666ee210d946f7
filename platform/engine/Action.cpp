/*
 * Runs actions on nodes: the manager keeps a list of actions per target and steps them on each
 * update, and an interval action turns elapsed time into a fraction that its update applies.
 * Sequence, Spawn and Repeat drive their children through update with a fraction worked out for
 * each child, so a child's own clock stays still; RepeatForever steps its child instead. A child
 * must be started before it is updated. Callbacks may remove actions or nodes in mid-step, so
 * Sequence, Repeat and the manager look at their state again after calling out, and the manager
 * puts off its releases until the update has ended.
 */
#include "platform/engine/Action.h"

#include <algorithm>

#include "platform/engine/Node.h"

namespace zge {

// No reference is taken here; the manager's retain on the node keeps the pointer valid. stop
// clears m_target but leaves m_originalTarget, so a null m_target marks an action that was
// stopped.
void Action::startWithTarget(Node* target) { m_target = m_originalTarget = target; }
void Action::stop() { m_target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  m_duration = duration;
  m_elapsed = 0;
  m_firstTick = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_elapsed = 0;
  m_firstTick = true;
}

// With a duration of 1 and a dt of 0.25 the steps pass on 0, 0.25, 0.5, 0.75 and 1. m_elapsed
// itself is not clamped, so RepeatForever can read how far a run went past its end.
void ActionInterval::step(float dt) {
  if (m_firstTick) {
    m_firstTick = false;
    m_elapsed = 0;
  } else {
    m_elapsed += dt;
  }
  float t = m_duration <= 0 ? 1.0f : std::min(1.0f, std::max(0.0f, m_elapsed / m_duration));
  // A clock held at 0 satisfies isDone at once and leaves no overshoot for RepeatForever to carry
  // over.
  if (m_duration <= 0) m_elapsed = 0;
  update(t);
}

void ActionInstant::step(float dt) {
  (void)dt;
  update(1);
}

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->initWithDuration(duration);
  a->autorelease();
  return a;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new CallFunc();
  a->m_fn = std::move(fn);
  a->autorelease();
  return a;
}

// The target may be null, and update then finds nothing to call. The reference taken here is given
// back in the destructor.
CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
  auto* a = new CallFunc();
  a->m_selectorTarget = target;
  a->m_selector = selector;
  if (target) target->retain();
  a->autorelease();
  return a;
}

CallFunc::~CallFunc() {
  if (m_selectorTarget) m_selectorTarget->release();
}

void CallFunc::startWithTarget(Node* target) {
  ActionInstant::startWithTarget(target);
  m_done = false;
}

void CallFunc::update(float t) {
  (void)t;
  // The flag is set before the call, so an update that arrives during or after it does nothing
  // until the next start.
  if (m_done) return;
  m_done = true;
  if (m_selectorTarget && m_selector) {
    RefPtr<Ref> keep(m_selectorTarget);
    (m_selectorTarget->*m_selector)();
  } else if (m_fn) {
    // Calling a copy keeps the callable alive even if the call drops the last reference to this
    // action.
    auto fn = m_fn;
    fn();
  }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* a = new CallFuncN();
  a->m_fn = std::move(fn);
  a->autorelease();
  return a;
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
  auto* a = new CallFuncN();
  a->m_selectorTarget = target;
  a->m_selector = selector;
  if (target) target->retain();
  a->autorelease();
  return a;
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncND selector, void* data) {
  auto* a = new CallFuncN();
  a->m_selectorTarget = target;
  a->m_selectorND = selector;
  a->m_data = data;
  if (target) target->retain();
  a->autorelease();
  return a;
}

CallFuncN::~CallFuncN() {
  if (m_selectorTarget) m_selectorTarget->release();
}

void CallFuncN::startWithTarget(Node* target) {
  ActionInstant::startWithTarget(target);
  m_done = false;
}

void CallFuncN::update(float t) {
  (void)t;
  if (m_done) return;
  m_done = true;
  // Read before the call, because a callback that stops this action sets m_target to null.
  Node* node = m_target;
  if (m_selectorTarget) {
    RefPtr<Ref> keep(m_selectorTarget);
    // No create overload sets both selectors, so at most one of these two calls is made.
    if (m_selector) (m_selectorTarget->*m_selector)(node);
    if (m_selectorND) (m_selectorTarget->*m_selectorND)(node, m_data);
  } else if (m_fn) {
    auto fn = m_fn;
    fn(node);
  }
}

// Null entries are skipped, and m_starts records when each child begins: durations 1, 0 and 2 give
// starts 0, 1 and 1 and a total of 3. A negative duration counts as 0, so the starts never go
// down.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Sequence();
  float total = 0;
  for (auto* a : actions) {
    if (!a) continue;
    a->retain();
    s->m_actions.push_back(a);
    s->m_starts.push_back(total);
    total += std::max(0.0f, a->getDuration());
  }
  s->initWithDuration(total);
  s->autorelease();
  return s;
}

// Reverses each child and the order they run in. One child without a reverse makes the whole
// result null.
FiniteTimeAction* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> rev;
  for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
    FiniteTimeAction* r = (*it)->reverse();
    if (!r) return nullptr;
    rev.push_back(r);
  }
  return create(rev);
}

Sequence::~Sequence() {
  for (auto* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_index = 0;
  m_started = false;
}

void Sequence::stop() {
  // Children before m_index were already stopped by update and later ones have not started, so
  // just the current one needs stopping.
  if (m_started && m_index < m_actions.size()) m_actions[m_index]->stop();
  m_started = false;
  ActionInterval::stop();
}

// One call can finish several children: each gets its final 1 and a stop before the next one
// starts. With durations 1 and 2 and t = 0.5, now is 1.5, so the first child completes and the
// second gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
  float now = t * m_duration;
  while (m_index < m_actions.size()) {
    FiniteTimeAction* child = m_actions[m_index];
    if (!m_started) {
      child->startWithTarget(m_target);
      m_started = true;
    }
    float start = m_starts[m_index];
    float d = std::max(0.0f, child->getDuration());
    // The test on t completes the remaining children at the end, even if rounding leaves now just
    // short of the last child's end.
    if (t >= 1.0f || now >= start + d) {
      child->update(1.0f);
      // The child may have stopped the whole sequence (for example by removing the node).
      if (!m_started) return;
      child->stop();
      ++m_index;
      m_started = false;
      continue;
    }
    child->update(d > 0 ? (now - start) / d : 1.0f);
    break;
  }
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Spawn();
  float total = 0;
  for (auto* a : actions) {
    if (!a) continue;
    a->retain();
    s->m_actions.push_back(a);
    // Children run side by side, so the longest one sets the duration.
    total = std::max(total, a->getDuration());
  }
  s->m_finished.assign(s->m_actions.size(), false);
  s->initWithDuration(total);
  s->autorelease();
  return s;
}

Spawn::~Spawn() {
  for (auto* a : m_actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (auto* a : m_actions) a->startWithTarget(target);
  m_finished.assign(m_actions.size(), false);
}

void Spawn::stop() {
  for (size_t i = 0; i < m_actions.size(); ++i)
    if (!m_finished[i]) m_actions[i]->stop();
  ActionInterval::stop();
}

void Spawn::update(float t) {
  float now = t * m_duration;
  for (size_t i = 0; i < m_actions.size(); ++i) {
    if (m_finished[i]) continue;
    float d = m_actions[i]->getDuration();
    // With durations 1 and 2 and t = 0.75, now is 1.5: the first child gets 1 and is finished, the
    // second gets 0.75. A finished child is stopped once and receives no more updates in this run.
    float local = (d <= 0 || t >= 1.0f) ? 1.0f : std::min(1.0f, now / d);
    m_actions[i]->update(local);
    if (local >= 1.0f) {
      m_finished[i] = true;
      m_actions[i]->stop();
    }
  }
}

// The action must not be null. Its duration is read once here, so a later change to it does not
// alter the total.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* r = new Repeat();
  r->m_inner = action;
  action->retain();
  r->m_times = times;
  r->initWithDuration(action->getDuration() * times);
  r->autorelease();
  return r;
}

Repeat::~Repeat() { m_inner->release(); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_done = 0;
  if (m_times > 0) m_inner->startWithTarget(target);
}

void Repeat::stop() {
  // After the last repetition update has already stopped the inner action, and m_done equals
  // m_times.
  if (m_done < m_times) m_inner->stop();
  ActionInterval::stop();
}

// total counts repetitions. With 3 times and t = 0.5 it is 1.5: the first repetition is finished
// with 1, the inner action is stopped and restarted, and it then gets 0.5. At the end m_times is
// used directly, so rounding can't leave a repetition open.
void Repeat::update(float t) {
  if (m_times == 0) return;
  float total = t >= 1.0f ? static_cast<float>(m_times) : t * m_times;
  while (m_done < m_times && total >= static_cast<float>(m_done + 1)) {
    m_inner->update(1.0f);
    // The repetition may have stopped this action (its node's actions stopped or the node removed).
    if (!m_target) return;
    m_inner->stop();
    ++m_done;
    if (m_done < m_times) m_inner->startWithTarget(m_target);
  }
  if (m_done < m_times) m_inner->update(total - static_cast<float>(m_done));
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
  auto* r = new RepeatForever();
  r->m_inner = action;
  action->retain();
  r->autorelease();
  return r;
}

RepeatForever::~RepeatForever() { m_inner->release(); }

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
  m_inner->stop();
  Action::stop();
}

void RepeatForever::step(float dt) {
  m_inner->step(dt);
  // The inner step may have stopped this action, which clears m_target; there is then nothing to
  // restart.
  if (m_inner->isDone() && m_target) {
    float overshoot = m_inner->getElapsed() - m_inner->getDuration();
    if (overshoot < 0) overshoot = 0;
    m_inner->startWithTarget(m_target);
    // A fresh start counts its first step as time 0 whatever the dt, so this empty step uses that
    // up. With a duration of 1 and 1.05 elapsed, the next step then puts the new run at 0.05.
    m_inner->step(0.0f);
    m_inner->step(overshoot);
  }
}

Show* Show::create() {
  auto* a = new Show();
  a->autorelease();
  return a;
}
void Show::update(float) {
  if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() {
  auto* a = new Hide();
  a->autorelease();
  return a;
}
void Hide::update(float) {
  if (m_target) m_target->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->m_cleanup = cleanup;
  a->autorelease();
  return a;
}
void RemoveSelf::update(float) {
  if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

// ---- ActionManager ----

ActionManager::~ActionManager() {
  removeAllActions();
  purge();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
  for (auto* e : m_elements)
    if (e->target == target) return e;
  return nullptr;
}

// The manager holds one reference per action and one per target entry. paused counts just when the
// target has no entry yet; an existing entry keeps its own state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* e = find(target);
  if (!e) {
    e = new Element();
    e->target = target;
    e->paused = paused;
    target->retain();
    m_elements.push_back(e);
  }
  action->retain();
  e->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  for (auto* e : m_elements) {
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it != e->actions.end()) {
      e->actions.erase(it);
      // The list's reference moves to m_removed, and purge releases it.
      m_removed.push_back(action);
      break;
    }
  }
  if (!m_inUpdate) purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  // The entry's list is emptied before any stop runs, so code called from stop sees no running
  // actions here.
  auto actions = std::move(e->actions);
  e->actions.clear();
  for (auto* a : actions) {
    a->stop();
    m_removed.push_back(a);
  }
  if (!m_inUpdate) purge();
}

// Removes the first match in the order of adding, and leaves others with the same tag running.
void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (auto it = e->actions.begin(); it != e->actions.end(); ++it) {
    if ((*it)->getTag() == tag) {
      Action* a = *it;
      e->actions.erase(it);
      a->stop();
      m_removed.push_back(a);
      break;
    }
  }
  if (!m_inUpdate) purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* e = find(target);
  if (!e) return nullptr;
  for (auto* a : e->actions)
    if (a->getTag() == tag) return a;
  return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
  Element* e = find(target);
  return e ? static_cast<unsigned>(e->actions.size()) : 0;
}

void ActionManager::pauseTarget(Node* target) {
  // A target without an entry is not remembered as paused; the paused argument of a later
  // addAction decides.
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

void ActionManager::removeAllActions() {
  for (size_t i = 0; i < m_elements.size(); ++i) removeAllActionsFromTarget(m_elements[i]->target);
}

// Drops entries without actions and releases what was removed. The lists are settled before the
// first release, because a release can run destructors that call back into the manager. Actions go
// before nodes, as they hold plain pointers to them.
void ActionManager::purge() {
  std::vector<Node*> released;
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    if ((*it)->actions.empty()) {
      released.push_back((*it)->target);
      delete *it;
      it = m_elements.erase(it);
    } else {
      ++it;
    }
  }
  auto removed = std::move(m_removed);
  m_removed.clear();
  for (auto* a : removed) a->release();
  for (auto* n : released) n->release();
}

void ActionManager::update(float dt) {
  m_inUpdate = true;
  // Steps may add entries to m_elements, so the loop walks a copy. The pointers in it stay valid
  // because purge, which gives up the references, waits until m_inUpdate is false.
  std::vector<Node*> targets;
  for (auto* e : m_elements) targets.push_back(e->target);
  for (Node* target : targets) {
    Element* e = find(target);
    if (!e || e->paused) continue;
    // Another copy, since a step may add or remove actions of this target. An action added to it
    // from here on gets its first step in the next update.
    auto actions = e->actions;
    for (Action* a : actions) {
      e = find(target);
      // An earlier action in this pass may have removed this one.
      if (!e || std::find(e->actions.begin(), e->actions.end(), a) == e->actions.end()) continue;
      a->retain();
      a->step(dt);
      e = find(target);
      if (e && a->isDone()) {
        // An action that removed itself during its step is no longer in the list, so it is not
        // stopped or queued a second time.
        auto it = std::find(e->actions.begin(), e->actions.end(), a);
        if (it != e->actions.end()) {
          a->stop();
          e->actions.erase(it);
          m_removed.push_back(a);
        }
      }
      a->release();
    }
  }
  m_inUpdate = false;
  purge();
}

}  // namespace zge
