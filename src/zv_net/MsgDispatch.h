// The connection manager: the login-server and game-server connections and their dispatch.
#pragma once
#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Ref.h"

class MsgDispatch : public BaseObject, public zge::Ref {
 public:
  MsgDispatch();
  ~MsgDispatch() override;
  int init();

  // Per-frame poll of the current connection.
  void onDispatch(float dt);
  // Event 0: bytes read from a socket.
  void onEventSocketRecv(const GBEventArg& arg);
  // Closes the connection of the current state.
  void closeCurrentSocket();

  // ---- connections, routing, watchdog (MsgDispatch.cpp) ----

  // ---- request send operations, one per request (MsgDispatchRequests.cpp) ----
};
