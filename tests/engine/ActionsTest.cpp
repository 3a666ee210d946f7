/*
 * Checks the timing and end states of the engine's eases, actions, timers, scene changes and
 * drawing, frame by frame on a virtual clock. Most tests put a node or scene under the director,
 * step a counted number of frames of 1/35 second, and compare its state with a value worked out
 * from that count. An action spends its first frame at time zero, so n frames give it n - 1 frame
 * times, and the counts depend on this. Scene order and draw order are captured by small helper
 * classes that append to a log the test owns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "platform/engine/Transition.h"
#include "support/Fixture.h"

namespace {

using zge::Vec2;

class ActionsTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    // The frame counts in the tests below are worked out for this interval, about 0.0286 seconds;
    // another value would break most of them.
    zge::Director::getInstance()->setAnimationInterval(1.0 / 35);
    scene = zge::Scene::create();
    zge::Director::getInstance()->runWithScene(scene);
    // A scene takes over at the end of a frame, so one frame is spent here to have it running
    // before a test adds nodes to it.
    stepFrames(1);
  }
  zge::Scene* scene = nullptr;
};

TEST(Eases, EndpointsAndKnownValues) {
  // The loop walks the enum by number and relies on ElasticInOut being its last value; a kind
  // added after it would not be covered.
  for (int k = 0; k <= static_cast<int>(zge::EaseKind::ElasticInOut); ++k) {
    auto kind = static_cast<zge::EaseKind>(k);
    EXPECT_FLOAT_EQ(zge::easeTime(kind, 0, 2), 0) << k;
    EXPECT_FLOAT_EQ(zge::easeTime(kind, 1, 2), 1) << k;
  }
  struct {
    zge::EaseKind kind;
    float t, param, want;
  } cases[] = {
      {zge::EaseKind::In, 0.5f, 2, 0.25f},
      {zge::EaseKind::Out, 0.25f, 2, 0.5f},
      {zge::EaseKind::InOut, 0.25f, 2, 0.125f},
      {zge::EaseKind::BounceOut, 0.5f, 0, 0.765625f},
      {zge::EaseKind::SineOut, 0.5f, 0, 0.70710677f},
      {zge::EaseKind::BackOut, 0.5f, 0, 1.0876975f},
      // Elastic out overshoots 1 early and settles.
      {zge::EaseKind::ElasticOut, 0.1f, 0.3f, 1.25f},
  };
  // The values follow from the curves. In gives 0.5^2 = 0.25, Out gives 0.25^(1/2) = 0.5, and
  // InOut gives half of (2 * 0.25)^2 = 0.125. SineOut at one half is the sine of 45 degrees.
  // BackOut also passes 1 before it comes back.
  for (auto& c : cases) EXPECT_NEAR(zge::easeTime(c.kind, c.t, c.param), c.want, 1e-4) << static_cast<int>(c.kind);
}

TEST_F(ActionsTest, FirstStepCountsAsTimeZero) {
  auto* n = zge::Node::create();
  scene->addChild(n);
  // 35 units in one second is one unit per frame, so the position reads directly as the number of
  // elapsed frame times.
  n->runAction(zge::MoveBy::create(1.0f, Vec2(35, 0)));
  stepFrames(1);
  EXPECT_FLOAT_EQ(n->getPositionX(), 0);
  stepFrames(1);
  EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
  // 42 frames have run by now, more than the 35 frame times needed: the move must stop exactly at
  // its end and be taken off the node.
  stepFrames(40);
  EXPECT_FLOAT_EQ(n->getPositionX(), 35);
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionOnANodeNotRunningWaitsForEnter) {
  auto* n = zge::Node::create();
  // No parent holds the node during the first ten frames, so this reference keeps it alive until
  // it is added to the scene.
  zge::RefPtr<zge::Node> keep(n);
  n->runAction(zge::ScaleTo::create(0.1f, 2, 3));
  // Ten frames are far longer than the 0.1 second action, so a scale still at 1 proves that no
  // time was counted while the node was outside the scene.
  stepFrames(10);
  EXPECT_EQ(n->getScaleX(), 1);
  scene->addChild(n);
  stepFrames(10);
  EXPECT_EQ(n->getScaleX(), 2);
  EXPECT_EQ(n->getScaleY(), 3);
}

TEST_F(ActionsTest, RepeatForeverCarriesTheOvershoot) {
  auto* n = zge::Node::create();
  scene->addChild(n);
  int count = 0;
  n->runAction(zge::RepeatForever::create(
      zge::Sequence::create(zge::DelayTime::create(0.09f), zge::CallFunc::create([&] { ++count; }))));
  stepFrames(320);  // 319 frame times = 9.114 s after the first step
  // 9.114 / 0.09 is 101.3, so 101 rounds are complete. If each round began afresh at a frame, it
  // would need four frames, as three are only 0.0857 seconds, and about 80 rounds would fit.
  EXPECT_EQ(count, 101);
}

TEST_F(ActionsTest, RepeatStoppedByItsOwnRepetitionEndsThere) {
  // The end of the first repetition stops the node's actions: nothing may run on afterwards.
  struct Case {
    const char* name;
    bool removeNode;
  };
  const Case cases[] = {{"actions stopped", false}, {"node removed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* n = zge::Node::create();
    // RemoveSelf takes the node from its parent in the middle of its own action; this reference
    // lets the checks below still read it.
    zge::RefPtr<zge::Node> keep(n);
    scene->addChild(n);
    int ends = 0;
    // The cast gives both branches of the conditional one common pointer type.
    zge::FiniteTimeAction* stopper =
        c.removeNode ? static_cast<zge::FiniteTimeAction*>(zge::RemoveSelf::create(true))
                     : zge::CallFunc::create([n] { n->stopAllActions(); });
    // Left alone, the three repetitions would end with ends at 3 and the node at x = 30. One
    // repetition gives 1 and 10.
    n->runAction(zge::Repeat::create(
        zge::Sequence::create(zge::MoveBy::create(0.1f, Vec2(10, 0)), zge::CallFunc::create([&] { ++ends; }), stopper),
        3));
    // 29 frame times are 0.83 seconds, enough for all three repetitions, so a repeat that wrongly
    // ran on would show.
    stepFrames(30);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(n->getParent() == nullptr, c.removeNode);
  }
}

TEST_F(ActionsTest, TimersAtAndBelowTheFrameInterval) {
  auto* n = zge::Node::create();
  scene->addChild(n);
  int half = 0, fast = 0, tiny = 0;
  n->schedule([&](float) { ++half; }, 0.5f, "half");
  n->schedule([&](float) { ++fast; }, 0.03f, "fast");
  n->schedule([&](float) { ++tiny; }, 0.001f, "tiny");
  // Unlike an action, a timer counts its first frame: 17 frames are 0.486 seconds and the 18th
  // makes 0.514, past the half second.
  stepFrames(17);
  EXPECT_EQ(half, 0);
  stepFrames(1);
  EXPECT_EQ(half, 1);
  // One frame of 0.0286 seconds is just short of 0.03, so this timer fires at every second frame
  // and drops the excess; 18 frames give 9 calls.
  EXPECT_EQ(fast, 9);
  // A timer shorter than a frame fires once per frame and does not catch up on the intervals it
  // missed.
  EXPECT_EQ(tiny, 18);
}

// A scene that writes each step of its life into a log. Each override calls the base first, so an
// entry means that the engine's own part of the step is done. The destructor writes as well, so
// the log must outlive the scene.
class Recorder : public zge::Scene {
 public:
  static Recorder* make(std::vector<std::string>* log, const std::string& name) {
    auto* r = new Recorder();
    r->m_log = log;
    r->m_name = name;
    // The caller receives a pointer it does not own and must give the scene to the director, or
    // otherwise retain it, before the pool is drained.
    r->autorelease();
    return r;
  }
  ~Recorder() override { m_log->push_back(m_name + ":destroyed"); }
  void onEnter() override {
    zge::Scene::onEnter();
    m_log->push_back(m_name + ":enter");
  }
  void onEnterTransitionDidFinish() override {
    zge::Scene::onEnterTransitionDidFinish();
    m_log->push_back(m_name + ":didFinish");
  }
  void onExit() override {
    zge::Scene::onExit();
    m_log->push_back(m_name + ":exit");
  }
  void cleanup() override {
    zge::Scene::cleanup();
    m_log->push_back(m_name + ":cleanup");
  }

 private:
  std::vector<std::string>* m_log = nullptr;
  std::string m_name;
};

TEST_F(ActionsTest, ReplacedSceneLeavesBeforeTheNewOneEnters) {
  static std::vector<std::string> log;  // outlives the scenes, whatever runs next
  log.clear();
  auto* d = zge::Director::getInstance();
  d->replaceScene(Recorder::make(&log, "a"));
  stepFrames(1);
  d->replaceScene(Recorder::make(&log, "b"));
  // These two entries are a's enter and didFinish; b has only been queued.
  EXPECT_EQ(log.size(), 2u);  // nothing happens before the frame's end
  stepFrames(1);
  std::vector<std::string> want = {"a:enter", "a:didFinish", "a:exit", "a:cleanup", "b:enter", "b:didFinish"};
  // The old scene is released at the take-over; the autorelease pool was drained already.
  want.insert(want.begin() + 4, "a:destroyed");
  EXPECT_EQ(log, want);
}

TEST_F(ActionsTest, TransitionFinishesTheEnterAfterItsTime) {
  static std::vector<std::string> log;
  log.clear();
  auto* d = zge::Director::getInstance();
  d->replaceScene(Recorder::make(&log, "a"));
  stepFrames(1);
  auto* b = Recorder::make(&log, "b");
  d->replaceScene(zge::TransitionSlideInL::create(0.35f, b));
  stepFrames(1);
  // With a transition the order is turned round: b enters while a is still running, and b's
  // didFinish is held back until the slide is over.
  std::vector<std::string> want = {"a:enter", "a:didFinish", "b:enter"};
  EXPECT_EQ(log, want);
  EXPECT_LT(b->getPositionX(), 0);  // sliding in from the left
  // While the slide runs, the transition is the running scene, and a search of the node tree must
  // still reach b inside it.
  EXPECT_NE(zge::findNode([&](zge::Node* n) { return n == b; }), nullptr);
  // More than the 0.35 seconds of the slide, with some frames to spare for the take-over at a
  // frame's end.
  advance(0.4);
  want = {"a:enter", "a:didFinish", "b:enter", "a:exit", "a:cleanup", "a:destroyed", "b:didFinish"};
  EXPECT_EQ(log, want);
  // The transition has given way to b itself, which rests at the origin with no offset left from
  // the slide.
  EXPECT_EQ(d->getRunningScene(), b);
  EXPECT_EQ(b->getPosition(), Vec2(0, 0));
}

// The transition has ended and queued its scene, and something replaces that scene in the same
// frame: the scene that entered under the transition must leave too, or its handlers stay live.
TEST_F(ActionsTest, SceneReplacedInTheFrameItsTransitionEndsLeaves) {
  static std::vector<std::string> log;
  log.clear();
  auto* d = zge::Director::getInstance();
  auto* b = Recorder::make(&log, "b");
  auto* touchy = zge::Layer::create();
  touchy->setTouchEnabled(true);
  b->addChild(touchy);
  auto* tr = zge::TransitionSlideInL::create(0.35f, b);
  d->replaceScene(tr);
  stepFrames(1);
  ASSERT_TRUE(b->isRunning());
  auto* touches = d->getTouchDispatcher();
  // Compares addresses and never follows touchy, so it can still be called once the layer has been
  // destroyed.
  auto registered = [&] {
    for (auto* h : touches->handlers())
      if (h->getDelegate() == touchy) return true;
    return false;
  };
  ASSERT_TRUE(registered());
  // The step is made by hand so that the end of the transition and the next replaceScene fall into
  // one frame. With stepFrames, b would have taken over before c could be queued.
  tr->update(1.0f);  // its last step: it queues b
  d->replaceScene(Recorder::make(&log, "c"));
  stepFrames(1);
  EXPECT_FALSE(registered());
  EXPECT_NE(std::find(log.begin(), log.end(), "b:exit"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "b:destroyed"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "c:didFinish"), log.end());
}

// A node that appends its letter each time it is drawn, so the string gives the order of drawing.
class Drawn : public zge::Node {
 public:
  static Drawn* make(std::string* out, char c) {
    auto* d = new Drawn();
    d->m_out = out;
    d->m_c = c;
    d->autorelease();
    return d;
  }
  void draw() override { *m_out += m_c; }

 private:
  std::string* m_out = nullptr;
  char m_c = '?';
};

TEST_F(ActionsTest, EachFrameDrawsVisibleNodesInZOrder) {
  static std::string order;
  order.clear();
  auto* root = Drawn::make(&order, 'r');
  root->addChild(Drawn::make(&order, 'b'), 1);
  root->addChild(Drawn::make(&order, 'a'), -1);
  auto* hidden = Drawn::make(&order, 'h');
  hidden->addChild(Drawn::make(&order, 'x'));
  hidden->setVisible(false);
  root->addChild(hidden);
  scene->addChild(root);
  stepFrames(2);
  // The child at -1 comes before its parent, then the parent, then the child at 1: "arb" per
  // frame. The hidden node is left out and takes its child x with it.
  EXPECT_EQ(order, "arbarb");
  // The nodes write into order, so they are taken off the scene to end the drawing into it.
  scene->removeAllChildren();
}

TEST_F(ActionsTest, BezierOrbitTintAndReverseReachTheirEnds) {
  auto* n = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");
  ASSERT_NE(n, nullptr);
  scene->addChild(n);
  n->setPosition(10, 10);
  // The end point comes first, then the two control points, all relative to the start. From (10,
  // 10) the curve ends at (110, 10), and both controls pull it upwards.
  zge::BezierConfig c{{100, 0}, {0, 50}, {100, 50}};
  n->runAction(zge::Spawn::create(zge::BezierBy::create(0.2f, c), zge::OrbitCamera::create(0.2f, 1, 0, 0, 90, 0, 0),
                                  zge::TintTo::create(0.2f, 10, 20, 30)));
  // Two frame times are 0.057 of 0.2 seconds, a fraction of about 0.29. The curve has risen by 150
  // * 0.29 * 0.71, about 31 units, by then.
  stepFrames(3);
  EXPECT_GT(n->getPositionY(), 10);  // on the curve, above the chord
  stepFrames(10);
  EXPECT_EQ(n->getPosition(), Vec2(110, 10));
  EXPECT_FLOAT_EQ(n->getOrbitZenith(), 90);
  EXPECT_EQ(n->getColor(), zge::Color3B(10, 20, 30));

  auto* seq = zge::Sequence::create(zge::MoveBy::create(0.1f, Vec2(5, 0)), zge::RotateBy::create(0.1f, 30));
  // The reverse must undo the steps in the opposite order, first turning back by 30 and then
  // moving back by 5, so that running both leaves the node where it was.
  auto* rev = seq->reverse();
  ASSERT_NE(rev, nullptr);
  n->runAction(zge::Sequence::create(seq, rev));
  stepFrames(20);
  EXPECT_EQ(n->getPosition(), Vec2(110, 10));
  EXPECT_FLOAT_EQ(n->getRotation(), 0);
  // MoveTo knows just its target and not where it came from, so it has no reverse, and a sequence
  // that contains it has none either.
  EXPECT_EQ(zge::Sequence::create(zge::MoveTo::create(0.1f, Vec2()))->reverse(), nullptr);
}

TEST_F(ActionsTest, FrameAnimationShowsEachFrameAndCanRestore) {
  auto* cache = zge::SpriteFrameCache::getInstance();
  auto* s = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");
  scene->addChild(s);
  auto* anim = zge::Animation::create();
  ASSERT_TRUE(anim->addSpriteFrameWithName("zv_loadingquan.png"));
  ASSERT_TRUE(anim->addSpriteFrameWithName("zv_loading_lian.png"));
  // A name that is not found is refused and adds no frame. The animation therefore lasts 2 * 0.1
  // seconds; a third frame would still be showing at the last check.
  EXPECT_FALSE(anim->addSpriteFrameWithName("missing.png"));
  anim->setDelayPerUnit(0.1f);
  anim->setRestoreOriginalFrame(true);
  s->runAction(zge::Animate::create(anim));
  stepFrames(1);
  EXPECT_EQ(s->getFrameName(), "zv_loadingquan.png");
  stepFrames(4);  // 0.114 s
  EXPECT_EQ(s->getFrameName(), "zv_loading_lian.png");
  // Nine frame times are 0.257 seconds, past the end at 0.2, so the sprite has gone back to the
  // frame it had before.
  stepFrames(5);
  EXPECT_EQ(s->getFrameName(), "ui_guanb0.png");
  EXPECT_TRUE(s->isFrameDisplayed(cache->spriteFrameByName("ui_guanb0.png")));
}

TEST_F(ActionsTest, TaggedActionsAndInstantsActOnTheirFirstStep) {
  auto* n = zge::Node::create();
  scene->addChild(n);
  // The two instants and the start of the delay share the first step. The long delay keeps the
  // sequence alive, so it can be found by its tag and then stopped.
  auto* a = zge::Sequence::create(zge::Hide::create(), zge::Place::create(Vec2(7, 8)), zge::DelayTime::create(5));
  a->setTag(42);
  n->runAction(a);
  stepFrames(1);
  EXPECT_FALSE(n->isVisible());
  EXPECT_EQ(n->getPosition(), Vec2(7, 8));
  EXPECT_EQ(n->getActionByTag(42), a);
  n->stopActionByTag(42);
  EXPECT_EQ(n->getActionByTag(42), nullptr);
  auto* p = zge::ProgressTimer::create(zge::Sprite::createWithSpriteFrameName("ui_guanb0.png"));
  scene->addChild(p);
  p->runAction(zge::EaseBounceOut::create(zge::ProgressTo::create(0.2f, 80)));
  stepFrames(10);
  // The ease bends the path but must end at exactly 1, so the value lands on 80.
  EXPECT_FLOAT_EQ(p->getPercentage(), 80);
}

// Loops of UINT_MAX are the engine's way of saying "for ever" (a loop count of -1): the frames
// still change at the animation's own pace.
TEST_F(ActionsTest, FrameAnimationWithHugeLoopCountStillTurnsItsFrames) {
  // The first two counts do not fit in a signed int. The third does, but its total of two frames
  // per loop, 3000000000, does not.
  for (unsigned loops : {0xFFFFFFFFu, 0x80000001u, 1500000000u}) {
    auto* s = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");
    scene->addChild(s);
    auto* anim = zge::Animation::create();
    ASSERT_TRUE(anim->addSpriteFrameWithName("zv_loadingquan.png"));
    ASSERT_TRUE(anim->addSpriteFrameWithName("zv_loading_lian.png"));
    anim->setDelayPerUnit(0.1f);
    anim->setLoops(loops);
    s->runAction(zge::Animate::create(anim));
    stepFrames(1);
    EXPECT_EQ(s->getFrameName(), "zv_loadingquan.png") << loops;
    stepFrames(5);  // 0.14 s
    EXPECT_EQ(s->getFrameName(), "zv_loading_lian.png") << loops;
    // Eight frame times are 0.229 seconds; less one loop of 0.2 this leaves 0.029, which is within
    // the first frame again.
    stepFrames(3);  // 0.23 s: the second loop
    EXPECT_EQ(s->getFrameName(), "zv_loadingquan.png") << loops;
    s->removeFromParent();
  }
}

}  // namespace
