/*
 * Runs the scheduler through the director and real nodes, in virtual time with frames of 1/35 s,
 * so each test can say on which frame something happens. Nodes are put in a running scene, and
 * time then moves only when a test steps frames. Besides intervals, delays and actions, the tests
 * cover the order in which scenes leave and enter, and siblings removed while their parent walks
 * its children.
 */
#include <gtest/gtest.h>

#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TestKit.h"

namespace {

// Notes the director's frame number for each call, so a test can check when a call came and not
// just how often. With stopInside it takes its own entry out during the first call.
struct Ticker : zge::Node {
  std::vector<uint64_t> frames;
  bool stopInside = false;
  void tick(float) {
    frames.push_back(zge::Director::getInstance()->getTotalFrames());
    if (stopInside) unschedule(schedule_selector(Ticker::tick));
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The interval and virtual time are set before the first step, so that no frame of another
    // length slips in.
    zge::Director::getInstance()->setAnimationInterval(1.0 / 35);
    zge::VirtualTime::install();
    scene = zge::Scene::create();
    zge::Director::getInstance()->runWithScene(scene);
    zge::VirtualTime::stepFrame();  // frame 1: the scene takes over
  }
  Ticker* addTicker() {
    auto* t = new Ticker();
    // Hands the creating reference to the pool. The scene's own then keeps the ticker alive, and
    // removeFromParent is enough to let it go.
    t->autorelease();
    scene->addChild(t);
    return t;
  }
  zge::Scene* scene = nullptr;
};

struct IntervalCase {
  float interval;
  // Frame numbers counted with the frame of scheduling as 1, so a call on the very next frame is
  // 2.
  std::vector<uint64_t> firstFires;
};

TEST_F(SchedulerTest, IntervalsFireByAccumulatedTime) {
  // 0.5 s is 17.5 frames, so it takes 18: 1 + 18 = 19, then 19 + 18 = 37. The spare half frame is
  // not carried into the next round. 0.03 s is just over one frame of 0.0286 s, so it fires on
  // every second one. Intervals shorter than a frame fire once per frame and do not catch up.
  for (IntervalCase c : {IntervalCase{0.5f, {19, 37}}, IntervalCase{0.03f, {3, 5, 7}}, IntervalCase{0.0f, {2, 3, 4}},
                         IntervalCase{0.01f, {2, 3, 4}}}) {
    SCOPED_TRACE(c.interval);
    Ticker* t = addTicker();
    uint64_t start = zge::Director::getInstance()->getTotalFrames();
    t->schedule(schedule_selector(Ticker::tick), c.interval);
    zge::VirtualTime::stepFrames(40);
    ASSERT_GE(t->frames.size(), c.firstFires.size());
    // The table counts from 1 and the difference from 0, hence the - 1.
    for (size_t i = 0; i < c.firstFires.size(); ++i) EXPECT_EQ(t->frames[i] - start, c.firstFires[i] - 1);
    t->removeFromParent();
  }
}

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
  Ticker* t = addTicker();
  // 0.1 s is 3.5 frames, so the call comes well within the 10 steps, and the rest would show a
  // second one.
  t->scheduleOnce(schedule_selector(Ticker::tick), 0.1f);
  zge::VirtualTime::stepFrames(10);
  ASSERT_EQ(t->frames.size(), 1u);
  EXPECT_FALSE(t->isScheduled(schedule_selector(Ticker::tick)));
}

TEST_F(SchedulerTest, UnschedulingInsideItsOwnCallbackIsSafe) {
  Ticker* t = addTicker();
  t->stopInside = true;
  t->schedule(schedule_selector(Ticker::tick), 0.0f);
  zge::VirtualTime::stepFrames(5);
  EXPECT_EQ(t->frames.size(), 1u);
}

TEST_F(SchedulerTest, SchedulingTwiceUpdatesTheInterval) {
  Ticker* t = addTicker();
  t->schedule(schedule_selector(Ticker::tick), 1.0f);
  t->schedule(schedule_selector(Ticker::tick), 0.0f);
  zge::VirtualTime::stepFrames(3);
  // With the old interval of 1 s nothing would fire in 3 frames, and a second entry beside the
  // first could give more than one call per frame.
  EXPECT_EQ(t->frames.size(), 3u);
}

TEST_F(SchedulerTest, NodeThatIsNotRunningIsPausedUntilItEnters) {
  // No autorelease here: the node has no parent yet, so the test keeps the creating reference
  // until the scene has taken its own.
  auto* t = new Ticker();
  t->schedule(schedule_selector(Ticker::tick), 0.0f);
  int calls = 0;
  t->runAction(zge::CallFunc::create([&] { ++calls; }));
  // Both the selector and the action must wait. Entering the running scene resumes them, and they
  // run on the next frame.
  zge::VirtualTime::stepFrames(3);
  EXPECT_TRUE(t->frames.empty());
  EXPECT_EQ(calls, 0);
  scene->addChild(t);
  t->release();
  zge::VirtualTime::stepFrames(1);
  EXPECT_EQ(t->frames.size(), 1u);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, SequenceOfDelayAndCallBackRunsOnce) {
  Ticker* t = addTicker();
  int calls = 0;
  t->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::CallFunc::create([&] { ++calls; })));
  zge::VirtualTime::stepFrames(18);
  // 18 steps add up to 0.514 s, yet the call has not come. A delay in an action starts counting
  // later than a selector's interval, which would have fired on this frame.
  EXPECT_EQ(calls, 0);
  zge::VirtualTime::stepFrames(2);
  EXPECT_EQ(calls, 1);
  zge::VirtualTime::stepFrames(30);
  EXPECT_EQ(calls, 1);
  // A finished sequence is taken off its node and does not stay behind as a running action.
  EXPECT_EQ(t->numberOfRunningActions(), 0u);
}

