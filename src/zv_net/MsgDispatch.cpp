#include "zv_net/MsgDispatch.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

MsgDispatch::MsgDispatch() {
  GBEvent::instance()->regist(GBEVENT_SOCKET_DATA, this, GBEVENT_ARG_HANDLER(MsgDispatch::onEventSocketRecv));
  zge::Director::getInstance()->getScheduler()->schedule(schedule_selector(MsgDispatch::onDispatch), this, 0.0f, false);
}

MsgDispatch::~MsgDispatch() {
  GBEvent::instance()->unregist(GBEVENT_SOCKET_DATA, this, GBEVENT_ARG_HANDLER(MsgDispatch::onEventSocketRecv));
}

int MsgDispatch::init() { return 1; }

void MsgDispatch::onDispatch(float) {}

void MsgDispatch::onEventSocketRecv(const GBEventArg&) {}

void MsgDispatch::closeCurrentSocket() {}
