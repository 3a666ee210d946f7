// The game-server room: its users and tables.
#pragma once
#include "core/BaseObject.h"
#include "core/GBEvent.h"

class RoomFrame : public BaseObject {
 public:
  RoomFrame();
  ~RoomFrame() override;
  // Event 2: a game-server message.
  void onRoomMsg(const GBEventArg& arg);
  // Forgets the room's users and tables.
  void reset();
};
