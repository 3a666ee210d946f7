// The shop's routes of the web stand-in (rules: tools/standin/WebServer.h).
#pragma once
#include "tools/standin/WebServer.h"

namespace zvstandin::webroutes {
void installShopRoutes(WebServer& server);
}  // namespace zvstandin::webroutes
