// The internal synchronous event bus between the network layer and its consumers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/BaseObject.h"
#include "zv_net/NetDefine.h"

enum GBEVENT_ID : int32_t {
  GBEVENT_SOCKET_DATA = 0,
  GBEVENT_LOGIN_SERVER_MSG = 1,
  GBEVENT_GAME_SERVER_MSG = 2,
  GBEVENT_REGISTER_FAILED = 6,
  GBEVENT_REGISTER_DONE = 7,
  GBEVENT_TABLE_USER_UPDATE = 8,
  GBEVENT_GAME_MESSAGE = 9,
  GBEVENT_GAME_SCENE = 10,
  GBEVENT_FRAME_MESSAGE = 11,
  GBEVENT_CANCEL_TRUSTEE = 12,
};

// Ids 1 and 2: one server message.
struct GBEventArg {
  CMD_Command command;
  uint8_t data[40960];
  uint32_t size;
};

// Id 0: bytes read from a socket.
struct SocketDataArg {
  uint8_t data[81920];
  uint32_t count;
};

// Ids 9 and 11.
struct GameMessageArg {
  uint16_t wSubCmdID;
  uint8_t data[4096];
  uint32_t size;
};

// Id 10.
struct GameSceneArg {
  uint8_t cbGameStatus;
  uint32_t size;
  uint8_t data[4096];
};

// Id 6: the error text sits 4 bytes into the record.
struct RegisterFailedArg {
  uint8_t reserved[4];
  char text[128];
};

// Id 8.
struct TableUserArg {
  uint32_t dwUserID;
};

// The record each id carries. A handler is registered with its own record type and a fire
// hands over the firer's record as it is, so no handler ever reads a record as a larger one.
enum class GBEventRecord : uint8_t {
  None,           // ids 7 and 12, and every handler without argument
  SocketData,     // SocketDataArg
  ServerMessage,  // GBEventArg
  RegisterFailed,
  TableUser,
  GameMessage,
  GameScene,
};

template <typename T>
struct GBEventRecordOf;  // only the records above travel on the bus
template <>
struct GBEventRecordOf<SocketDataArg> {
  static constexpr GBEventRecord value = GBEventRecord::SocketData;
};
template <>
struct GBEventRecordOf<GBEventArg> {
  static constexpr GBEventRecord value = GBEventRecord::ServerMessage;
};
template <>
struct GBEventRecordOf<RegisterFailedArg> {
  static constexpr GBEventRecord value = GBEventRecord::RegisterFailed;
};
template <>
struct GBEventRecordOf<TableUserArg> {
  static constexpr GBEventRecord value = GBEventRecord::TableUser;
};
template <>
struct GBEventRecordOf<GameMessageArg> {
  static constexpr GBEventRecord value = GBEventRecord::GameMessage;
};
template <>
struct GBEventRecordOf<GameSceneArg> {
  static constexpr GBEventRecord value = GBEventRecord::GameScene;
};

// Rules: handlers run in registration order. A fire calls the registrations that existed when
// it began: one added during it waits for the next fire, one removed during it by an earlier
// handler still runs in it (a nested fire that begins after the removal skips it). An object
// destroyed while registered is never called again; a new object at its address is a new
// registration. A fire neither copies nor allocates; removed registrations are dropped when the
// outermost fire ends.
class GBEvent : public ans::Singleton<GBEvent, ans::SingletonBase> {
 public:
  template <typename T>
  using ArgHandler = void (BaseObject::*)(const T&);
  using NoArgHandler = void (BaseObject::*)();

  // One registration. Every handler is kept as a NoArgHandler together with its record kind and
  // is cast back to its own type before it is called or compared, so it is never used through
  // the wrong one.
  struct EventInfo {
    BaseObject* object = nullptr;
    NoArgHandler handler = nullptr;
    GBEventRecord record = GBEventRecord::None;
    uint64_t removed = kLive;  // bus clock of the unregist
    bool gone = false;         // the object was destroyed
    // Same object, kind and handler; unregist compares handlers that take a record in their
    // own type.
    bool operator==(const EventInfo& o) const {
      return object == o.object && record == o.record && handler == o.handler;
    }
  };
  static constexpr uint64_t kLive = UINT64_MAX;

