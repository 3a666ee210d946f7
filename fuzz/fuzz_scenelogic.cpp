// Arbitrary main-100 bodies and game scene snapshots into the table's protocol layer, and the card
// rules (lead and follow choice, the forced-follow preselection) on every state they leave.
// Input: byte 0 bit 0 chooses a snapshot (1) or a table message (0), byte 1 the own chair, bytes
// 2..3 the sub command (little-endian; the low byte is the hand status of a snapshot), then the
// body. Several records may follow each other, each prefixed by its body length (u16).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/engine/Log.h"
#include "table/CardRules.h"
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

// A fault of the rules, not of the input: stop the run.
void expect(bool ok) {
  if (!ok) __builtin_trap();
}

// The card layer's rules against one lead, as the hand and the bots would apply them.
void followRules(const SceneData& d, const uint8_t* lead, size_t leadCount) {
  using namespace cardrules;
  const uint8_t nt = d.m_byteNtFlower;
  leadCount = leadCount < kMaxPlay ? leadCount : kMaxPlay;
  Preselection pre;
  preselectFollow(d.m_ByteHandCard, kHandSlots, leadCount, lead, nt, &pre);
  expect(pre.pairsHeld >= 0 && pre.pairsHeld <= static_cast<int>(kHandSlots / 2));
  uint8_t out[kMaxPlay];
  size_t n = chooseFollow(d.m_ByteHandCard, kHandSlots, leadCount, lead, nt, out);
  expect(n == 0 || n == leadCount);
  if (n) isFollowAllowedCards(d.m_ByteHandCard, kHandSlots, leadCount, lead, nt, out, n);
  checkOutCardType(leadCount, lead, nt);
  canFollow(d.m_ByteSelfOutCount < kMaxPlay ? d.m_ByteSelfOutCount : kMaxPlay, d.m_ByteSelfOutCard, leadCount,
            pre.leadType, pre.pairsHeld);
}

void runRules(const SceneData& d) {
  using namespace cardrules;
  // Whatever came in, the hand holds only cards of the deck, none more than twice.
  expect(checkHandBytes(d.m_ByteHandCard, kHandSlots));
  uint8_t out[kMaxPlay];
  size_t n = chooseLead(d.m_ByteHandCard, kHandSlots, d.m_byteNtFlower, out);
  if (n) expect(canLead(n, out, d.m_byteNtFlower));
  followRules(d, d.m_OutCardData, d.m_ByteOutCardCount);
  // A restored trick: each seat's cards as the lead to follow.
  for (int chair = 0; chair < 3; ++chair) followRules(d, d.m_ByteTurnCard[chair], d.m_ByteTurnCount[chair]);
  uint8_t hand[kHandSlots];
  std::memcpy(hand, d.m_ByteHandCard, sizeof hand);
  sortByPlayKey(hand, sizeof hand, d.m_byteNtFlower);
  checkTuoLaJi(kMaxPlay, hand, d.m_byteNtFlower);
}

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
    runRules(g_data);
    // The requests built from whatever the messages left in the table state.
    for (int m : {2, 3, 4, 5, 6, 12}) logic->onViewUpdata(m);
  }
  // create() handed an autoreleased object: the drain frees it.
  zge::AutoreleasePool::instance().drain();
  return 0;
}
