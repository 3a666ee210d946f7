// Cached web replies from arbitrary bytes: the reader never reads past them, accepts only objects,
// and every number it hands out lies in the range asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ReplyReader.h"

namespace {
void walk(const Json::Value& v, int depth) {
  if (depth > 70) std::abort();  // the reader's nesting limit
  if (!v.isObject()) return;
  for (const std::string& key : v.getMemberNames()) {
    if (auto n = webreply::intMember(v, key.c_str(), -100, 100)) {
      if (*n < -100 || *n > 100) std::abort();
    }
    if (auto b = webreply::balanceMember(v, key.c_str())) {
      if (*b < 0) std::abort();
    }
    if (const Json::Value* child = webreply::objectMember(v, key.c_str())) walk(*child, depth + 1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  webreply::Reply r = webreply::parseReply(bytes, "fuzz");
  if (r.ok() != r.root.isObject()) std::abort();
  if (r.ok() && size > webreply::kMaxReplyBytes) std::abort();
  if (r.ok()) walk(r.root, 0);
  if (auto v = webreply::parseDecimal(bytes, 0, 1000)) {
    if (*v < 0 || *v > 1000) std::abort();
  }
  return 0;
}
