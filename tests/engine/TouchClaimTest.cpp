// Who hears the rest of a touch after the order changed under it, and where a new handler lands
// when some handlers had their priority changed directly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"

namespace {

using zge::Director;
using zge::Touch;
using zge::TouchDispatcher;

// Calls from all Fingers in the order they happen, as "name:phase". It outlives a single test, so
// it is cleared in SetUp and again between scenarios.
std::vector<std::string> g_seen;

// Touch delegate that logs each callback and answers began with a preset claim. Whether it
// swallows is not its own property: that is the last argument of addTargetedDelegate, so one
// Finger can play either role.
class Finger : public zge::Node, public zge::TouchDelegate {
 public:
  // The autorelease pool takes over the creating reference, so callers wrap the result in a RefPtr
  // to keep it alive for the whole test.
  static Finger* make(const std::string& name, bool claims) {
    auto* f = new Finger();
    f->m_name = name;
    f->m_claims = claims;
    f->autorelease();
    return f;
  }
  bool ccTouchBegan(Touch* t, zge::Event*) override {
    g_seen.push_back(m_name + ":began");
    touch.reset(t);
    return m_claims;
  }
  void ccTouchMoved(Touch*, zge::Event*) override {
    g_seen.push_back(m_name + ":moved");
    // The hook runs inside the dispatch, after the call was logged, so tests can change the order
    // while handlers are still being served.
    if (onMoved) onMoved();
  }
  void ccTouchEnded(Touch*, zge::Event*) override { g_seen.push_back(m_name + ":ended"); }
  void ccTouchCancelled(Touch*, zge::Event*) override { g_seen.push_back(m_name + ":cancelled"); }
  void setClaims(bool c) { m_claims = c; }
  zge::RefPtr<Touch> touch;  // the last touch seen, kept so its address is not reused
  std::function<void()> onMoved;

 private:
  std::string m_name;
  bool m_claims = false;
};

class TouchClaimTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    g_seen.clear();
    // Leaves the dispatcher empty, so that only handlers added by the test can claim or swallow a
    // touch.
    td()->removeAllDelegates();
  }
  static TouchDispatcher* td() { return Director::getInstance()->getTouchDispatcher(); }
  // Reduces the log to the names that got a began, each followed by a space. The 6 is the length
  // of ":began": "M:began" gives "M ", while "M:ended" adds nothing.
  static std::string beganOrder() {
    std::string out;
    for (const auto& s : g_seen)
      if (s.size() > 6 && s.compare(s.size() - 6, 6, ":began") == 0) out += s.substr(0, s.size() - 6) + " ";
    return out;
  }
};

