// Named notifications. A post is synchronous and calls the matching observers in registration
// order; an observer added during a post is called from the next post; an observer removed
// during a post is not called after its removal; adding the same target and name twice keeps
// one. Targets are not retained. A post allocates nothing: the names posted are recorded only
// while a test asks for them (setRecordPosted).
#pragma once
#include <memory>
#include <string>
#include <string_view>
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
  void postNotification(std::string_view name, Ref* object = nullptr);
  bool hasObserver(const Ref* target, std::string_view name) const;
  int observerCount(std::string_view name) const;
  // Tests: keeps every name posted from now on, in order, until switched off (the oldest half
  // goes when the record passes 100,000 names).
  void setRecordPosted(bool on) { m_recordPosted = on; }
  bool recordsPosted() const { return m_recordPosted; }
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
  // Stays in place while a post runs (removal only marks it); dropped after the outermost post.
  std::vector<std::unique_ptr<Observer>> m_observers;
  std::vector<std::string> m_posted;
  bool m_recordPosted = false;
  int m_posting = 0;
  bool m_dirty = false;
  void purge();
};

}  // namespace zge
