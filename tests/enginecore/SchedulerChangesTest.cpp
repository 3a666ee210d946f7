// Scheduling and unscheduling from inside a frame's callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Scheduler.h"

namespace {

// All probes write here, so the list shows the order across targets within one frame.
std::vector<std::string> g_calls;

struct Probe : zge::Ref {
  std::string name;
  std::function<void()> act;  // runs once, on the first call
  explicit Probe(std::string n) : name(std::move(n)) {}
  // Two selectors on one target, with names of their own in the list, so entries of the same probe
  // can be told apart.
  void tick(float) { call("tick"); }
  void other(float) { call("other"); }
  void call(const std::string& what) {
    g_calls.push_back(name + "." + what);
    if (act) {
      // The action is moved out and cleared first, so it runs once even if it leads back to this
      // probe, and it stays alive while it runs.
      auto a = std::move(act);
      act = nullptr;
      a();
    }
  }
};

class SchedulerChanges : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  std::vector<std::string> frame() {
    // Only the calls of this one frame are returned.
    g_calls.clear();
    s.update(1.0f / 35);
    return g_calls;
  }
  void update(Probe& p, int priority) {
    // The callback refers to the probe, and the scheduler holds a reference on it. Probes are
    // locals of the test and go before the scheduler, a fixture member, so the tests empty the
    // scheduler before they return.
    s.scheduleUpdate(&p, priority, false, [&p](float) { p.call("update"); });
  }
  zge::Scheduler s;
  using Calls = std::vector<std::string>;
};

TEST_F(SchedulerChanges, SelectorsAddedDuringTheSelectorPassRunFromTheNextFrame) {
  Probe a("a"), b("b");
  s.schedule(schedule_selector(Probe::tick), &a, 0, false);
  // The added selector is due on each frame, yet it must wait: the pass in progress covers only
  // the entries it started with.
  a.act = [&] { s.schedule(schedule_selector(Probe::tick), &b, 0, false); };
  EXPECT_EQ(frame(), (Calls{"a.tick"}));
  EXPECT_EQ(frame(), (Calls{"a.tick", "b.tick"}));
  s.unscheduleAll();
}

TEST_F(SchedulerChanges, SelectorsAddedByAnUpdateRunInTheSameFramesSelectorPass) {
  Probe a("a"), b("b");
  update(a, 0);
  a.act = [&] { s.schedule(schedule_selector(Probe::tick), &b, 0, false); };
  // Updates run before selectors in a frame, so b is already in place when the selector pass
  // begins.
  EXPECT_EQ(frame(), (Calls{"a.update", "b.tick"}));
  s.unscheduleAll();
}

TEST_F(SchedulerChanges, UpdatesAddedDuringAFrameRunFromTheNextInPriorityOrder) {
  Probe a("a"), b("b"), c("c");
  update(a, 0);
  update(b, 5);
  // Ahead of both by priority: the pass in progress must neither run it nor lose its place.
  a.act = [&] { update(c, -5); };
  // The lower number runs first, so c goes in before the entry now being called and shifts the
  // others. A pass that kept its place by plain index could then call a twice or run c too early.
  EXPECT_EQ(frame(), (Calls{"a.update", "b.update"}));
  EXPECT_EQ(frame(), (Calls{"c.update", "a.update", "b.update"}));
  s.unscheduleAll();
}

TEST_F(SchedulerChanges, AnEntryRemovedDuringAFrameIsNotCalledAfterItsRemoval) {
  // a's update runs first and removes some of b's entries; b has an update and a selector.
  struct Case {
    const char* what;
    std::function<void(zge::Scheduler&, Probe& b)> remove;
    Calls first, second;
  };
  // first shows that the removal counts within the same frame, second that it lasts. Removing only
  // the selector leaves b's update running, and the other way round. With "all", a's own entry
  // goes as well while it is being called, so the next frame is empty.
  const Case cases[] = {
      {"selector", [](zge::Scheduler& s, Probe& b) { s.unschedule(schedule_selector(Probe::tick), &b); },
       {"a.update", "b.update"}, {"a.update", "b.update"}},
      {"update", [](zge::Scheduler& s, Probe& b) { s.unscheduleUpdate(&b); }, {"a.update", "b.tick"},
       {"a.update", "b.tick"}},
      {"target", [](zge::Scheduler& s, Probe& b) { s.unscheduleAllForTarget(&b); }, {"a.update"}, {"a.update"}},
      {"all", [](zge::Scheduler& s, Probe&) { s.unscheduleAll(); }, {"a.update"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe a("a"), b("b");
    update(a, 0);
    update(b, 1);
    s.schedule(schedule_selector(Probe::tick), &b, 0, false);
    a.act = [&] { c.remove(s, b); };
    EXPECT_EQ(frame(), c.first);
    EXPECT_EQ(frame(), c.second);
    s.unscheduleAll();
    // A count of 1 means that the scheduler has given back each reference it took, also for
    // entries removed in the middle of a frame.
    EXPECT_EQ(a.getReferenceCount(), 1u);
    EXPECT_EQ(b.getReferenceCount(), 1u);
  }
}

TEST_F(SchedulerChanges, AnUpdateAddedAndRemovedInOneFrameNeverRunsAndItsTargetIsReleased) {
  Probe a("a"), b("b");
  update(a, 0);
  a.act = [&] {
    update(b, -1);
    // The reference is taken at once, although the update would not run before the next frame.
    EXPECT_EQ(b.getReferenceCount(), 2u);
    s.unscheduleUpdate(&b);
  };
  EXPECT_EQ(frame(), (Calls{"a.update"}));
  EXPECT_EQ(frame(), (Calls{"a.update"}));
  EXPECT_EQ(b.getReferenceCount(), 1u);
  s.unscheduleAll();
  EXPECT_EQ(a.getReferenceCount(), 1u);
}

TEST_F(SchedulerChanges, ATargetIsReleasedAfterTheFrameInWhichItsLastEntryWent) {
  Probe a("a");
  s.schedule(schedule_selector(Probe::tick), &a, 0, false);
  s.schedule(schedule_selector(Probe::other), &a, 0, false);
  // Two entries but one added reference: the scheduler holds a target once, not once for each
  // entry.
  EXPECT_EQ(a.getReferenceCount(), 2u);
  a.act = [&] {
    // Both entries go while tick is running. other is later in the same pass, so it must not be
    // called. Releasing the target here could free the object whose method is still on the stack,
    // so that waits for the end of the frame.
    s.unscheduleAllForTarget(&a);
    EXPECT_EQ(a.getReferenceCount(), 2u);  // still held while the frame runs
  };
  EXPECT_EQ(frame(), (Calls{"a.tick"}));
  EXPECT_EQ(a.getReferenceCount(), 1u);
  EXPECT_FALSE(s.isScheduled(schedule_selector(Probe::tick), &a));
}

TEST_F(SchedulerChanges, AOneShotScheduledAgainFromItsOwnCallbackFiresAgain) {
  Probe a("a");
  int fired = 0;
  std::function<void(float)> again = [&](float) {
    // Schedules itself on the first and second call only, which gives 3 in all; the 5 frames leave
    // room for one too many to show. The new entry has the same key as the one now ending, so
    // finishing the old one must not take the new one with it.
    if (++fired < 3) s.schedule(again, &a, 0, 0, 0, false, "once");
  };
  s.schedule(again, &a, 0, 0, 0, false, "once");
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(s.isScheduled("once", &a));
  EXPECT_EQ(a.getReferenceCount(), 1u);
}

}  // namespace