TEST_F(SchedulerTest, ReplacedSceneExitsBeforeTheNewOneEnters) {
  std::vector<std::string> order;
  struct Probe : zge::Scene {
    std::vector<std::string>* order;
    std::string name;
    void onEnter() override {
      zge::Scene::onEnter();
      // Enter and finish are noted after the base class has done its work, exit before it, so each
      // entry marks the outer edge of the scene's running time.
      order->push_back(name + ".enter");
    }
    void onEnterTransitionDidFinish() override {
      zge::Scene::onEnterTransitionDidFinish();
      order->push_back(name + ".finish");
    }
    void onExit() override {
      order->push_back(name + ".exit");
      zge::Scene::onExit();
    }
  };
  auto* a = new Probe();
  a->order = &order;
  a->name = "a";
  a->autorelease();
  zge::Director::getInstance()->replaceScene(a);
  zge::VirtualTime::stepFrame();
  auto* b = new Probe();
  b->order = &order;
  b->name = "b";
  b->autorelease();
  zge::Director::getInstance()->replaceScene(b);
  // replaceScene only notes the next scene; the change is made at the start of the following step.
  // Code after the call still runs with the old scene in place.
  EXPECT_EQ(zge::Director::getInstance()->getRunningScene(), a);
  zge::VirtualTime::stepFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"a.enter", "a.finish", "a.exit", "b.enter", "b.finish"}));
}

// A child whose lifecycle handler takes a sibling out of the shared parent.
struct SiblingRemover : zge::Node {
  enum class At { Enter, Exit, Cleanup } at = At::Exit;
  zge::Node* victim = nullptr;
  // Acts once: the pointer is cleared, so a later lifecycle call does not touch a sibling that may
  // have been freed. The parent check leaves alone a sibling that has already been taken out.
  void removeVictim() {
    if (victim && victim->getParent()) victim->removeFromParentAndCleanup(true);
    victim = nullptr;
  }
  void onEnter() override {
    zge::Node::onEnter();
    if (at == At::Enter) removeVictim();
  }
  void onExit() override {
    if (at == At::Exit) removeVictim();
    zge::Node::onExit();
  }
  void cleanup() override {
    if (at == At::Cleanup) removeVictim();
    zge::Node::cleanup();
  }
};

// Counts into variables of the test, not into members, so the numbers and the alive flag can still
// be read after the node is gone.
struct Counted : zge::Node {
  int* enters;
  int* exits;
  bool* alive;
  Counted(int* e, int* x, bool* a) : enters(e), exits(x), alive(a) { *alive = true; }
  ~Counted() override { *alive = false; }
  void onEnter() override {
    zge::Node::onEnter();
    ++*enters;
  }
  void onExit() override {
    ++*exits;
    zge::Node::onExit();
  }
};

TEST_F(SchedulerTest, SiblingRemovedDuringALifecycleWalkIsNotTouchedAfterItIsFreed) {
  struct Case {
    SiblingRemover::At at;
    int enters, exits;  // of the removed sibling
  };
  const Case cases[] = {
      {SiblingRemover::At::Enter, 0, 1},    // taken out while the parent enters: leaves, never enters
      {SiblingRemover::At::Exit, 1, 1},     // taken out while the parent leaves: leaves once
      {SiblingRemover::At::Cleanup, 1, 1},  // taken out while the parent is cleaned up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at));
    int enters = 0, exits = 0;
    bool alive = false;
    auto* parent = zge::Node::create();
    auto* remover = new SiblingRemover();
    remover->autorelease();
    remover->at = c.at;
    auto* victim = new Counted(&enters, &exits, &alive);
    remover->victim = victim;
    // The remover goes in first, so the victim is still ahead in the parent's walk when it is
    // taken out.
    parent->addChild(remover);
    parent->addChild(victim);
    victim->release();  // the parent holds the only reference
    // The scene is running, so adding the parent sets off the enter walk, and removing it with
    // cleanup sets off the exit and cleanup walks.
    scene->addChild(parent);
    scene->removeChild(parent, true);
    // The parent and the remover still have references in the pool. After draining it, a victim
    // that is alive has been held by someone too long.
    zge::AutoreleasePool::instance().drain();
    EXPECT_FALSE(alive);
    EXPECT_EQ(enters, c.enters);
    EXPECT_EQ(exits, c.exits);
  }
}

}  // namespace
