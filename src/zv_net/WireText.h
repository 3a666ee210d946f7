// Reading wire texts and numbers out of received bodies, bounded by the body and the field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace wire {

inline uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

// Sums of numbers a server sent stay in range instead of wrapping.
inline int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
inline int32_t addSaturated(int32_t a, int32_t b) { return clampToInt32(static_cast<int64_t>(a) + b); }

// Length of the text in a field of n bytes that may lack its NUL.
inline size_t fieldLength(const uint8_t* p, size_t n) {
  const void* nul = std::memchr(p, 0, n);
  return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : n;
}

// Converts the GB2312 text in a wire field of `inLen` bytes (up to its NUL) into UTF-8 in
// `out` (`outSize` bytes), cut at a character boundary and always terminated.
void gbFieldToUtf8(const uint8_t* in, size_t inLen, char* out, size_t outSize);

// Copies a field of n bytes as it comes into `out`, terminated (out holds at least n + 1).
inline void copyRawField(const uint8_t* in, size_t n, char* out, size_t outSize) {
  if (outSize == 0) return;
  size_t len = fieldLength(in, n);
  if (len > outSize - 1) len = outSize - 1;
  std::memcpy(out, in, len);
  std::memset(out + len, 0, outSize - len);
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutUtf8(const std::string& text, size_t limit);

}  // namespace wire
