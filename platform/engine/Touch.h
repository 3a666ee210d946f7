// Targeted touch handlers and the keypad.
//
// Rules: handlers are served in ascending priority; at equal priority the later registration is
// served first. A handler that claims a touch in began receives that touch's moved, ended and
// cancelled; a claiming, swallowing handler keeps the touch from the handlers after it. Adding,
// removing or re-prioritising through the dispatcher while a touch is dispatched takes effect
// after that dispatch, but a handler removed during it is not called again. A handler's own
// setPriority changes the value without re-sorting: the handler keeps the place its priority
// had at registration or at the last re-sort, and new handlers are placed among those places.
// The dispatcher's setPriority re-sorts by the values. Moved, ended and cancelled go to every
// claimant of the touch, whatever the order has become since began; a claim ends with its touch.
// Delegates are retained while registered.
#pragma once
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace zge {

// Priority arithmetic that stops at the 32-bit limits instead of wrapping.
int addPriority(int a, int b);
int subPriority(int a, int b);

class Touch : public Ref {
 public:
  Touch() = default;
  static Touch* create(int id, const Vec2& designPoint);
  int getID() const { return m_id; }
  // Design coordinates, y up.
  Vec2 getLocation() const { return m_location; }
  Vec2 getPreviousLocation() const { return m_previous; }
  Vec2 getStartLocation() const { return m_start; }
  Vec2 getDelta() const { return m_location - m_previous; }
  // The first call also sets the start location.
  void setTouchInfo(int id, const Vec2& designPoint);

 private:
  int m_id = 0;
  bool m_started = false;
  Vec2 m_location, m_previous, m_start;
};

class Event {};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDelegate {
 public:
  virtual ~TouchDelegate() = default;
  virtual bool ccTouchBegan(Touch* touch, Event* event) {
    (void)touch, (void)event;
    return false;
  }
  virtual void ccTouchMoved(Touch* touch, Event* event) { (void)touch, (void)event; }
  virtual void ccTouchEnded(Touch* touch, Event* event) { (void)touch, (void)event; }
  virtual void ccTouchCancelled(Touch* touch, Event* event) { (void)touch, (void)event; }
};

class TouchHandler : public Ref {
 public:
  TouchDelegate* getDelegate() const { return m_delegate; }
  int getPriority() const { return m_priority; }
  // Direct change: the dispatcher's order stays as it is until the next re-sort.
  void setPriority(int p) { m_priority = p; }
  bool isSwallowsTouches() const { return m_swallows; }
  void setSwallowsTouches(bool s) { m_swallows = s; }
  bool hasClaimed(const Touch* t) const;

 private:
  friend class TouchDispatcher;
  TouchDelegate* m_delegate = nullptr;
  Ref* m_delegateRef = nullptr;
  int m_priority = 0;
  int m_place = 0;  // the priority it was sorted by; a direct setPriority leaves it
  bool m_swallows = false;
  bool m_alive = true;
  uint64_t m_order = 0;
  std::vector<const Touch*> m_claimed;
};
using TargetedTouchHandler = TouchHandler;

class TouchDispatcher {
 public:
  TouchDispatcher() = default;
  ~TouchDispatcher();
  void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
  void removeDelegate(TouchDelegate* delegate);
  void removeAllDelegates();
  // Sets the priority and re-sorts (after the dispatch in progress, if any).
  void setPriority(int priority, TouchDelegate* delegate);
  TouchHandler* findHandler(TouchDelegate* delegate) const;
  bool isDispatching() const { return m_dispatching > 0; }
  void setDispatchEvents(bool on) { m_enabled = on; }
  bool isDispatchEvents() const { return m_enabled; }
  // Live handlers in serving order.
  std::vector<TouchHandler*> handlers() const;

  void touchBegan(Touch* touch);
  void touchMoved(Touch* touch);
  void touchEnded(Touch* touch);
  void touchCancelled(Touch* touch);

 private:
  enum class Phase { Began, Moved, Ended, Cancelled };
  struct Change {
    enum Kind { Add, Remove, RemoveAll, Priority } kind;
    TouchDelegate* delegate;
    int priority;
    bool swallows;
    Ref* hold = nullptr;  // a pending addition keeps its delegate alive until it is applied
  };
  void dispatch(Touch* touch, Phase phase);
  void doAdd(TouchDelegate* d, int priority, bool swallows);
  void doRemove(TouchDelegate* d);
  void resort();
  void applyChanges();

  std::vector<TouchHandler*> m_handlers;
  std::vector<Change> m_pending;
  int m_dispatching = 0;
  bool m_enabled = true;
  uint64_t m_nextOrder = 0;
};

enum class KeypadMSG { Back, Menu };

class KeypadDelegate {
 public:
  virtual ~KeypadDelegate() = default;
  virtual void keyBackClicked() {}
  virtual void keyMenuClicked() {}
};

// Back and Menu go to every delegate in registration order; changes made during a delivery take
// effect after it (a delegate removed during it is still served in that delivery, and retained).
class KeypadDispatcher {
 public:
  ~KeypadDispatcher();
  void addDelegate(KeypadDelegate* delegate);
  void removeDelegate(KeypadDelegate* delegate);
  bool hasDelegate(const KeypadDelegate* delegate) const;
  size_t delegateCount() const { return m_delegates.size(); }
  // False when nobody was there to receive it.
  bool dispatchKeypadMSG(KeypadMSG msg);

 private:
  struct Entry {
    KeypadDelegate* delegate;
    Ref* ref;
  };
  void doAdd(KeypadDelegate* d);
  void doRemove(KeypadDelegate* d);
  std::vector<Entry> m_delegates;
  std::vector<std::pair<bool, KeypadDelegate*>> m_pending;  // (add?, delegate); an add is retained
  bool m_locked = false;
};

}  // namespace zge
