#include "zv_net/RoomFrame.h"

RoomFrame::RoomFrame() { GBEvent::instance()->regist(GBEVENT_GAME_SERVER_MSG, this, GBEVENT_ARG_HANDLER(RoomFrame::onRoomMsg)); }

RoomFrame::~RoomFrame() {
  GBEvent::instance()->unregist(GBEVENT_GAME_SERVER_MSG, this, GBEVENT_ARG_HANDLER(RoomFrame::onRoomMsg));
}

void RoomFrame::onRoomMsg(const GBEventArg&) {}

void RoomFrame::reset() {}
