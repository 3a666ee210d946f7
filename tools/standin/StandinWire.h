// Little helpers of the stand-in servers: bodies in the wire layout, GB2312 texts, MD5 digests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace standin {

// A zero-filled body of fixed size written at given offsets; writes outside it are dropped.
class Body {
 public:
  explicit Body(size_t size) : m_b(size, 0) {}
  Body& u8(size_t at, uint8_t v) { return raw(at, &v, 1); }
  Body& u16(size_t at, uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return raw(at, b, 2);
  }
  Body& u32(size_t at, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return raw(at, b, 4);
  }
  Body& i32(size_t at, int32_t v) { return u32(at, static_cast<uint32_t>(v)); }
  // A text in a field of n bytes, cut so that it ends with a NUL.
  Body& text(size_t at, size_t n, const std::string& s) {
    if (n == 0) return *this;
    return raw(at, s.data(), s.size() < n ? s.size() : n - 1);
  }
  // A UTF-8 text converted to GB2312 into a field of n bytes.
  Body& gb(size_t at, size_t n, const std::string& utf8);
  Body& raw(size_t at, const void* p, size_t n) {
    if (at <= m_b.size() && n <= m_b.size() - at && n) std::memcpy(m_b.data() + at, p, n);
    return *this;
  }
  // Appends one optional field (tagDataDescribe + data).
  Body& ext(uint16_t type, const std::string& data);
  Body& extEnd();
  const std::vector<uint8_t>& bytes() const { return m_b; }
  const uint8_t* data() const { return m_b.data(); }
  size_t size() const { return m_b.size(); }

 private:
  std::vector<uint8_t> m_b;
};

// Reads the client's bodies; reads past the end give 0 and empty texts.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& b) : m_b(b) {}
  uint8_t u8(size_t at) const { return at < m_b.size() ? m_b[at] : 0; }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
  uint32_t u32(size_t at) const {
    return u8(at) | (uint32_t(u8(at + 1)) << 8) | (uint32_t(u8(at + 2)) << 16) | (uint32_t(u8(at + 3)) << 24);
  }
  int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
  // The text of a field of n bytes, up to its NUL or the field's end.
  std::string text(size_t at, size_t n) const;

 private:
  const std::vector<uint8_t>& m_b;
};

std::string utf8ToGb(const std::string& utf8);
std::string gbToUtf8(const std::string& gb);
// 32 lower-case hex digits.
std::string md5Hex(const std::string& text);

}  // namespace standin
