#include "zv_net/Login.h"

Login::Login() { GBEvent::instance()->regist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Login::onSocketLogin)); }

Login::~Login() {
  GBEvent::instance()->unregist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Login::onSocketLogin));
}

void Login::onSocketLogin(const GBEventArg&) {}
