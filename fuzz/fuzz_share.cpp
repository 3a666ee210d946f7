// The share replies from arbitrary bytes: rows are bounded, texts capped, and no balance is
// handed out that was not a written, non-negative number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ReplyReader.h"
#include "rewards/ShareReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  webreply::Reply r = webreply::parseReply(bytes, "fuzz");
  if (!r.ok()) return 0;
  sharereply::Friends f = sharereply::readFriends(r.root);
  if (f.rows.size() > sharereply::kMaxFriendRows) std::abort();
  for (const auto& row : f.rows) {
    if (row.addscore < 0 || row.content.size() > 512 || row.username.size() > 64) std::abort();
    (void)sharereply::textScrolls(row.content, 20, 180);
  }
  if (auto c = sharereply::readCode(r.root)) {
    if (c->code.empty() || c->code.size() > sharereply::kMaxCodeBytes || c->url.size() > sharereply::kMaxUrlBytes)
      std::abort();
  }
  sharereply::Answer a = sharereply::readAnswer(r.root);
  if ((a.score && *a.score < 0) || (a.hfd && *a.hfd < 0)) std::abort();
  sharereply::ShareGain g = sharereply::decideShareSuccess(a, 1000, 10);
  if (g.gold && !a.score) std::abort();
  if (g.coupons && !a.hfd) std::abort();
  return 0;
}