// Claims are settled at began, when watcher (0) is served before taker (5). Moving taker to -10
// puts a swallower in front, but swallowing then must not cut watcher off from a touch it already
// holds: both get the later moves and the end, in the new order.
TEST_F(TouchClaimTest, EveryClaimantHearsTheRestOfItsTouchAfterASwallowerIsMovedAheadOfIt) {
  struct Case {
    const char* name;
    bool duringDispatch;  // re-sorted from inside a moved handler (applied after that dispatch)
    zge::TouchPhase last;
    std::vector<std::string> want;
  };
  // The cases differ in when the new order shows. Re-sorted between moves, taker leads in the
  // first move already; re-sorted inside watcher's moved handler, the first move keeps the old
  // order and only the second starts with taker.
  const Case cases[] = {
      {"re-sorted between two moves, ended",
       false,
       zge::TouchPhase::Ended,
       {"watcher:began", "taker:began", "taker:moved", "watcher:moved", "taker:moved", "watcher:moved",
        "taker:ended", "watcher:ended"}},
      {"re-sorted between two moves, cancelled",
       false,
       zge::TouchPhase::Cancelled,
       {"watcher:began", "taker:began", "taker:moved", "watcher:moved", "taker:moved", "watcher:moved",
        "taker:cancelled", "watcher:cancelled"}},
      {"re-sorted inside a moved handler, ended",
       true,
       zge::TouchPhase::Ended,
       {"watcher:began", "taker:began", "watcher:moved", "taker:moved", "taker:moved", "watcher:moved",
        "taker:ended", "watcher:ended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    td()->removeAllDelegates();
    g_seen.clear();
    zge::RefPtr<Finger> watcher(Finger::make("watcher", true));  // claims, lets the touch on
    zge::RefPtr<Finger> taker(Finger::make("taker", true));      // claims and swallows
    td()->addTargetedDelegate(watcher.get(), 0, false);
    td()->addTargetedDelegate(taker.get(), 5, true);

    Director* d = Director::getInstance();
    d->handleTouch(zge::TouchPhase::Began, 1, {10, 10});
    if (c.duringDispatch)
      watcher->onMoved = [&] { td()->setPriority(-10, taker.get()); };
    else
      td()->setPriority(-10, taker.get());
    d->handleTouch(zge::TouchPhase::Moved, 1, {12, 10});
    // Stops the second move from re-sorting again, and drops a lambda that refers to locals of
    // this loop pass.
    watcher->onMoved = nullptr;
    d->handleTouch(zge::TouchPhase::Moved, 1, {14, 10});
    d->handleTouch(c.last, 1, {14, 10});
    EXPECT_EQ(g_seen, c.want);

    // The claims ended with the touch.
    ASSERT_TRUE(watcher->touch);
    EXPECT_FALSE(td()->findHandler(watcher.get())->hasClaimed(watcher->touch.get()));
    EXPECT_FALSE(td()->findHandler(taker.get())->hasClaimed(taker->touch.get()));
  }
}

// The same Touch object is pressed twice, so a claim left behind from the first press would match
// the second by address. The re-sort before the first end puts the swallower in front, and
// watcher's claim must be cleared even so.
TEST_F(TouchClaimTest, AClaimNeverCarriesOverToALaterTouch) {
  zge::RefPtr<Finger> watcher(Finger::make("watcher", true));
  zge::RefPtr<Finger> taker(Finger::make("taker", true));
  td()->addTargetedDelegate(watcher.get(), 0, false);
  td()->addTargetedDelegate(taker.get(), 5, true);
  // One touch object for both presses, as a platform that recycles its touches would give.
  zge::RefPtr<Touch> t(Touch::create(1, {10, 10}));
  td()->touchBegan(t.get());
  td()->setPriority(-10, taker.get());
  td()->touchEnded(t.get());

  g_seen.clear();
  watcher->setClaims(false);
  taker->setClaims(false);
  // Taker is served first at -10 and is registered as swallowing, but it refuses the touch, so
  // watcher is still asked.
  td()->touchBegan(t.get());
  td()->touchMoved(t.get());
  td()->touchEnded(t.get());
  std::vector<std::string> want = {"taker:began", "watcher:began"};
  EXPECT_EQ(g_seen, want) << "nobody claimed the second touch, so nobody hears its moves or end";
}

// A priority written on the handler itself changes the value but not its place, so the list may be
// out of order when X arrives. The expected places fit one rule: X goes right behind the last
// handler with a lower value. With M at -128 standing before D at -1024, X at -500 lands behind D,
// giving "M D X".
TEST_F(TouchClaimTest, AdditionLandsInOrderAmongHandlersWhosePriorityWasChangedDirectly) {
  struct Reg {
    const char* name;
    int priority;
  };
  struct Case {
    const char* name;
    std::vector<Reg> registered;
    std::vector<Reg> resorted;  // through the dispatcher
    std::vector<Reg> direct;    // on the handler itself
    Reg added;
    const char* order;
    const char* afterResort;  // once the dispatcher sorts again, by the values
  };
  const Case cases[] = {
      // The dialog's content between two lifts: back at -128 by hand, still in front of the dialog.
      {"raised in place, added between", {{"D", -1024}, {"M", -128}}, {{"M", -1153}}, {{"M", -128}}, {"X", -500},
       "M D X ", "D X M "},
      {"raised in place, added at the raised value", {{"D", -1024}, {"M", -128}}, {{"M", -1153}}, {{"M", -128}},
       {"X", -128}, "M D X ", "D X M "},
      {"raised in place, added below all", {{"D", -1024}, {"M", -128}}, {{"M", -1153}}, {{"M", -128}},
       {"X", -2048}, "X M D ", "X D M "},
      // A handler lowered by hand keeps its place until the next re-sort; others go round it.
      {"lowered in place", {{"A", 0}, {"B", 10}, {"C", 20}}, {}, {{"B", -100}}, {"X", 15}, "A B X C ",
       "B A X C "},
      {"nothing changed by hand", {{"A", 0}, {"B", 10}}, {}, {}, {"X", 10}, "A X B ", "A X B "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    td()->removeAllDelegates();
    g_seen.clear();
    // Owns the Fingers for this case. byName holds plain pointers, which stay valid when this
    // vector grows because only the RefPtrs move.
    std::vector<zge::RefPtr<Finger>> keep;
    std::vector<std::pair<std::string, Finger*>> byName;
    for (const Reg& r : c.registered) {
      keep.emplace_back(Finger::make(r.name, false));
      byName.emplace_back(r.name, keep.back().get());
      td()->addTargetedDelegate(keep.back().get(), r.priority, false);
    }
    auto named = [&](const std::string& n) {
      for (auto& p : byName)
        if (p.first == n) return p.second;
      return static_cast<Finger*>(nullptr);
    };
    // Dispatcher changes come first since they sort; the direct changes after them must leave the
    // list as it stands.
    for (const Reg& r : c.resorted) td()->setPriority(r.priority, named(r.name));
    for (const Reg& r : c.direct) td()->findHandler(named(r.name))->setPriority(r.priority);
    keep.emplace_back(Finger::make(c.added.name, false));
    td()->addTargetedDelegate(keep.back().get(), c.added.priority, false);
    Finger* added = keep.back().get();
    // No Finger claims, so the tap passes through the whole list and the log shows its full order.
    zge::tapAt({10, 10});
    EXPECT_EQ(beganOrder(), c.order);
    g_seen.clear();
    // Sets X to the value it already has. Going through the dispatcher is enough to sort the list
    // again, now by the values written by hand; at the tie of -128, X comes before the earlier M.
    td()->setPriority(c.added.priority, added);
    zge::tapAt({10, 10});
    EXPECT_EQ(beganOrder(), c.afterResort);
  }
}

}  // namespace
