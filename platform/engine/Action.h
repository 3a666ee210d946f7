// Actions and the action manager.
//
// Rules: an interval action's first step counts as time 0, later steps add their dt; it
// interpolates by elapsed / duration clamped to 1, and a duration of 0 completes on its first step.
// Instant actions act on their first step. Sequence and spawn split time by their children's
// durations; repeat-forever carries the overshoot of a finished repetition into the next one and
// restarts at most once per frame.
#pragma once
#include <functional>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Selectors.h"

namespace zge {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual bool isDone() const { return true; }
  virtual void step(float dt) { (void)dt; }
  virtual void update(float t) { (void)t; }
  Node* getTarget() const { return m_target; }
  Node* getOriginalTarget() const { return m_originalTarget; }
  int getTag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }

 protected:
  Node* m_target = nullptr;
  Node* m_originalTarget = nullptr;
  int m_tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return m_duration; }
  void setDuration(float d) { m_duration = d; }
  // The action run backwards (autoreleased), or null for one that has no reverse.
  virtual FiniteTimeAction* reverse() const { return nullptr; }

 protected:
  float m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return m_elapsed >= m_duration; }
  float getElapsed() const { return m_elapsed; }

 protected:
  float m_elapsed = 0;
  bool m_firstTick = true;
};

class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return true; }
  void step(float dt) override;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  FiniteTimeAction* reverse() const override { return create(m_duration); }
};

// Calls a function, or a member of a target that it retains while pending.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  static CallFunc* create(Ref* target, SEL_CallFunc selector);
  ~CallFunc() override;
  // Each run (also each repetition) calls once.
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  std::function<void()> m_fn;
  Ref* m_selectorTarget = nullptr;
  SEL_CallFunc m_selector = nullptr;
  bool m_done = false;
};

// Calls with the node that runs the action (and optional data).
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
  static CallFuncN* create(Ref* target, SEL_CallFuncND selector, void* data);
  ~CallFuncN() override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  std::function<void(Node*)> m_fn;
  Ref* m_selectorTarget = nullptr;
  SEL_CallFuncN m_selector = nullptr;
  SEL_CallFuncND m_selectorND = nullptr;
  void* m_data = nullptr;
  bool m_done = false;
};

class Sequence : public ActionInterval {
 public:
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  template <typename... A>
  static Sequence* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  ~Sequence() override;
  FiniteTimeAction* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<float> m_starts;
  size_t m_index = 0;
  bool m_started = false;
};

class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <typename... A>
  static Spawn* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  ~Spawn() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<bool> m_finished;
};

class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isDone() const override { return m_done >= m_times; }

 private:
  FiniteTimeAction* m_inner = nullptr;
  unsigned m_times = 1;
  unsigned m_done = 0;
};

class RepeatForever : public Action {
 public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }

 private:
  ActionInterval* m_inner = nullptr;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  void update(float t) override;
};

class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  void update(float t) override;

 private:
  bool m_cleanup = true;
};

// Runs every node's actions; a target is retained while it has actions.
class ActionManager {
 public:
  ~ActionManager();
  void addAction(Action* action, Node* target, bool paused);
  void removeAllActionsFromTarget(Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  unsigned numberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  void removeAllActions();
  void update(float dt);

 private:
  struct Element {
    Node* target = nullptr;
    std::vector<Action*> actions;
    bool paused = false;
  };
  Element* find(const Node* target) const;
  void purge();

  std::vector<Element*> m_elements;
  std::vector<Action*> m_removed;  // stopped during update, released after it
  bool m_inUpdate = false;
};

}  // namespace zge
