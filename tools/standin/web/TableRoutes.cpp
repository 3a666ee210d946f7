/*
 * Answers the table activity route with two text lines, or with a deliberately malformed variant
 * of them. The variant is one process-wide value: setTableActivityShape stores it and the handler
 * reads it on each request, so a change shows in the next reply without reinstalling the route.
 */
#include "tools/standin/web/TableRoutes.h"

#include <json/json.h>

#include <atomic>

namespace zvstandin::webroutes {

namespace {
// Atomic so that the setter and a handler may run on different threads.
std::atomic<int> g_shape{static_cast<int>(TableActivityShape::Normal)};
}  // namespace

// Matches the whole name, case included; on false, shape is left untouched.
bool tableActivityShapeFromName(const std::string& name, TableActivityShape& shape) {
  struct Name {
    const char* text;
    TableActivityShape shape;
  };
  static const Name names[] = {{"normal", TableActivityShape::Normal},
                               {"no-hd2", TableActivityShape::NoHD2},
                               {"hd1-text", TableActivityShape::HD1NotObject},
                               {"content-number", TableActivityShape::ContentNotText}};
  for (const Name& n : names)
    if (name == n.text) {
      shape = n.shape;
      return true;
    }
  return false;
}

void setTableActivityShape(TableActivityShape shape) { g_shape = static_cast<int>(shape); }

void installTableRoutes(WebServer& server) {
  server.setHandler("/gameyw/gametablehd.asp", [](const WebServer::Request&) {
    Json::Value root(Json::objectValue);
    root["HD1"]["content"] = "每局胜利送礼券";
    root["HD2"]["content"] = "连胜三局再送金币";
    // The correct reply is already built, and each other case spoils just one part of it.
    switch (static_cast<TableActivityShape>(g_shape.load())) {
      case TableActivityShape::Normal:
        break;
      case TableActivityShape::NoHD2:
        root.removeMember("HD2");
        break;
      case TableActivityShape::HD1NotObject:
        root["HD1"] = "每局胜利送礼券";
        break;
      case TableActivityShape::ContentNotText:
        root["HD2"]["content"] = 5;
        break;
    }
    return WebServer::Reply::ofJson(root);
  });
}

}  // namespace zvstandin::webroutes
