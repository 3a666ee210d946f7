#include "zv_myclass/WidgetText.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace widgettext {

std::string utf8Prefix(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t n = maxBytes;
  // Back off to the start of the character that the cut would split.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

void copyUtf8(char* buf, size_t size, const std::string& text) {
  if (!buf || size == 0) return;
  std::memset(buf, 0, size);
  std::string p = utf8Prefix(text, size - 1);
  std::memcpy(buf, p.data(), p.size());
}

std::string gbToUtf8(const std::string& gb) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  std::vector<char> buf(gb.size() * 3 + 16);
  char* in = const_cast<char*>(gb.data());
  size_t inLeft = gb.size();
  while (inLeft > 0) {
    char* o = buf.data();
    size_t oLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf.data(), buf.size() - oLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A byte that is not GB2312 (or a cut pair): skip it.
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace widgettext
