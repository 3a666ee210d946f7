/*
 * Delivers events synchronously from a firer to the handlers registered under an id. add() and
 * dispatch() both check the record type against recordOf(), so a handler and a firer agree on what
 * travels. Removal only stamps an entry with m_clock; compact() erases stamped entries once
 * m_firing is back at zero, because a running dispatch() walks its list by index and must not have
 * entries shift under it.
 */
#include "core/GBEvent.h"

#include <algorithm>

#include "platform/engine/Log.h"

void gbeventObjectGone(const void* object) {
  if (GBEvent::exists()) GBEvent::instance()->objectGone(object);
}

GBEventRecord GBEvent::recordOf(GBEVENT_ID id) {
  switch (id) {
    case GBEVENT_SOCKET_DATA: return GBEventRecord::SocketData;
    case GBEVENT_LOGIN_SERVER_MSG:
    case GBEVENT_GAME_SERVER_MSG: return GBEventRecord::ServerMessage;
    case GBEVENT_REGISTER_FAILED: return GBEventRecord::RegisterFailed;
    case GBEVENT_TABLE_USER_UPDATE: return GBEventRecord::TableUser;
    case GBEVENT_GAME_MESSAGE:
    case GBEVENT_FRAME_MESSAGE: return GBEventRecord::GameMessage;
    case GBEVENT_GAME_SCENE: return GBEventRecord::GameScene;
    default: return GBEventRecord::None;
  }
}

void GBEvent::add(GBEVENT_ID id, BaseObject* object, NoArgHandler handler, GBEventRecord record) {
  if (!object || !handler) return;
  // recordOf() yields None for ids that carry nothing, so a handler that takes a record cannot be
  // registered for them either.
  if (record != GBEventRecord::None && record != recordOf(id)) {
    zge::log("GBEvent: a handler of another record type for event %d is refused", static_cast<int>(id));
    return;
  }
  auto it = m_events.find(id);
  if (it == m_events.end()) {
    it = m_events.emplace(id, std::vector<EventInfo>()).first;
    it->second.reserve(4);
  }
  EventInfo info;
  info.object = object;
  info.handler = handler;
  info.record = record;
  it->second.push_back(info);
}

std::vector<GBEvent::EventInfo>* GBEvent::listOf(GBEVENT_ID id) {
  auto it = m_events.find(id);
  return it == m_events.end() ? nullptr : &it->second;
}

// compact() may erase e and even its whole list, so a caller must return at once and touch neither
// again.
void GBEvent::markRemoved(EventInfo& e) {
  // Fires in progress began before this mark and still call it; later ones skip it.
  e.removed = ++m_clock;
  m_dirty = true;
  if (m_firing == 0) compact();
}

void GBEvent::unregist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler) {
  // The key's record stays None, so this form does not remove a handler that takes a record.
  EventInfo key;
  key.object = object;
  key.handler = handler;
  if (std::vector<EventInfo>* list = listOf(id)) {
    for (EventInfo& e : *list) {
      if (e.removed == kLive && e == key) {
        markRemoved(e);
        return;
      }
    }
  }
}

size_t GBEvent::count(GBEVENT_ID id) const {
  auto it = m_events.find(id);
  if (it == m_events.end()) return 0;
  return static_cast<size_t>(
      std::count_if(it->second.begin(), it->second.end(), [](const EventInfo& e) { return e.removed == kLive; }));
}

void GBEvent::objectGone(const void* object) {
  for (auto& entry : m_events) {
    for (EventInfo& e : entry.second) {
      if (e.gone || e.object != object) continue;
      // gone also stops a fire already running, which would still call an entry that is merely
      // marked removed. An entry unregistered earlier keeps its older stamp.
      e.gone = true;
      if (e.removed == kLive) e.removed = ++m_clock;
      m_dirty = true;
    }
  }
  if (m_dirty && m_firing == 0) compact();
}

void GBEvent::compact() {
  m_dirty = false;
  for (auto it = m_events.begin(); it != m_events.end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](const EventInfo& e) { return e.removed != kLive; }),
               list.end());
    if (list.empty())
      it = m_events.erase(it);
    else
      ++it;
  }
}

void GBEvent::dispatch(GBEVENT_ID id, const void* record, GBEventRecord kind, Caller call) {
  if (kind != GBEventRecord::None && kind != recordOf(id)) {
    zge::log("GBEvent: event %d does not carry this record; nothing fired", static_cast<int>(id));
    return;
  }
  auto it = m_events.find(id);
  if (it == m_events.end()) return;
  // The list stays in the map and keeps its order while any fire runs: handlers only append to
  // it, so the registrations this fire calls are its first `n`.
  std::vector<EventInfo>& list = it->second;
  const size_t n = list.size();
  const uint64_t began = ++m_clock;
  ++m_firing;
  for (size_t i = 0; i < n; ++i) {
    const EventInfo e = list[i];  // a handler may grow the list under the reference
    // If a fire begins at clock 5, an entry removed during it is stamped 6 and still runs here,
    // while a nested fire beginning at 7 skips it. kLive is the largest value, so live entries
    // pass.
    if (e.gone || e.removed < began) continue;
    if (e.record == GBEventRecord::None) {
      (e.object->*e.handler)();
    } else if (record && e.record == kind) {
      call(e.object, e.handler, record);
    }
  }
  if (--m_firing == 0 && m_dirty) compact();
}
