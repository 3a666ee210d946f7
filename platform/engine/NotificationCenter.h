// Named notifications. A post is synchronous and calls the matching observers in registration
// order; an observer removed during a post is not called after its removal; adding the same
// target and name twice keeps one. Targets are not retained.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Selectors.h"

namespace zge {

class Ref;

class NotificationCenter {
 public:
  static NotificationCenter* getInstance();
  void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object = nullptr);
  void removeObserver(Ref* target, const std::string& name);
  int removeAllObservers(Ref* target);
  void postNotification(const std::string& name, Ref* object = nullptr);
  bool hasObserver(const Ref* target, const std::string& name) const;
  int observerCount(const std::string& name) const;
  // Every name posted since the last clear, in order (tests).
  const std::vector<std::string>& postedNames() const { return m_posted; }
  void clearPosted() { m_posted.clear(); }

 private:
  struct Observer {
    Ref* target;
    SEL_CallFuncO selector;
    std::string name;
    Ref* object;
    bool alive = true;
  };
  std::vector<std::shared_ptr<Observer>> m_observers;
  std::vector<std::string> m_posted;
  int m_posting = 0;
  void purge();
};

}  // namespace zge
