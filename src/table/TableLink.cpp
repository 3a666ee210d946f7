// The table's requests go out on the connection manager's game connection.
#include "core/EntityMgr.h"
#include "table/SceneLogic.h"
#include "zv_net/MsgDispatch.h"

namespace {

// Asks exists() before instance(), so a lookup made while there is no manager yields null; callers
// test for that.
MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

class ConnectionManagerTransport : public ITableTransport {
 public:
  bool gameConnectionUp() override {
    MsgDispatch* d = dispatch();
    return d && d->GetGameSocketState();
  }
  bool sendGame(uint16_t sub, const void* body, uint16_t size) override {
    MsgDispatch* d = dispatch();
    // Looks the link up afresh on each call, so false means nothing was handed to the dispatcher.
    if (!d || !d->GetGameSocketState()) return false;
    d->sendGameSocketDate(sub, body, size);
    return true;
  }
};

}  // namespace

// One transport serves all callers; it is a local static, so nobody may delete it.
ITableTransport* connectionManagerTransport() {
  static ConnectionManagerTransport transport;
  return &transport;
}
