// The routes of the web services stand-in (rules: WebServer.h).
#pragma once
#include "tools/standin/WebServer.h"

namespace zvstandin::webroutes {

// Tasks, activities, the table activity text, the small gift pack and the shop order.
void installFixedRoutes(WebServer& server);
// Draws, claims, shares, the payment notification and the score, over the store. False when its
// tables cannot be made (the routes are then not installed).
bool installAccountRoutes(WebServer& server, standin::AccountStore& store, const WebRules& rules);
void removeAccountRoutes(WebServer& server);

}  // namespace zvstandin::webroutes
