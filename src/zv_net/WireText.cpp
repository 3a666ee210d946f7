#include "zv_net/WireText.h"

#include "core/UtfConvert.h"

namespace wire {

std::string cutUtf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  // Step back over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void gbFieldToUtf8(const uint8_t* in, size_t inLen, char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  std::memset(out, 0, outSize);
  if (!in || inLen == 0) return;
  // Up to the field's NUL; the converter keeps one byte of the output for its terminator and
  // stops before a character that would not fit whole.
  unsigned used = static_cast<unsigned>(fieldLength(in, inLen));
  if (used == 0) return;
  unsigned produced = static_cast<unsigned>(outSize);
  utf::msf_xchr_gb_to_utf8(in, &used, reinterpret_cast<unsigned char*>(out), &produced);
  if (produced < outSize) out[produced] = 0;
  out[outSize - 1] = 0;
}

}  // namespace wire
