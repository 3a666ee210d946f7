/*
 * Feeds synthetic touches and key presses to the dispatchers and compares which delegates were
 * called, and in what order. Probes and key layers append "name:event" to one shared log, which
 * has to be cleared between scenarios. Their optional hooks run in the middle of a delivery, and
 * tests use them to add or remove delegates while others are still being served. Saturating
 * priority arithmetic, input queued for the next frame and a menu's hit testing are covered as
 * well.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"

namespace {

using zge::Director;
using zge::Touch;
using zge::TouchDispatcher;

std::vector<std::string> g_calls;

class Probe : public zge::Node, public zge::TouchDelegate {
 public:
  static Probe* make(const std::string& name, bool claims) {
    auto* p = new Probe();
    p->m_label = name;
    p->m_claims = claims;
    p->autorelease();
    return p;
  }
  bool ccTouchBegan(Touch*, zge::Event*) override {
    g_calls.push_back(m_label + ":began");
    // Runs while the dispatcher is walking its handlers, before the claim is returned, so whatever
    // the hook registers or removes happens mid-dispatch.
    if (onBegan) onBegan();
    return m_claims;
  }
  void ccTouchMoved(Touch*, zge::Event*) override { g_calls.push_back(m_label + ":moved"); }
  void ccTouchEnded(Touch*, zge::Event*) override { g_calls.push_back(m_label + ":ended"); }
  void ccTouchCancelled(Touch*, zge::Event*) override { g_calls.push_back(m_label + ":cancelled"); }
  std::function<void()> onBegan;

 private:
  std::string m_label;
  bool m_claims = false;
};

class TouchTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    g_calls.clear();
    // Drops every touch delegate after the base setup, so expected orders contain only what a test
    // adds.
    td()->removeAllDelegates();
  }
  TouchDispatcher* td() { return Director::getInstance()->getTouchDispatcher(); }
  // Picks the began entries out of the log and joins their names, each with a trailing space,
  // which is why the expected strings end in one.
  std::string began() {
    std::string out;
    for (auto& c : g_calls)
      if (c.size() > 6 && c.compare(c.size() - 6, 6, ":began") == 0) out += c.substr(0, c.size() - 6) + " ";
    return out;
  }
};

struct OrderCase {
  std::vector<int> priorities;  // registration order: a, b, c ...
  std::string expected;
};

// Lower values are served first, and among equals the latest registration leads. For {1, -1, 1,
// -1}, b and d share -1 and go first as "d b", followed by "c a" for the pair at 1.
TEST_F(TouchTest, ServesAscendingPriorityAndLaterRegistrationFirstOnTies) {
  // The INT_MIN and INT_MAX row needs a real comparison of values: ordering by subtracting one
  // from the other would overflow.
  const OrderCase cases[] = {
      {{0, -10, 10}, "b a c "},
      {{5, 5, 5}, "c b a "},
      {{-128, 0, -128}, "c a b "},
      {{INT_MIN, INT_MAX, 0}, "a c b "},
      {{1, -1, 1, -1}, "d b c a "},
  };
  for (const auto& tc : cases) {
    td()->removeAllDelegates();
    g_calls.clear();
    std::vector<zge::RefPtr<Probe>> keep;
    char name = 'a';
    for (int p : tc.priorities) {
      keep.emplace_back(Probe::make(std::string(1, name++), false));
      // Registered as swallowing, but these probes do not claim, so every one of them still sees
      // the tap.
      td()->addTargetedDelegate(keep.back().get(), p, true);
    }
    zge::tapAt({10, 10});
    EXPECT_EQ(began(), tc.expected);
  }
}

// Swallowing takes effect only together with a claim. Here a refuses, so it passes the touch on
// and hears nothing more; b claims without swallowing, so c is asked too, and both get the rest.
TEST_F(TouchTest, ClaimingSwallowerStopsTheTouchAndGetsTheRest) {
  zge::RefPtr<Probe> a(Probe::make("a", false)), b(Probe::make("b", true)), c(Probe::make("c", true));
  td()->addTargetedDelegate(a.get(), -5, true);  // swallows but does not claim: passes on
  td()->addTargetedDelegate(b.get(), 0, false);  // claims, does not swallow
  td()->addTargetedDelegate(c.get(), 5, true);
  zge::dragFrom({1, 1}, {10, 0}, 1);
  std::vector<std::string> want = {"a:began", "b:began", "c:began", "b:moved", "c:moved", "b:ended", "c:ended"};
  EXPECT_EQ(g_calls, want);

  g_calls.clear();
  // At -10, c comes before a (-5) and b (0). It claims and swallows, so neither of them sees the
  // tap.
  td()->setPriority(-10, c.get());  // now c swallows first
  zge::tapAt({1, 1});
  want = {"c:began", "c:ended"};
  EXPECT_EQ(g_calls, want);
}

// A removal silences the delegate at once, even though its turn was still to come, while an
// addition waits until the dispatch is over. That is why the first tap reaches a alone and the
// second reaches late (-50) before a (0).
TEST_F(TouchTest, ChangesDuringADispatchWaitForItsEnd) {
  zge::RefPtr<Probe> a(Probe::make("a", false)), b(Probe::make("b", false)), late(Probe::make("late", false));
  td()->addTargetedDelegate(a.get(), 0, false);
  td()->addTargetedDelegate(b.get(), 1, false);
  a->onBegan = [&] {
    td()->removeDelegate(b.get());                       // b is not called again
    td()->addTargetedDelegate(late.get(), -50, false);   // not served this touch
    EXPECT_TRUE(td()->isDispatching());
  };
  zge::tapAt({1, 1});
  EXPECT_EQ(began(), "a ");
  // Without this the second tap would remove and add the delegates again.
  a->onBegan = nullptr;
  g_calls.clear();
  zge::tapAt({1, 1});
  EXPECT_EQ(began(), "late a ");
  EXPECT_EQ(td()->findHandler(b.get()), nullptr);
}

TEST_F(TouchTest, DirectPriorityChangeDoesNotResortButDispatcherChangeDoes) {
  zge::RefPtr<Probe> a(Probe::make("a", false)), b(Probe::make("b", false));
  td()->addTargetedDelegate(a.get(), 0, false);
  td()->addTargetedDelegate(b.get(), 10, false);
  // Changes the stored value only: b now reads -100 but keeps its place behind a. The later call
  // through the dispatcher passes the same number and does move b to the front.
  td()->findHandler(b.get())->setPriority(-100);
  zge::tapAt({1, 1});
  EXPECT_EQ(began(), "a b ");
  EXPECT_EQ(td()->findHandler(b.get())->getPriority(), -100);
  g_calls.clear();
  td()->setPriority(-100, b.get());
  zge::tapAt({1, 1});
  EXPECT_EQ(began(), "b a ");
}

TEST_F(TouchTest, DelegatesAreRetainedWhileRegistered) {
  Probe* p = Probe::make("p", false);
  // The reference count is compared with its value before registration, so the test does not
  // depend on who else holds the probe.
  unsigned before = p->getReferenceCount();
  td()->addTargetedDelegate(p, 0, true);
  EXPECT_EQ(p->getReferenceCount(), before + 1);
  td()->removeDelegate(p);
  EXPECT_EQ(p->getReferenceCount(), before);
}

// Sums and differences stop at the int limits, since signed overflow is undefined. 0 - INT_MIN
// would be one more than INT_MAX and so gives INT_MAX; -1024 - -1025 stays an ordinary 1.
TEST(PriorityArithmetic, Saturates) {
  struct {
    int a, b, sum, diff;
  } cases[] = {
      {INT_MIN, 1, INT_MIN + 1, INT_MIN},
      {INT_MIN, -1, INT_MIN, INT_MIN + 1},
      {INT_MAX, 1, INT_MAX, INT_MAX - 1},
      {-1024, -1025, -2049, 1},
      {0, INT_MIN, INT_MIN, INT_MAX},
  };
  for (auto& c : cases) {
    EXPECT_EQ(zge::addPriority(c.a, c.b), c.sum) << c.a << "+" << c.b;
    EXPECT_EQ(zge::subPriority(c.a, c.b), c.diff) << c.a << "-" << c.b;
  }
}

// Layer that logs the back and menu keys to the same log as the probes. It hears them only while
// its keypad is enabled and it is in the scene.
class KeyProbe : public zge::Layer {
 public:
  static KeyProbe* make(const std::string& n) {
    auto* k = new KeyProbe();
    k->m_n = n;
    k->autorelease();
    return k;
  }
  void keyBackClicked() override {
    g_calls.push_back(m_n + ":back");
    if (onBack) onBack();
  }
  void keyMenuClicked() override { g_calls.push_back(m_n + ":menu"); }
  std::function<void()> onBack;
  std::string m_n;
};

// Keys are not swallowed: each registered layer gets the press, in order of registration. Layer a
// registers on entering the scene, b and c when enabled afterwards, which gives a, b, c.
TEST_F(TouchTest, BackGoesToEveryKeypadLayerInRegistrationOrder) {
  zge::Scene* scene = zge::Scene::create();
  Director::getInstance()->runWithScene(scene);
  stepFrames(1);
  KeyProbe *a = KeyProbe::make("a"), *b = KeyProbe::make("b"), *c = KeyProbe::make("c");
  a->setKeypadEnabled(true);  // before entering: registers on enter
  scene->addChild(a);
  scene->addChild(b);
  b->setKeypadEnabled(true);
  scene->addChild(c);
  c->setKeypadEnabled(true);
  a->onBack = [&] {
    c->setKeypadEnabled(false);  // still served in this delivery
    // x joins without enabling its keypad, so it appears in none of the later presses.
    scene->addChild(KeyProbe::make("x"));
  };
  zge::pressBack();
  std::vector<std::string> want = {"a:back", "b:back", "c:back"};
  EXPECT_EQ(g_calls, want);
  g_calls.clear();
  a->onBack = nullptr;
  zge::pressBack();
  want = {"a:back", "b:back"};
  EXPECT_EQ(g_calls, want);
  g_calls.clear();
  b->removeFromParent();  // leaving the scene unregisters
  zge::pressMenu();
  want = {"a:menu"};
  EXPECT_EQ(g_calls, want);
}

// Registered and released again inside a delivery: gone by the time the delivery ends.
struct ShortLived : zge::Ref, zge::TouchDelegate, zge::KeypadDelegate {
  // The flag lives outside the object, so a test can still read it once the object is destroyed.
  explicit ShortLived(bool* alive) : m_alive(alive) { *m_alive = true; }
  ~ShortLived() override { *m_alive = false; }
  bool* m_alive;
};

// A delegate is created, added, removed and released within one callback. Any pending change must
// hold its own reference while it waits, and let go of it by the end of the delivery; the flag
// then shows that the object is gone.
TEST_F(TouchTest, DelegateAddedAndDroppedDuringADeliveryIsNotTouchedAfterwards) {
  struct Case {
    const char* name;
    bool keypad;
  };
  const Case cases[] = {{"touch", false}, {"keypad", true}};
  zge::Scene* scene = zge::Scene::create();
  Director::getInstance()->runWithScene(scene);
  stepFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool alive = false;
    auto* kd = Director::getInstance()->getKeypadDispatcher();
    // Taken as a baseline, so that delegates registered before this case do not affect the check.
    const size_t keyDelegates = kd->delegateCount();
    auto makeAndDrop = [&] {
      auto* gone = new ShortLived(&alive);
      if (c.keypad) {
        kd->addDelegate(gone);
        kd->removeDelegate(gone);
      } else {
        td()->addTargetedDelegate(gone, 0, false);
        td()->removeDelegate(gone);
      }
      gone->release();  // the caller's reference: only a pending change may still hold it
    };
    zge::RefPtr<Probe> a(Probe::make("a", false));
    KeyProbe* k = KeyProbe::make("k");
    if (c.keypad) {
      scene->addChild(k);
      k->setKeypadEnabled(true);
      k->onBack = makeAndDrop;
      zge::pressBack();
      // The dropped delegate must leave no entry, so the count grows by k only.
      EXPECT_EQ(kd->delegateCount(), keyDelegates + 1);  // k alone
      // The hook refers to locals of this loop pass, so it is cleared before they go out of scope;
      // the touch branch does the same.
      k->onBack = nullptr;
      k->removeFromParent();
    } else {
      td()->addTargetedDelegate(a.get(), 0, false);
      a->onBegan = makeAndDrop;
      zge::tapAt({1, 1});
      EXPECT_EQ(td()->handlers().size(), 1u);
      a->onBegan = nullptr;
      td()->removeDelegate(a.get());
    }
    EXPECT_FALSE(alive);
  }
}

TEST_F(TouchTest, QueuedInputArrivesAtTheNextFrame) {
  zge::RefPtr<Probe> a(Probe::make("a", true));
  td()->addTargetedDelegate(a.get(), 0, true);
  Director::getInstance()->queueTouch(zge::TouchPhase::Began, 3, 100, 100);
  Director::getInstance()->queueTouch(zge::TouchPhase::Ended, 3, 100, 100);
  // Queueing alone calls nobody. Both phases wait for the next frame and are then delivered in the
  // order they were queued.
  EXPECT_TRUE(g_calls.empty());
  stepFrames(1);
  std::vector<std::string> want = {"a:began", "a:ended"};
  EXPECT_EQ(g_calls, want);
}

class MenuTarget : public zge::Ref {
 public:
  void hit(zge::Ref*) { ++hits; }
  int hits = 0;
};

TEST_F(TouchTest, MenuTakesTouchesOnVisibleEnabledItemsOnly) {
  zge::Scene* scene = zge::Scene::create();
  Director::getInstance()->replaceScene(scene);
  stepFrames(1);
  zge::RefPtr<MenuTarget> target(new MenuTarget());
  // Gives up the reference from new, leaving the RefPtr as the only owner.
  target->release();
  auto* normal = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");
  ASSERT_NE(normal, nullptr);
  auto* item = zge::MenuItemSprite::create(normal, zge::Sprite::createWithSpriteFrameName("ui_guanb0.png"),
                                           target.get(), menu_selector(MenuTarget::hit));
  auto* menu = zge::Menu::create(item);
  scene->addChild(menu);
  auto* handler = td()->findHandler(menu);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->getPriority(), -128);
  EXPECT_TRUE(handler->isSwallowsTouches());

  // Sits at 0, after the menu at -128, and claims whatever reaches it. A began from "behind"
  // therefore means the menu let the touch pass.
  zge::RefPtr<Probe> behind(Probe::make("behind", true));
  td()->addTargetedDelegate(behind.get(), 0, true);
  EXPECT_TRUE(zge::tapNode(item));
  EXPECT_EQ(target->hits, 1);
  EXPECT_EQ(began(), "");  // swallowed

  // Slides off the item before lifting: no activation.
  zge::dragNode(item, {300, 0});
  EXPECT_EQ(target->hits, 1);

  item->setEnabled(false);
  zge::tapNode(item);
  // Enabled again before the menu is hidden, so the next tap fails to hit for one reason only:
  // visibility.
  item->setEnabled(true);
  menu->setVisible(false);
  zge::tapNode(item);
  EXPECT_EQ(target->hits, 1);
  // One entry for the disabled item and one for the hidden menu. The drag that slid off the item
  // adds none, because the menu had already swallowed its began.
  EXPECT_EQ(began(), "behind behind ");
}

}  // namespace
