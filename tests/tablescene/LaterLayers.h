// Recording stand-ins for the table layers whose classes come later (turn timer, banker marker,
// auto-play overlay, shuffle, end-of-hand animations, break-through show, table tips, result
// screen), put into the hub's slots for one test and taken out again.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "table/SceneView.h"

namespace tablescene {

// One countdown as the clock was asked for it.
struct Countdown {
  // DingZhu marks a call to dingZhuCountDown, which is given no seat, so the recorder stores seat
  // 0 for it.
  enum Kind { Player, DingZhu } kind;
  int seat;  // view chair; 0 for the own burying or first-lead clock
  int seconds;
  bool operator==(const Countdown& o) const { return kind == o.kind && seat == o.seat && seconds == o.seconds; }
};

// Lets a failed comparison of countdown lists print readable entries, for example "player(1, 16)"
// or "dingZhu(0, 40)".
inline std::ostream& operator<<(std::ostream& os, const Countdown& c) {
  return os << (c.kind == Countdown::DingZhu ? "dingZhu(" : "player(") << c.seat << ", " << c.seconds << ")";
}

// Keeps the countdown requests in call order, repeats included. Nothing in here empties the list,
// so a test that wants the requests of one step clears it first.
class FakeTimer : public zge::Node, public ITurnTimer {
 public:
  // The recorder is its own node, so what the hub gets from the interface is the same object the
  // test reads.
  zge::Node* node() override { return this; }
  // The last argument is dropped, so no test can check it through this recorder.
  void playerCountDown(int seat, int seconds, bool) override {
    countdowns.push_back({Countdown::Player, seat, seconds});
    running = true;
  }
  void dingZhuCountDown(int seconds) override {
    countdowns.push_back({Countdown::DingZhu, 0, seconds});
    running = true;
  }
  void updateTimerPosition() override { ++lowered; }
  // Hiding stops the clock but leaves the recorded countdowns in place.
  void hidenCountDown() override {
    running = false;
    ++hidden;
  }
  void setTuoGuan(bool on) override { autoPlay = on; }
  std::vector<Countdown> countdowns;
  bool running = false;
  bool autoPlay = false;
  int lowered = 0, hidden = 0;
};

class FakeBanker : public zge::Node, public IBankerMarker {
 public:
  zge::Node* node() override { return this; }
  void setZZTViewData(SceneData* d) override { data = d; }
  void showZhuangJiaTag() override {
    ++shown;
    // The seat is copied when the tag is shown, so a later change of the banker does not alter it.
    // It stays -1 if the scene data was not set beforehand.
    seat = data ? data->m_WBanker : -1;
  }
  SceneData* data = nullptr;
  int shown = 0;
  int seat = -1;
};

class FakeTrustee : public zge::Node, public ITrusteeOverlay {
 public:
  zge::Node* node() override { return this; }
  void setVisible(bool v) override {
    // Only a change from hidden to visible counts, so showing an overlay that is already up adds
    // nothing. The test must come before the base call, which changes the state it reads.
    if (v && !isVisible()) ++timesShown;
    zge::Node::setVisible(v);
  }
  void resert() override { ++resets; }
  int timesShown = 0, resets = 0;
};

class FakeShuffle : public zge::Node, public IShuffleAnim {
 public:
  zge::Node* node() override { return this; }
  void showShuffleCardAnim() override { shuffling = true; }
  void stopShuffleCardAnim() override { shuffling = false; }
  bool shuffling = false;
};

class FakeEndAnims : public zge::Node, public IEndAnimations {
 public:
  zge::Node* node() override { return this; }
  void setAAViewData(SceneData* d) override { data = d; }
  void showGameResult() override { ++shown; }
  SceneData* data = nullptr;
  int shown = 0;
};

class FakeBreakThrough : public zge::Node, public IBreakThrough {
 public:
  explicit FakeBreakThrough(int s) : seat(s) {}
  zge::Node* node() override { return this; }
  void showAnim(SceneData* d) override { data = d; }
  int seat;
  SceneData* data = nullptr;
};

// A test sets hasTask and complete to choose what the hub is told, and the counters record what
// the hub then asked for.
class FakeTips : public zge::Node, public ITableTips {
 public:
  zge::Node* node() override { return this; }
  bool hasTaskToShow() override { return hasTask; }
  void showTask() override { ++tasksShown; }
  void delayOpera() override { ++handStarts; }
  bool getTaskComplete() override { return complete; }
  void showWishAction() override {
    // The finished task is used up by its show, so a second query answers false and wishes stays
    // at 1 unless a test sets complete again.
    complete = false;
    ++wishes;
  }
  bool hasTask = false, complete = false;
  int tasksShown = 0, handStarts = 0, wishes = 0;
};

// Fills every slot with a recorder; the last one of each kind built is kept for the test to read.
struct LaterLayers {
  // The slot functions capture this, so the object has to stay at its address for as long as the
  // hub may call them. Construct it before the table is entered, since a table layer built earlier
  // would not come from these slots.
  LaterLayers() {
    TableLayerSlots& s = tableLayerSlots();
    s.turnTimer = [this](TRQUserInfoFromSprite*, TRQUserInfoFromSprite*, TRQUserInfoFromSprite*, PlayerPokerManager*) {
      timer = make<FakeTimer>();
      return timer;
    };
    // The assignment both stores the typed pointer for the test and yields the value returned to
    // the hub.
    s.bankerMarker = [this] { return banker = make<FakeBanker>(); };
    s.trusteeOverlay = [this] { return trustee = make<FakeTrustee>(); };
    s.shuffleAnim = [this] { return shuffle = make<FakeShuffle>(); };
    s.endAnimations = [this] { return endAnims = make<FakeEndAnims>(); };
    s.tableTips = [this] { return tips = make<FakeTips>(); };
    // Built by hand because make() passes no constructor argument. The list of seats shows how
    // many shows were asked for and in which order, while the pointer keeps just the latest.
    s.breakThrough = [this](int seat) {
      breakThrough = new FakeBreakThrough(seat);
      breakThrough->autorelease();
      breakThroughSeats.push_back(seat);
      return breakThrough;
    };
    s.resultScreen = [this](SceneData* d) {
      // The pointer itself is kept, not a copy, so a test can check that the screen received the
      // shared scene data.
      resultData = d;
      zge::Layer* l = zge::Layer::create();
      l->setName("result");
      return l;
    };
    s.changeAccount = [this] { ++accountChanges; };
  }
  // Assigning an empty set of slots drops the functions that captured this object before it goes
  // away.
  ~LaterLayers() { tableLayerSlots() = TableLayerSlots(); }
  template <typename T>
  static T* make() {
    T* t = new T();
    // The creating reference is handed to the autorelease pool, so the node lives on only while
    // something else, such as its parent, retains it.
    t->autorelease();
    return t;
  }

  // These pointers are null until the hub calls the matching slot, and a rebuilt table replaces
  // them. They hold no reference, so they must not be followed once the table that owned the nodes
  // is gone.
  FakeTimer* timer = nullptr;
  FakeBanker* banker = nullptr;
  FakeTrustee* trustee = nullptr;
  FakeShuffle* shuffle = nullptr;
  FakeEndAnims* endAnims = nullptr;
  FakeTips* tips = nullptr;
  FakeBreakThrough* breakThrough = nullptr;
  std::vector<int> breakThroughSeats;
  SceneData* resultData = nullptr;
  int accountChanges = 0;
};

}  // namespace tablescene
