#include "platform/engine/NotificationCenter.h"

#include <algorithm>

#include "platform/engine/Ref.h"

namespace zge {

NotificationCenter* NotificationCenter::getInstance() {
  static NotificationCenter* c = new NotificationCenter();
  return c;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object) {
  if (hasObserver(target, name)) return;
  m_observers.push_back(std::make_shared<Observer>(Observer{target, selector, name, object}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
  for (auto& o : m_observers)
    if (o->alive && o->target == target && o->name == name) o->alive = false;
  purge();
}

int NotificationCenter::removeAllObservers(Ref* target) {
  int n = 0;
  for (auto& o : m_observers)
    if (o->alive && o->target == target) {
      o->alive = false;
      ++n;
    }
  purge();
  return n;
}

bool NotificationCenter::hasObserver(const Ref* target, const std::string& name) const {
  for (auto& o : m_observers)
    if (o->alive && o->target == target && o->name == name) return true;
  return false;
}

int NotificationCenter::observerCount(const std::string& name) const {
  int n = 0;
  for (auto& o : m_observers)
    if (o->alive && o->name == name) ++n;
  return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
  m_posted.push_back(name);
  if (m_posted.size() > 100000) m_posted.erase(m_posted.begin(), m_posted.begin() + 50000);
  ++m_posting;
  auto snapshot = m_observers;
  for (auto& o : snapshot) {
    if (!o->alive || o->name != name) continue;
    if (o->object && object && o->object != object) continue;
    if (o->selector) (o->target->*(o->selector))(object);
  }
  --m_posting;
  purge();
}

void NotificationCenter::purge() {
  if (m_posting) return;
  m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return !o->alive; }),
                    m_observers.end());
}

}  // namespace zge
