// Arbitrary main-100 bodies and game scene snapshots into the table's protocol layer.
// Input: byte 0 bit 0 chooses a snapshot (1) or a table message (0), byte 1 the own chair, bytes
// 2..3 the sub command (little-endian; the low byte is the hand status of a snapshot), then the
// body. Several records may follow each other, each prefixed by its body length (u16).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/engine/Log.h"
#include "table/SceneLogic.h"
#include "zv_net/UserItem.h"

namespace {

class Sink : public ISceneLogicListener, public ITableTransport {
 public:
  void onLogicUpdata(int) override {}
  bool gameConnectionUp() override { return true; }
  bool sendGame(uint16_t, const void* body, uint16_t size) override {
    // Touch every byte so a bad length shows up under the sanitizers.
    const uint8_t* p = static_cast<const uint8_t*>(body);
    unsigned sum = 0;
    for (uint16_t i = 0; i < size; ++i) sum += p[i];
    return sum != 0xFFFFFFFFu;
  }
};

SceneData g_data;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (zge::Log::setQuiet(true), true);
  (void)quiet;
  static Sink sink;
  if (size < 4) return 0;
  tagUserData u{};
  u.wChairID = data[1] % 4 == 3 ? 0xFFFF : data[1] % 4;
  CUserItem me(u);
  SceneLogic* logic = SceneLogic::createWith(&me);
  if (!logic) return 0;
  initSceneData(&g_data);
  prepareSceneDataForView(&g_data);
  logic->setSceneLogicData(&g_data);
  logic->setListener(&sink);
  logic->setTransport(&sink);
  size_t pos = 0;
  while (pos + 4 <= size) {
    bool snapshot = data[pos] & 1;
    uint16_t sub = static_cast<uint16_t>(data[pos + 2] | (data[pos + 3] << 8));
    pos += 4;
    size_t len = size - pos;
    if (pos + 2 <= size) {
      size_t want = static_cast<size_t>(data[pos] | (data[pos + 1] << 8));
      pos += 2;
      len = size - pos;
      if (want < len) len = want;
    } else {
      len = 0;
    }
    // A copy of exactly the body, so a read beyond it is caught.
    std::unique_ptr<uint8_t[]> body(new uint8_t[len ? len : 1]);
    if (len) std::memcpy(body.get(), data + pos, len);
    if (len > 4096) len = 4096;
    if (snapshot) logic->onSceneMessage(static_cast<uint8_t>(sub), body.get(), static_cast<uint16_t>(len));
    else logic->onGameLogicMessage(sub, body.get(), static_cast<uint16_t>(len));
    pos += len;
    // The requests built from whatever the messages left in the table state.
    for (int m : {2, 3, 4, 5, 6, 12}) logic->onViewUpdata(m);
  }
  // create() handed an autoreleased object: the drain frees it.
  zge::AutoreleasePool::instance().drain();
  return 0;
}
