/*
 * Delivers each touch to a list of handlers kept in serving order, and the Back and Menu keys to a
 * list of delegates. The four touch entry points run one dispatch over a snapshot of the handlers;
 * a claim made in began is stored in the handler and decides who hears the later phases. Changes
 * asked of a dispatcher during a delivery wait in m_pending and are replayed in the order they
 * were asked once the outermost delivery ends. The keypad half works the same way, with a lock
 * flag where touches need a depth counter.
 */
#include "platform/engine/Touch.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace zge {

// The sum is formed in 64 bits, where two ints cannot overflow, and then clamped: INT_MAX plus 1
// gives INT_MAX.
int addPriority(int a, int b) {
  int64_t r = static_cast<int64_t>(a) + b;
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

// Clamping matters for negation too: 0 minus INT_MIN is one more than an int holds and gives
// INT_MAX.
int subPriority(int a, int b) {
  int64_t r = static_cast<int64_t>(a) - b;
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

Touch* Touch::create(int id, const Vec2& p) {
  auto* t = new Touch();
  t->setTouchInfo(id, p);
  t->autorelease();
  return t;
}

void Touch::setTouchInfo(int id, const Vec2& p) {
  m_id = id;
  // On the first call the previous location is the point itself, so the delta starts at zero.
  // Calls with (10,10) and then (15,12) give a delta of (5,2), while the start stays (10,10).
  m_previous = m_started ? m_location : p;
  m_location = p;
  if (!m_started) {
    m_start = p;
    m_started = true;
  }
}

bool TouchHandler::hasClaimed(const Touch* t) const {
  return std::find(m_claimed.begin(), m_claimed.end(), t) != m_claimed.end();
}

TouchDispatcher::~TouchDispatcher() {
  for (auto* h : m_handlers) {
    if (h->m_delegateRef) h->m_delegateRef->release();
    h->release();
  }
  // Additions that were never applied still own a reference to their delegate; the other kinds of
  // change carry a null hold.
  for (auto& c : m_pending)
    if (c.hold) c.hold->release();
}

// Dead handlers are skipped, so a delegate removed during a dispatch already counts as
// unregistered although its entry is still in the list.
TouchHandler* TouchDispatcher::findHandler(TouchDelegate* d) const {
  for (auto* h : m_handlers)
    if (h->m_alive && h->m_delegate == d) return h;
  return nullptr;
}

std::vector<TouchHandler*> TouchDispatcher::handlers() const {
  std::vector<TouchHandler*> out;
  for (auto* h : m_handlers)
    if (h->m_alive) out.push_back(h);
  return out;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallows) {
  if (!d) return;
  if (m_dispatching) {
    // Held until applied: the delegate may be released before the dispatch ends.
    Ref* hold = dynamic_cast<Ref*>(d);
    if (hold) hold->retain();
    m_pending.push_back({Change::Add, d, priority, swallows, hold});
    return;
  }
  doAdd(d, priority, swallows);
}

void TouchDispatcher::doAdd(TouchDelegate* d, int priority, bool swallows) {
  if (findHandler(d)) {
    log("touch delegate registered twice; ignored");
    return;
  }
  auto* h = new TouchHandler();
  h->m_delegate = d;
  // A delegate that is not a Ref gives null here and is not retained; its owner must then keep it
  // alive for as long as it is registered.
  h->m_delegateRef = dynamic_cast<Ref*>(d);
  if (h->m_delegateRef) h->m_delegateRef->retain();
  h->m_priority = priority;
  h->m_place = priority;
  h->m_swallows = swallows;
  // The counter only grows, so a larger number means a later registration; resort uses it to break
  // ties.
  h->m_order = ++m_nextOrder;
  // Before the first handler placed at a higher priority value and before those of the same
  // value. Places, not current values: a handler changed directly has not moved, and the list is
  // only in order by the priorities it was sorted by.
  size_t i = 0;
  while (i < m_handlers.size() && m_handlers[i]->m_place < priority) ++i;
  // With places 0, 5, 5, 10, a new handler of priority 5 goes in at index 1, ahead of both older
  // fives.
  m_handlers.insert(m_handlers.begin() + static_cast<std::ptrdiff_t>(i), h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
  if (!d) return;
  if (m_dispatching) {
    // Not called again in this dispatch; taken out of the list after it.
    for (auto* h : m_handlers)
      if (h->m_delegate == d) h->m_alive = false;
    // Queued even when no handler matched, because an addition of the same delegate may be waiting
    // earlier in the queue and has to be undone after it.
    m_pending.push_back({Change::Remove, d, 0, false});
    return;
  }
  doRemove(d);
}

void TouchDispatcher::doRemove(TouchDelegate* d) {
  for (auto it = m_handlers.begin(); it != m_handlers.end();) {
    if ((*it)->m_delegate == d) {
      TouchHandler* h = *it;
      it = m_handlers.erase(it);
      // Read before the handler is released, since that release may destroy the object holding the
      // pointer.
      Ref* ref = h->m_delegateRef;
      h->release();
      if (ref) ref->release();
    } else {
      ++it;
    }
  }
}

void TouchDispatcher::removeAllDelegates() {
  if (m_dispatching) {
    for (auto* h : m_handlers) h->m_alive = false;
    // An addition queued before this entry is removed by it, one queued later survives.
    m_pending.push_back({Change::RemoveAll, nullptr, 0, false});
    return;
  }
  // The list is emptied before anything is released, so a delegate whose destructor calls
  // removeDelegate finds nothing left to take out.
  auto all = std::move(m_handlers);
  m_handlers.clear();
  for (auto* h : all) {
    Ref* ref = h->m_delegateRef;
    h->release();
    if (ref) ref->release();
  }
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* d) {
  if (m_dispatching) {
    m_pending.push_back({Change::Priority, d, priority, false});
    return;
  }
  TouchHandler* h = findHandler(d);
  if (!h) return;
  h->m_priority = priority;
  resort();
}

// Makes every directly changed priority count. Lower places come first and, within one place, the
// higher order number: A (place 5, order 1), B (place 5, order 2) and C (place 0, order 3) end up
// as C, B, A.
void TouchDispatcher::resort() {
  for (auto* h : m_handlers) h->m_place = h->m_priority;
  std::stable_sort(m_handlers.begin(), m_handlers.end(), [](const TouchHandler* a, const TouchHandler* b) {
    if (a->m_place != b->m_place) return a->m_place < b->m_place;
    return a->m_order > b->m_order;
  });
}

// Runs with the dispatch count at zero, so the calls below act at once instead of queueing again.
void TouchDispatcher::applyChanges() {
  auto pending = std::move(m_pending);
  m_pending.clear();
  for (auto& c : pending) {
    switch (c.kind) {
      case Change::Add:
        doAdd(c.delegate, c.priority, c.swallows);
        break;
      case Change::Remove:
        doRemove(c.delegate);
        break;
      case Change::RemoveAll:
        removeAllDelegates();
        break;
      case Change::Priority:
        if (TouchHandler* h = findHandler(c.delegate)) {
          h->m_priority = c.priority;
          resort();
        }
        break;
    }
    // Dropped only after doAdd has taken its own reference, so the delegate does not die in
    // between. For an addition ignored as a duplicate this just returns the extra reference.
    if (c.hold) c.hold->release();
  }
}

void TouchDispatcher::touchBegan(Touch* t) { dispatch(t, Phase::Began); }
void TouchDispatcher::touchMoved(Touch* t) { dispatch(t, Phase::Moved); }
void TouchDispatcher::touchEnded(Touch* t) { dispatch(t, Phase::Ended); }
void TouchDispatcher::touchCancelled(Touch* t) { dispatch(t, Phase::Cancelled); }

void TouchDispatcher::dispatch(Touch* touch, Phase phase) {
  if (!touch || !m_enabled) return;
  RefPtr<Touch> keepTouch(touch);
  // A depth, not a flag: a handler may dispatch another touch from inside its callback.
  ++m_dispatching;
  // A snapshot: handlers added during the dispatch do not see this touch.
  std::vector<TouchHandler*> list = m_handlers;
  for (auto* h : list) h->retain();
  Event event;
  for (TouchHandler* h : list) {
    if (!h->m_alive) continue;
    RefPtr<Ref> keepDelegate(h->m_delegateRef);
    if (phase == Phase::Began) {
      bool claimed = h->m_delegate->ccTouchBegan(touch, &event);
      // A handler removed during its own began gets no claim, though its answer still counts for
      // swallowing. One entry per touch is enough for the single erase at the end to clear the
      // claim.
      if (claimed && h->m_alive && !h->hasClaimed(touch)) h->m_claimed.push_back(touch);
      // Swallowing decides who may claim; after began every claimant hears the rest, even when a
      // re-sort has since put a swallowing claimant in front of it.
      if (claimed && h->m_swallows) break;
    } else if (h->hasClaimed(touch)) {
      // The claim ends here, so a later touch at the same address is not taken for this one.
      if (phase == Phase::Ended || phase == Phase::Cancelled) {
        h->m_claimed.erase(std::find(h->m_claimed.begin(), h->m_claimed.end(), touch));
      }
      if (phase == Phase::Moved)
        h->m_delegate->ccTouchMoved(touch, &event);
      else if (phase == Phase::Ended)
        h->m_delegate->ccTouchEnded(touch, &event);
      else
        h->m_delegate->ccTouchCancelled(touch, &event);
    }
  }
  for (auto* h : list) h->release();
  // A nested dispatch leaves the count at 1 or more, so its changes wait until the outer loop has
  // finished too.
  if (--m_dispatching == 0) applyChanges();
}

KeypadDispatcher::~KeypadDispatcher() {
  for (auto& e : m_delegates)
    if (e.ref) e.ref->release();
  for (auto& p : m_pending)
    if (p.first)
      if (Ref* ref = dynamic_cast<Ref*>(p.second)) ref->release();
}

bool KeypadDispatcher::hasDelegate(const KeypadDelegate* d) const {
  for (auto& e : m_delegates)
    if (e.delegate == d) return true;
  return false;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
  if (!d) return;
  if (m_locked) {
    // Held until applied, like a registered delegate.
    if (Ref* ref = dynamic_cast<Ref*>(d)) ref->retain();
    m_pending.emplace_back(true, d);
    return;
  }
  doAdd(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
  if (!d) return;
  if (m_locked) {
    // Not retained, because doRemove only compares the pointer.
    m_pending.emplace_back(false, d);
    return;
  }
  doRemove(d);
}

void KeypadDispatcher::doAdd(KeypadDelegate* d) {
  // A second registration is silently ignored, so one removal is enough to unregister a delegate.
  if (hasDelegate(d)) return;
  Ref* ref = dynamic_cast<Ref*>(d);
  if (ref) ref->retain();
  m_delegates.push_back({d, ref});
}

void KeypadDispatcher::doRemove(KeypadDelegate* d) {
  for (auto it = m_delegates.begin(); it != m_delegates.end(); ++it) {
    if (it->delegate == d) {
      // The entry leaves the list before its reference is dropped, so a destructor that calls back
      // no longer finds it there.
      Ref* ref = it->ref;
      m_delegates.erase(it);
      if (ref) ref->release();
      return;
    }
  }
}

bool KeypadDispatcher::dispatchKeypadMSG(KeypadMSG msg) {
  if (m_locked) return false;  // a key pressed from inside a key handler waits for nothing
  m_locked = true;
  // The copy takes its own references and gives them up only after the queued changes are applied,
  // so a delegate removed by a key handler outlives the delivery.
  auto list = m_delegates;
  for (auto& e : list)
    if (e.ref) e.ref->retain();
  for (auto& e : list) {
    if (msg == KeypadMSG::Back)
      e.delegate->keyBackClicked();
    else
      e.delegate->keyMenuClicked();
  }
  m_locked = false;
  auto pending = std::move(m_pending);
  m_pending.clear();
  for (auto& p : pending) {
    if (p.first) {
      doAdd(p.second);
      if (Ref* ref = dynamic_cast<Ref*>(p.second)) ref->release();
    } else {
      doRemove(p.second);
    }
  }
  for (auto& e : list)
    if (e.ref) e.ref->release();
  // Tells that somebody was registered, not that the key was acted on.
  return !list.empty();
}

}  // namespace zge
