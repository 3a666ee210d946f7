// The lobby's replies from arbitrary bytes: the small gift pack keeps only figures that were
// there and in range, and the shop's tab from the recharge order is always one the shop has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ReplyReader.h"
#include "lobby/RoomLayer.h"
#include "lobby/SmallGiftLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  webreply::Reply r = webreply::parseReply(bytes, "fuzz");
  if (r.ok()) {
    if (std::optional<SmallGiftPack> p = SmallGiftPack::fromReply(r.root)) {
      if (p->price < 0 || p->score < 0 || p->addscore < 0 || p->flag < 0) std::abort();
      const std::string price = SmallGiftLayer::priceText(p->price);
      if (price.size() > 12) std::abort();
    }
  }
  const int tab = RoomLayer::rechargeDefaultTag("0", 0, 0, bytes);
  if (tab != 1 && tab != 2 && tab != 4 && tab != 5) std::abort();
  return 0;
}
