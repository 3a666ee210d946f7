/*
 * Thin wrappers over the shared text converters, plus a copy into fixed buffers that ends in a
 * zero byte.
 */
#include "zv_myclass/WidgetText.h"

#include <cstring>

#include "core/UtfConvert.h"
#include "zv_net/WireText.h"

namespace widgettext {

std::string utf8Prefix(const std::string& text, size_t maxBytes) { return wire::cutUtf8(text, maxBytes); }

void copyUtf8(char* buf, size_t size, const std::string& text) {
  if (!buf || size == 0) return;
  std::memset(buf, 0, size);
  // With size 6 and two three-byte characters, 5 bytes may be kept, so 3 are.
  std::string p = utf8Prefix(text, size - 1);
  std::memcpy(buf, p.data(), p.size());
}

std::string gbToUtf8(const std::string& gb) { return utf::gbToUtf8(gb); }

}  // namespace widgettext
