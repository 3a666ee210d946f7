// The lobby's web route beside the fixed ones: the announcement picture the configuration names
// ("/gg.png", a PNG drawn here). The lobby's other requests (recharge order, small gift pack,
// share count and code, tasks, activities, draws) are answered by the fixed and account routes.
#pragma once
#include <string>

#include "tools/standin/WebServer.h"

namespace zvstandin::webroutes {

extern const char* const kAnnouncementPath;  // "/gg.png"

// A PNG of the given size: a framed banner of stripes, stored (not compressed).
std::string announcementPng(int width, int height);

void installLobbyRoutes(WebServer& server);

}  // namespace zvstandin::webroutes