  template <typename T>
  void regist(GBEVENT_ID id, BaseObject* object, ArgHandler<T> handler) {
    if (handler) add(id, object, toStored(handler), GBEventRecordOf<T>::value);
  }
  void regist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler) {
    add(id, object, handler, GBEventRecord::None);
  }
  // Removes the first live registration equal to (object, handler).
  template <typename T>
  void unregist(GBEVENT_ID id, BaseObject* object, ArgHandler<T> handler) {
    constexpr GBEventRecord kind = GBEventRecordOf<T>::value;
    if (std::vector<EventInfo>* list = listOf(id)) {
      for (EventInfo& e : *list) {
        if (e.removed == kLive && e.object == object && e.record == kind && fromStored<T>(e.handler) == handler) {
          markRemoved(e);
          return;
        }
      }
    }
  }
  void unregist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler);
  // Calls the handlers in registration order: those with the record's type get the record,
  // those without argument are called bare. A record the id does not carry is refused.
  template <typename T>
  void fire(GBEVENT_ID id, const T& record) {
    dispatch(id, &record, GBEventRecordOf<T>::value, &callWith<T>);
  }
  // Handlers that take a record are skipped.
  void fire(GBEVENT_ID id) { dispatch(id, nullptr, GBEventRecord::None, nullptr); }

  // The object is destroyed: its registrations are never called again.
  void objectGone(const void* object);

  // The record an id carries (None for ids without one and for ids not in use).
  static GBEventRecord recordOf(GBEVENT_ID id);

  bool hasList(GBEVENT_ID id) const { return count(id) != 0; }
  size_t count(GBEVENT_ID id) const;

 private:
  using Caller = void (*)(BaseObject*, NoArgHandler, const void*);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
  // A member pointer converted to another member-pointer type and back is the original.
  template <typename T>
  static NoArgHandler toStored(ArgHandler<T> handler) {
    return reinterpret_cast<NoArgHandler>(handler);
  }
  template <typename T>
  static ArgHandler<T> fromStored(NoArgHandler handler) {
    return reinterpret_cast<ArgHandler<T>>(handler);
  }
#pragma GCC diagnostic pop
  template <typename T>
  static void callWith(BaseObject* object, NoArgHandler handler, const void* record) {
    (object->*fromStored<T>(handler))(*static_cast<const T*>(record));
  }

  void add(GBEVENT_ID id, BaseObject* object, NoArgHandler handler, GBEventRecord record);
  std::vector<EventInfo>* listOf(GBEVENT_ID id);
  void markRemoved(EventInfo& e);
  void dispatch(GBEVENT_ID id, const void* record, GBEventRecord kind, Caller call);
  void compact();

  std::map<GBEVENT_ID, std::vector<EventInfo>> m_events;
  uint64_t m_clock = 0;  // counts fires and removals, to tell which fire a removal precedes
  int m_firing = 0;
  bool m_dirty = false;  // removed registrations wait for the outermost fire to end
};

// The handler as a member of BaseObject, with its record type kept.
template <typename C, typename T>
GBEvent::ArgHandler<T> gbeventArgHandler(void (C::*handler)(const T&)) {
  static_assert(std::is_base_of<BaseObject, C>::value, "handlers belong to a BaseObject");
  return static_cast<GBEvent::ArgHandler<T>>(handler);
}
template <typename C>
GBEvent::NoArgHandler gbeventNoArgHandler(void (C::*handler)()) {
  static_assert(std::is_base_of<BaseObject, C>::value, "handlers belong to a BaseObject");
  return static_cast<GBEvent::NoArgHandler>(handler);
}

#define GBEVENT_ARG_HANDLER(f) gbeventArgHandler(&f)
#define GBEVENT_NOARG_HANDLER(f) gbeventNoArgHandler(&f)
