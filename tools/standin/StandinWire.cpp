/*
 * Converts texts between UTF-8 and GB2312, computes MD5 digests, and supplies the longer methods
 * of the body writer and reader. Body::gb converts first and then cuts, because field sizes count
 * GB2312 bytes.
 */
#include "tools/standin/StandinWire.h"

#include <iconv.h>
#include <openssl/evp.h>

namespace standin {

namespace {

std::string convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  // Twice the input is enough both ways: a two-byte GB2312 character takes at most three bytes in
  // UTF-8.
  std::string out(in.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
      // Skip what cannot be converted, one byte at a time.
      if (srcLeft == 0 || dstLeft == 0) break;
      // iconv has already advanced src past what it converted, so the skip hits the offending byte
      // and the loop resumes behind it.
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

std::string utf8ToGb(const std::string& utf8) { return convert("GB2312", "UTF-8", utf8); }
std::string gbToUtf8(const std::string& gb) { return convert("UTF-8", "GB2312", gb); }

std::string md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

Body& Body::gb(size_t at, size_t n, const std::string& utf8) {
  std::string g = utf8ToGb(utf8);
  if (n && g.size() > n - 1) {
    // Cut at a character boundary (two-byte characters start above 0xA0).
    size_t cut = 0;
    // For n = 5 and one ASCII letter followed by two Chinese characters, cut goes 1, 3 and stops,
    // as 5 would pass the 4 usable bytes.
    while (cut < n - 1) {
      size_t step = static_cast<uint8_t>(g[cut]) > 0xA0 ? 2 : 1;
      if (cut + step > n - 1) break;
      cut += step;
    }
    g.resize(cut);
  }
  return text(at, n, g);
}

Body& Body::ext(uint16_t type, const std::string& data) {
  const uint16_t n = static_cast<uint16_t>(data.size());
  // Length first, then type, both little-endian.
  uint8_t head[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(type), uint8_t(type >> 8)};
  m_b.insert(m_b.end(), head, head + 4);
  m_b.insert(m_b.end(), data.begin(), data.end());
  return *this;
}

Body& Body::extEnd() {
  // A zero length with type 0 ends the list of optional fields.
  uint8_t head[4] = {0, 0, 0, 0};
  m_b.insert(m_b.end(), head, head + 4);
  return *this;
}

std::string Reader::text(size_t at, size_t n) const {
  std::string out;
  for (size_t i = 0; i < n && at + i < m_b.size(); ++i) {
    char c = static_cast<char>(m_b[at + i]);
    if (c == 0) break;
    out += c;
  }
  return out;
}

}  // namespace standin
