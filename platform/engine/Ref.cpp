#include "platform/engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace zge {

Ref::Ref() = default;
Ref::~Ref() = default;

void Ref::retain() { ++m_referenceCount; }

void Ref::release() {
  assert(m_referenceCount > 0);
  if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

// Never destroyed, like the director: objects still pending at exit stay reachable.
AutoreleasePool& AutoreleasePool::instance() {
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::drain() {
  // Releasing may autorelease more objects; those wait for the next drain.
  std::vector<Ref*> objects;
  objects.swap(m_objects);
  for (Ref* o : objects) o->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace zge
