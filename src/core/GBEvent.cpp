#include "core/GBEvent.h"

#include <algorithm>

void gbeventObjectGone(const void* object) {
  if (GBEvent::exists()) GBEvent::instance()->objectGone(object);
}

void GBEvent::add(GBEVENT_ID id, EventInfo info) {
  auto it = m_events.find(id);
  if (it == m_events.end()) {
    it = m_events.emplace(id, std::vector<EventInfo>()).first;
    it->second.reserve(4);
  }
  it->second.push_back(info);
}

void GBEvent::remove(GBEVENT_ID id, const EventInfo& info) {
  auto it = m_events.find(id);
  if (it == m_events.end()) return;
  auto& list = it->second;
  auto pos = std::find(list.begin(), list.end(), info);
  if (pos == list.end()) return;
  list.erase(pos);
  if (list.empty()) m_events.erase(it);
}

void GBEvent::regist(GBEVENT_ID id, BaseObject* object, ArgHandler handler) {
  EventInfo info;
  info.object = object;
  info.argHandler = handler;
  add(id, info);
}

void GBEvent::regist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler) {
  EventInfo info;
  info.object = object;
  info.noArgHandler = handler;
  add(id, info);
}

void GBEvent::unregist(GBEVENT_ID id, BaseObject* object, ArgHandler handler) {
  EventInfo info;
  info.object = object;
  info.argHandler = handler;
  remove(id, info);
}

void GBEvent::unregist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler) {
  EventInfo info;
  info.object = object;
  info.noArgHandler = handler;
  remove(id, info);
}

size_t GBEvent::count(GBEVENT_ID id) const {
  auto it = m_events.find(id);
  return it == m_events.end() ? 0 : it->second.size();
}

void GBEvent::objectGone(const void* object) {
  if (m_firing > 0) m_gone.push_back(object);
}

void GBEvent::dispatch(GBEVENT_ID id, const GBEventArg* arg) {
  auto it = m_events.find(id);
  if (it == m_events.end()) return;
  std::vector<EventInfo> copy = it->second;
  ++m_firing;
  for (const EventInfo& e : copy) {
    if (std::find(m_gone.begin(), m_gone.end(), e.object) != m_gone.end()) continue;
    if (e.argHandler) {
      // A handler that takes the record gets none from an argument-less fire.
      if (arg) (e.object->*e.argHandler)(*arg);
    } else if (e.noArgHandler) {
      (e.object->*e.noArgHandler)();
    }
  }
  if (--m_firing == 0) m_gone.clear();
}

void GBEvent::fire(GBEVENT_ID id, const GBEventArg& arg) { dispatch(id, &arg); }
void GBEvent::fire(GBEVENT_ID id) { dispatch(id, nullptr); }
