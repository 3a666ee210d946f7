// Per-frame and interval selectors on reference-counted targets.
//
// Rules: interval 0 fires every frame. An interval above 0 fires when the time accumulated since
// the last firing reaches it, at most once per frame; the accumulated time then restarts from 0
// (the remainder is dropped), so an interval shorter than a frame fires every frame and a 0.03 s
// interval at 1/35 s frames fires every second frame. A repeat count of n fires n + 1 times (0 is a
// one-shot); an initial delay postpones the first firing. Scheduling a selector that is already
// scheduled updates its interval only. Targets are retained while they have something scheduled;
// the matching release happens after the frame's callbacks, so unscheduling from inside a callback
// is safe. During a frame's callbacks: an unscheduled entry is not called again; a per-frame
// update added runs from the next frame; a selector added during the updates runs in this
// frame's selector pass, one added during that pass from the next frame. A frame allocates
// nothing.
#pragma once
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Selectors.h"

namespace zge {

class Ref;

class Scheduler {
 public:
  static constexpr unsigned kRepeatForever = UINT_MAX - 1;

  Scheduler();
  ~Scheduler();

  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                bool paused);
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
  }
  void schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned repeat,
                float delay, bool paused, const std::string& key);
  void unschedule(SEL_SCHEDULE selector, Ref* target);
  void unschedule(const std::string& key, Ref* target);
  bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
  bool isScheduled(const std::string& key, const Ref* target) const;

  // Per-frame update of a target, lower priority first; runs before the selectors.
  void scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> callback);
  void unscheduleUpdate(Ref* target);

  void unscheduleAllForTarget(Ref* target);
  void unscheduleAll();

  void pauseTarget(Ref* target);
  void resumeTarget(Ref* target);
  bool isTargetPaused(const Ref* target) const;

  void update(float dt);

 private:
  struct Timer;
  struct UpdateEntry;
  void markTargetUse(Ref* target, bool paused);
  void releaseUnused();
  bool hasLiveEntries(const Ref* target) const;

  void insertUpdate(std::unique_ptr<UpdateEntry> entry);

  // Entries stay in place while update() runs (removal only marks them); they are dropped after.
  std::vector<std::unique_ptr<Timer>> m_timers;
  std::vector<std::unique_ptr<UpdateEntry>> m_updates;      // by priority
  std::vector<std::unique_ptr<UpdateEntry>> m_newUpdates;  // added during update(), sorted in after
  std::map<const Ref*, bool> m_targets;  // retained targets and their paused state
  int m_updating = 0;                    // depth of update() calls in progress
  bool m_dirty = false;                  // something was unscheduled since the last clean-up
};

}  // namespace zge
