// Roots of the program's non-engine objects and its singletons.
#pragma once

// Tells the event bus that an object is gone: its registrations are never called again, also by
// a fire in progress.
void gbeventObjectGone(const void* object);

class BaseObject {
 public:
  virtual ~BaseObject() { gbeventObjectGone(this); }
};

namespace ans {

class SingletonBase {
 public:
  virtual ~SingletonBase() {}
};

// Created on first use, never destroyed.
template <typename T, typename Base>
class Singleton : public Base {
 public:
  static T* instance() {
    if (!sm_pInst) sm_pInst = new T();
    return sm_pInst;
  }
  static bool exists() { return sm_pInst != nullptr; }

 protected:
  static T* sm_pInst;
};

template <typename T, typename Base>
T* Singleton<T, Base>::sm_pInst = nullptr;

}  // namespace ans
