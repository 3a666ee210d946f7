// URLs and texts from servers: the download stem and file name, the proxy form, query encoding,
// and the bounded text utilities.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/AnsUtil.h"
#include "core/HttpUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  std::string stem = zvhttp::urlStem(in);
  std::string file = zvhttp::safeFileStem(stem);
  if (file.size() > 160) __builtin_trap();
  for (char c : file) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) __builtin_trap();
  }
  zvhttp::localProxyUrl(in, 8888);
  zvhttp::encodeQueryValue(in);

  // Split the input into text, search and replacement at the first two NULs.
  std::string c = in;
  size_t a = c.find('\0');
  size_t b = a == std::string::npos ? a : c.find('\0', a + 1);
  std::string text = c.substr(0, a);
  std::string from = a == std::string::npos ? "" : c.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  std::string to = b == std::string::npos ? "" : c.substr(b + 1);
  ans::AnsString::replace(text, from, to);
  char buf[64];
  ans::AnsCString::replace(buf, sizeof buf, text.c_str(), from.c_str(), to.c_str());
  if (std::strlen(buf) >= sizeof buf) __builtin_trap();
  ans::AnsCString::trim(buf, 8, text.c_str());
  char dir[16], name[16];
  ans::AnsPath::split(dir, sizeof dir, name, sizeof name, text.c_str());
  ans::AnsPath::normalizePath(text);
  std::vector<std::string> parts;
  ans::AnsString::split(parts, text, from, true);
  ans::AnsCString::string2Double(text.c_str());
  ans::AnsCString::string2Int(text.c_str());
  return 0;
}
