// GB2312/UTF-8 conversion over arbitrary bytes and output limits: no read or write outside the
// buffers, the output always terminated, UTF-8 output never cut inside a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/UtfConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned limit = data[0];  // output limits from 0 to 255
  const uint8_t* in = data + 1;
  const unsigned inLen = static_cast<unsigned>(size - 1);

  std::vector<unsigned char> out(limit ? limit : 1);
  unsigned consumed = inLen, produced = limit;
  utf::msf_xchr_gb_to_utf8(in, &consumed, limit ? out.data() : nullptr, &produced);
  if (consumed > inLen) std::abort();
  if (limit && (produced >= limit || out[produced] != 0)) std::abort();

  std::vector<char> text(limit ? limit : 1);
  const int n = utf::utf_gb_convert("gb2312", "utf-8", text.data(), static_cast<int>(text.size()),
                                    reinterpret_cast<const char*>(in), static_cast<int>(inLen));
  const size_t len = strnlen(text.data(), text.size());
  if (len >= text.size()) std::abort();
  // Input NULs convert to NULs, so the text may end before the bytes produced.
  if (n >= 0 && (static_cast<size_t>(n) < len || static_cast<size_t>(n) >= text.size())) std::abort();
  // The last character is whole: count the continuation bytes after the last lead byte.
  size_t lead = len;
  while (lead > 0 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const uint8_t b = static_cast<uint8_t>(text[lead - 1]);
    const size_t need = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    if (len - lead != need) std::abort();
  }
  std::vector<char> back(2 * len + 2);
  utf::utf_gb_convert("utf-8", "gb2312", back.data(), static_cast<int>(back.size()), text.data(),
                      static_cast<int>(len));
  if (strnlen(back.data(), back.size()) >= back.size()) std::abort();
  return 0;
}
