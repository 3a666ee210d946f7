// The card draws' readers over arbitrary bytes: the draw reply (every kind) and the claim answer.
// A balance is only ever set from a figure that was there; a refused gold draw never runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GlobalUserData.h"
#include "platform/engine/Log.h"
#include "rewards/DrawReplyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (zge::Log::setQuiet(true), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int type = 1; type <= 3; ++type) {
    drawreply::DrawReply r = drawreply::readDrawReplyBytes(bytes, type);
    if (!r.parsed && (r.prizeCount() != 0 || !r.list1.empty())) std::abort();
    const bool refused = !drawreply::goldDrawRefusal(r).empty();
    if (!refused && (r.prizeCount() != 1 || !r.giftScore || *r.giftScore < 0)) std::abort();
    for (const std::string& s : r.rule) (void)drawreply::milestoneDays(s);
  }
  drawreply::ClaimAnswer a = drawreply::readClaimAnswerBytes(bytes);
  tagGlobalUserData user{};
  user.lGold = 12345;
  user.lCoupons = 678;
  drawreply::applyClaimBalances(user, a);
  if (!a.gold && user.lGold != 12345) std::abort();
  if (!a.coupons && user.lCoupons != 678) std::abort();
  if (user.lGold < 0 || user.lCoupons < 0) std::abort();
  return 0;
}
