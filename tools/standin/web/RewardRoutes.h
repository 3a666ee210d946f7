// The reward windows' web routes: the activity list ("/gameyw/index.asp"), the tasks
// ("/gameyw/gettaskbyuid.asp") and the pictures the list names.
#pragma once
#include <string>

#include "tools/standin/WebServer.h"

namespace zvstandin::webroutes {

// Paths of the pictures the activity reply names.
extern const char* const kActivityBannerPicPath;  // "/gameyw/pic/hd_banner.png"
extern const char* const kActivityRowPicPath;     // "/gameyw/pic/hd_row1.png"

// A PNG picture of the size, filled with a gradient of the colour (RGB) and a lighter frame.
std::string makePng(int width, int height, uint32_t rgb);

void installRewardRoutes(WebServer& server);

}  // namespace zvstandin::webroutes
