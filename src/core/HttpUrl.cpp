/*
 * Works on strings alone, with no shared state and no I/O, so the functions can be called in any
 * order. A download's name is made in two steps: urlStem picks the raw stem and safeFileStem turns
 * it into a file name.
 */
#include "core/HttpUrl.h"

#include <cstdint>
#include <cstdio>

namespace zvhttp {

std::string urlStem(const std::string& url) {
  // Without '?' or '#' the search gives npos, and substr then keeps the whole URL.
  std::string u = url.substr(0, url.find_first_of("?#"));
  size_t slash = u.rfind('/');
  if (slash == std::string::npos) return {};
  std::string last = u.substr(slash + 1);
  return last.substr(0, last.find('.'));
}

std::string safeFileStem(const std::string& stem) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : stem) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // Escaping '-' itself keeps the mapping unambiguous: "a-b" becomes "a-2Db".
      out += '-';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // File names are limited to 255 bytes; keep room for the extension.
  const size_t kMax = 160;
  if (out.size() > kMax) {
    uint64_t h = 1469598103934665603ull;
    // Hashes the whole original stem, so long stems that differ only after the cut still get
    // different tails.
    for (unsigned char c : stem) h = (h ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "_%016llx", static_cast<unsigned long long>(h));
    // 143 characters plus '_' and 16 hex digits make exactly 160.
    out = out.substr(0, kMax - 17) + tail;
  }
  return out;
}

std::string localProxyUrl(const std::string& url, int port) {
  if (port <= 0) return url;
  size_t scheme = url.find("://");
  std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
  return "http://127.0.0.1:" + std::to_string(port) + "/" + rest;
}

std::string encodeQueryValue(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace zvhttp
