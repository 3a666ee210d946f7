// Reference counting and the per-frame autorelease pool.
#pragma once
#include <cstddef>
#include <vector>

namespace zge {

class Ref {
 public:
  virtual ~Ref();
  void retain();
  void release();
  Ref* autorelease();
  unsigned getReferenceCount() const { return m_referenceCount; }

 protected:
  Ref();

 private:
  unsigned m_referenceCount = 1;
};

// Objects given to autorelease() are released when the pool is drained (end of every frame).
class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* object) { m_objects.push_back(object); }
  void drain();
  bool contains(const Ref* object) const;
  std::size_t size() const { return m_objects.size(); }

 private:
  std::vector<Ref*> m_objects;
};

// create() helper of the object style: allocate, init, autorelease, or null when init fails.
template <typename T, typename... A>
T* createAndInit(A&&... args) {
  T* obj = new T();
  if (obj->init(static_cast<A&&>(args)...)) {
    obj->autorelease();
    return obj;
  }
  delete obj;
  return nullptr;
}

// Holds one reference for its lifetime.
template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : m_p(p) { if (m_p) m_p->retain(); }
  RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
  RefPtr& operator=(const RefPtr& o) { reset(o.m_p); return *this; }
  ~RefPtr() { if (m_p) m_p->release(); }
  void reset(T* p = nullptr) {
    if (p) p->retain();
    if (m_p) m_p->release();
    m_p = p;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

}  // namespace zge
