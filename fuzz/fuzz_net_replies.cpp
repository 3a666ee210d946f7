// The reply handlers of the login server and the game-server room over arbitrary bodies: the
// first 4 bytes choose main and sub, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/EntityMgr.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

namespace {
struct World {
  World() {
    zge::Log::setQuiet(true);
    char tmpl[] = "/tmp/zvfuzzXXXXXX";
    const char* dir = mkdtemp(tmpl);
    zge::FileUtils::getInstance()->setWritablePath(std::string(dir ? dir : "/tmp") + "/");
    EntityMgr::instance()->createActor();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 4) return 0;
  CMD_Command cmd{static_cast<uint16_t>(data[0] % 5), static_cast<uint16_t>(data[2] | (data[3] << 8))};
  const uint8_t* body = data + 4;
  const uint16_t n = static_cast<uint16_t>(size - 4 > 8176 ? 8176 : size - 4);
  Actor* actor = EntityMgr::instance()->getActor();
  switch (data[1] % 3) {
    case 0:
      actor->getLogin()->onEventLoginRead(&cmd, body, n);
      break;
    case 1:
      EntityMgr::instance()->getDispatch()->onSocketMainUser(cmd, body, n);
      break;
    default: {
      static const uint16_t kMains[] = {1, 2, 3, 4, 10, 100, 101};
      cmd.wMainCmdID = kMains[data[0] % 7];
      actor->getRoomFrame()->OnEventTcpGameRead(&cmd, body, n);
      // Keep the room from growing without bound across runs.
      if (actor->getRoomFrame()->userCount() > 1000) actor->getRoomFrame()->reset();
      break;
    }
  }
  return 0;
}
