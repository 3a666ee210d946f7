/*
 * Keeps a list of named observers and calls the matching ones inside the post itself. Removal only
 * clears an observer's alive flag; purge() erases the dead entries once no post is running.
 * Handlers may therefore add, remove or post again while the list is being walked. m_posting
 * counts the nested posts and m_dirty tells whether there is anything to erase.
 */
#include "platform/engine/NotificationCenter.h"

#include <algorithm>

#include "platform/engine/Ref.h"

namespace zge {

namespace {
constexpr size_t kPostedLimit = 100000;
}  // namespace

NotificationCenter* NotificationCenter::getInstance() {
  static NotificationCenter* c = new NotificationCenter();
  return c;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object) {
  if (hasObserver(target, name)) return;
  m_observers.push_back(std::make_unique<Observer>(Observer{target, selector, name, object}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
  for (auto& o : m_observers)
    if (o->alive && o->target == target && o->name == name) {
      o->alive = false;
      m_dirty = true;
    }
  purge();
}

int NotificationCenter::removeAllObservers(Ref* target) {
  int n = 0;
  for (auto& o : m_observers)
    if (o->alive && o->target == target) {
      o->alive = false;
      ++n;
    }
  if (n) m_dirty = true;
  purge();
  return n;
}

bool NotificationCenter::hasObserver(const Ref* target, std::string_view name) const {
  for (auto& o : m_observers)
    if (o->alive && o->target == target && o->name == name) return true;
  return false;
}

int NotificationCenter::observerCount(std::string_view name) const {
  int n = 0;
  for (auto& o : m_observers)
    if (o->alive && o->name == name) ++n;
  return n;
}

void NotificationCenter::postNotification(std::string_view name, Ref* object) {
  if (m_recordPosted) {
    // At 100,000 names the oldest 50,000 are dropped before the new one is added.
    if (m_posted.size() >= kPostedLimit) m_posted.erase(m_posted.begin(), m_posted.begin() + kPostedLimit / 2);
    m_posted.emplace_back(name);
  }
  ++m_posting;
  // By index over the observers there when the post began: additions are appended after them
  // and nothing is erased until the outermost post ends.
  const size_t n = m_observers.size();
  for (size_t i = 0; i < n; ++i) {
    // Each Observer has its own heap block, so o stays valid when a handler adds observers and the
    // vector reallocates.
    const Observer* o = m_observers[i].get();
    if (!o->alive || o->name != name) continue;
    // The objects are compared only when both sides give one: null in the observer or in the post
    // matches everything.
    if (o->object && object && o->object != object) continue;
    if (o->selector) (o->target->*(o->selector))(object);
  }
  --m_posting;
  purge();
}

void NotificationCenter::purge() {
  if (m_posting || !m_dirty) return;
  m_dirty = false;
  m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return !o->alive; }),
                    m_observers.end());
}

}  // namespace zge
