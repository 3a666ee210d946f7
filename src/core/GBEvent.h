// The internal synchronous event bus between the network layer and its consumers.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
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

// The record fired with an event. Its real type depends on the id; handlers cast to it.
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

// Each argument record is handed through the bus as the common reference type.
template <typename T>
const GBEventArg& asEventArg(const T& record) {
  return reinterpret_cast<const GBEventArg&>(record);
}
template <typename T>
const T& eventArgAs(const GBEventArg& arg) {
  return reinterpret_cast<const T&>(arg);
}

class GBEvent : public ans::Singleton<GBEvent, ans::SingletonBase> {
 public:
  using ArgHandler = void (BaseObject::*)(const GBEventArg&);
  using NoArgHandler = void (BaseObject::*)();

  // One registration. The handler's kind is kept with it, so it is never called through the
  // wrong type.
  struct EventInfo {
    BaseObject* object = nullptr;
    ArgHandler argHandler = nullptr;
    NoArgHandler noArgHandler = nullptr;
    bool operator==(const EventInfo& o) const {
      return object == o.object && argHandler == o.argHandler && noArgHandler == o.noArgHandler;
    }
  };

  void regist(GBEVENT_ID id, BaseObject* object, ArgHandler handler);
  void regist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler);
  void unregist(GBEVENT_ID id, BaseObject* object, ArgHandler handler);
  void unregist(GBEVENT_ID id, BaseObject* object, NoArgHandler handler);
  // Calls every handler registered when the fire began, in registration order.
  void fire(GBEVENT_ID id, const GBEventArg& arg);
  void fire(GBEVENT_ID id);

  // An object destroyed while a fire is in progress is skipped by that fire.
  void objectGone(const void* object);

  bool hasList(GBEVENT_ID id) const { return m_events.count(id) != 0; }
  size_t count(GBEVENT_ID id) const;

 private:
  void add(GBEVENT_ID id, EventInfo info);
  void remove(GBEVENT_ID id, const EventInfo& info);
  void dispatch(GBEVENT_ID id, const GBEventArg* arg);

  std::map<GBEVENT_ID, std::vector<EventInfo>> m_events;
  int m_firing = 0;
  std::vector<const void*> m_gone;
};

#define GBEVENT_ARG_HANDLER(f) static_cast<GBEvent::ArgHandler>(&f)
#define GBEVENT_NOARG_HANDLER(f) static_cast<GBEvent::NoArgHandler>(&f)
