// The table's web route: "/gameyw/gametablehd.asp", the two lines of the table activity text.
#pragma once
#include <string>

#include "tools/standin/WebServer.h"

namespace zvstandin::webroutes {

// The reply's shape: the right one, or one of the wrong ones the client must refuse.
enum class TableActivityShape {
  Normal,          // {"HD1":{"content":...},"HD2":{"content":...}}
  NoHD2,           // "HD2" missing
  HD1NotObject,    // "HD1" a text
  ContentNotText,  // "HD2"."content" a number
};
bool tableActivityShapeFromName(const std::string& name, TableActivityShape& shape);
// Process-wide: every server answers with it from now on.
void setTableActivityShape(TableActivityShape shape);

void installTableRoutes(WebServer& server);

}  // namespace zvstandin::webroutes
