// The login-server conversation.
#pragma once
#include "core/BaseObject.h"
#include "core/GBEvent.h"

class Login : public BaseObject {
 public:
  Login();
  ~Login() override;
  // Event 1: a main-1 reply of the login server.
  void onSocketLogin(const GBEventArg& arg);
};
