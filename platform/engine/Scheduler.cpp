/*
 * Drives per-frame callbacks and interval timers for reference-counted targets. The schedule calls
 * append entries and register the target in m_targets, which holds one retain per target along
 * with its paused flag. update() walks the per-frame entries first and the timers second, skipping
 * dead entries and paused targets. Unscheduling only marks an entry dead; releaseUnused() does the
 * erasing and releases targets left without live entries, at once when idle or when the outermost
 * update() ends.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Ref.h"

namespace zge {

namespace {
// Float sums of frame times fall a hair short of exact multiples.
constexpr double kEpsilon = 1e-6;
}  // namespace

// Calls either a member function of the target or a std::function found by its key. The target
// pointer holds no reference of its own; the retain in m_targets keeps it alive.
struct Scheduler::Timer {
  Ref* target = nullptr;
  SEL_SCHEDULE selector = nullptr;
  std::function<void(float)> callback;
  std::string key;
  double interval = 0;
  double elapsed = 0;
  double delay = 0;
  // While set, elapsed is measured against delay instead of interval; the first firing clears it.
  bool useDelay = false;
  unsigned repeat = kRepeatForever;
  unsigned executed = 0;
  bool dead = false;

  // The two overloads search separate kinds of timer. Without the final test a null selector would
  // match the callback timers of the target.
  bool matches(SEL_SCHEDULE sel, const Ref* t) const { return !dead && target == t && selector == sel && sel; }
  bool matches(const std::string& k, const Ref* t) const {
    return !dead && target == t && !selector && key == k;
  }
  void fire(double dt) {
    ++executed;
    if (selector)
      (target->*selector)(static_cast<float>(dt));
    else if (callback)
      callback(static_cast<float>(dt));
  }
};

struct Scheduler::UpdateEntry {
  Ref* target = nullptr;
  int priority = 0;
  std::function<void(float)> callback;
  bool dead = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  unscheduleAll();
  releaseUnused();
}

void Scheduler::markTargetUse(Ref* target, bool paused) {
  auto it = m_targets.find(target);
  // The paused argument counts only for a target not yet registered. A known target keeps its
  // current state, whatever a later schedule call passes.
  if (it == m_targets.end()) {
    target->retain();
    m_targets.emplace(target, paused);
  }
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused) {
  if (!selector || !target) return;
  for (auto& t : m_timers) {
    if (t->matches(selector, target)) {
      // Elapsed time is kept, so a shorter interval can fire on the next frame: with 0.4 s
      // accumulated, a change from 1 to 0.3 is already due.
      t->interval = interval;
      return;
    }
  }
  markTargetUse(target, paused);
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->selector = selector;
  t->interval = interval;
  t->repeat = repeat;
  t->delay = delay;
  t->useDelay = delay > 0;
  m_timers.push_back(std::move(t));
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
  if (!callback || !target) return;
  for (auto& t : m_timers) {
    if (t->matches(key, target)) {
      // The callback passed in is dropped here along with the repeat, delay and paused arguments;
      // to replace it, unschedule the key first.
      t->interval = interval;
      return;
    }
  }
  markTargetUse(target, paused);
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->callback = std::move(callback);
  t->key = key;
  t->interval = interval;
  t->repeat = repeat;
  t->delay = delay;
  t->useDelay = delay > 0;
  m_timers.push_back(std::move(t));
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
  for (auto& t : m_timers)
    if (t->matches(selector, target)) {
      t->dead = true;
      m_dirty = true;
    }
  if (!m_updating) releaseUnused();
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
  for (auto& t : m_timers)
    if (t->matches(key, target)) {
      t->dead = true;
      m_dirty = true;
    }
  if (!m_updating) releaseUnused();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
  for (auto& t : m_timers)
    if (t->matches(selector, target)) return true;
  return false;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
  for (auto& t : m_timers)
    if (t->matches(key, target)) return true;
  return false;
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
  // Stable: equal priorities keep registration order.
  const int priority = entry->priority;
  // upper_bound finds the place behind equal priorities: adding 0 to the priorities 0, 0, 5
  // inserts at index 2.
  auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                              [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
  m_updates.insert(pos, std::move(entry));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> callback) {
  if (!target) return;
  // Re-registration replaces the old priority.
  for (auto* list : {&m_updates, &m_newUpdates})
    for (auto& u : *list)
      if (!u->dead && u->target == target) {
        // The dead entry is not swept here, so the target is still in m_targets below and keeps
        // its retain and paused state.
        u->dead = true;
        m_dirty = true;
      }
  markTargetUse(target, paused);
  auto u = std::make_unique<UpdateEntry>();
  u->target = target;
  u->priority = priority;
  u->callback = std::move(callback);
  // The running pass walks m_updates by index: an insertion would shift it.
  if (m_updating)
    m_newUpdates.push_back(std::move(u));
  else
    insertUpdate(std::move(u));
}

void Scheduler::unscheduleUpdate(Ref* target) {
  for (auto* list : {&m_updates, &m_newUpdates})
    for (auto& u : *list)
      if (u->target == target) {
        u->dead = true;
        m_dirty = true;
      }
  if (!m_updating) releaseUnused();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
  for (auto& t : m_timers)
    if (t->target == target) t->dead = true;
  for (auto* list : {&m_updates, &m_newUpdates})
    for (auto& u : *list)
      if (u->target == target) u->dead = true;
  m_dirty = true;
  if (!m_updating) releaseUnused();
}

void Scheduler::unscheduleAll() {
  for (auto& t : m_timers) t->dead = true;
  for (auto* list : {&m_updates, &m_newUpdates})
    for (auto& u : *list) u->dead = true;
  m_dirty = true;
  if (!m_updating) releaseUnused();
}

void Scheduler::pauseTarget(Ref* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) it->second = true;
}

void Scheduler::resumeTarget(Ref* target) {
  auto it = m_targets.find(target);
  if (it != m_targets.end()) it->second = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
  auto it = m_targets.find(target);
  return it != m_targets.end() && it->second;
}

// Decides whether a target may be released, so it must look through each list that can hold an
// entry for it.
bool Scheduler::hasLiveEntries(const Ref* target) const {
  for (auto& t : m_timers)
    if (!t->dead && t->target == target) return true;
  for (auto* list : {&m_updates, &m_newUpdates})
    for (auto& u : *list)
      if (!u->dead && u->target == target) return true;
  return false;
}

void Scheduler::releaseUnused() {
  // Merged before the sweep, so that these entries are in priority order for the next frame; those
  // unscheduled in the meantime are dropped by the clear.
  for (auto& u : m_newUpdates)
    if (!u->dead) insertUpdate(std::move(u));
  m_newUpdates.clear();
  // A one-shot that fired marked itself dead inside update().
  if (!m_dirty) return;
  // Cleared before any release, so that a destructor which unschedules something can set it again
  // for its own sweep.
  m_dirty = false;
  // remove_if keeps the order of the survivors, which m_updates needs to stay sorted by priority.
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](auto& t) { return t->dead; }),
                 m_timers.end());
  m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](auto& u) { return u->dead; }),
                  m_updates.end());
  std::vector<Ref*> unused;
  for (auto it = m_targets.begin(); it != m_targets.end();) {
    if (!hasLiveEntries(it->first)) {
      unused.push_back(const_cast<Ref*>(it->first));
      it = m_targets.erase(it);
    } else {
      ++it;
    }
  }
  // Released last: a destructor may call back into the scheduler.
  for (Ref* r : unused) r->release();
}

void Scheduler::update(float dt) {
  // A depth rather than a flag: a nested update() must not erase entries the outer one is still
  // walking.
  ++m_updating;
  // By index over what was there when each pass began: callbacks may add entries (appended, or
  // held back in m_newUpdates) but nothing is erased until the end.
  const size_t updates = m_updates.size();
  for (size_t i = 0; i < updates; ++i) {
    UpdateEntry* u = m_updates[i].get();
    if (u->dead || isTargetPaused(u->target)) continue;
    u->callback(dt);
  }
  const size_t timers = m_timers.size();
  for (size_t i = 0; i < timers; ++i) {
    // A callback may append to m_timers and reallocate the vector, but the Timer itself stays
    // where it is, so this pointer holds.
    Timer* t = m_timers[i].get();
    // A paused timer gathers no time, so it resumes from where it stopped.
    if (t->dead || isTargetPaused(t->target)) continue;
    t->elapsed += dt;
    if (t->useDelay) {
      // The delay stands in for the first interval: delay 0.5 with interval 1 fires after 0.5 s,
      // then after 1 s more each time.
      if (t->elapsed + kEpsilon < t->delay) continue;
      t->useDelay = false;
    } else if (t->elapsed + kEpsilon < t->interval) {
      continue;
    }
    // The callback receives the time really accumulated, not the interval: about 0.057 for a 0.03
    // s interval at 1/35 s frames.
    double fired = t->elapsed;
    t->elapsed = 0;
    // A one-shot is gone before its callback, so the callback may schedule it again.
    if (t->repeat != kRepeatForever && t->executed + 1 > t->repeat) {
      // With repeat 2 the test first holds when executed is 2, so the third firing is the last.
      t->dead = true;
      m_dirty = true;
    }
    t->fire(fired);
  }
  if (--m_updating == 0) releaseUnused();
}

}  // namespace zge
