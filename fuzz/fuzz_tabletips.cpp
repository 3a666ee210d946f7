// The table tips' decoders from arbitrary bytes: the first byte picks the reader (a sub-300
// notice, a sub-411 task record, or the table activity reply); texts stay within their bounds
// and end on a whole UTF-8 character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ReplyReader.h"
#include "table/FrameTask.h"
#include "table/GameGFMessageDeal.h"

namespace {
bool endsWhole(const std::string& s) {
  size_t i = s.size();
  size_t back = 0;
  while (i > 0 && back < 4 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++back;
  }
  if (i == 0) return back == 0;
  const unsigned char lead = static_cast<unsigned char>(s[i - 1]);
  const size_t need = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  return lead < 0x80 || need == back;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0] % 3;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  if (pick == 0) {
    if (auto m = GameGFMessageDeal::readNotice(body, n)) {
      if (m->text.size() > GameGFMessageDeal::kMaxText || !endsWhole(m->text)) std::abort();
    }
  } else if (pick == 1) {
    if (auto r = FrameTask::readTaskRecord(body, n)) {
      if (n != TableTaskRecord::kSize || r->text.size() > TableTaskRecord::kTextBytes || !endsWhole(r->text))
        std::abort();
      (void)FrameTask::tipText(*r);
    }
  } else {
    const std::string bytes(reinterpret_cast<const char*>(body), n);
    if (auto t = FrameTask::readActivityReply(webreply::parseReply(bytes, "fuzz"))) {
      if (t->upper.size() > 256 || t->lower.size() > 256) std::abort();
    }
  }
  return 0;
}
