/*
 * Two independent converters live here. One drives iconv and skips what it cannot read; the
 * whole-string helpers size a buffer and go through it. The other looks GB2312 byte pairs up in a
 * generated table and marks unknown ones with U+FFFD instead of dropping them. Both leave room for
 * a closing NUL and cut the output between characters.
 */
#include "core/UtfConvert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "gb2312_table.inc"

namespace utf {

int utf_gb_convert(const char* from, const char* to, char* out, int outSize, const char* in, int inLen) {
  if (!out || outSize <= 0) return kConvertFailed;
  // Terminated before the remaining checks, so the early returns below leave an empty string in
  // out.
  out[0] = '\0';
  if (!in || inLen <= 0) return kConvertEmptyInput;
  if (!from || !to) return kConvertFailed;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return kConvertFailed;

  char* src = const_cast<char*>(in);
  size_t srcLeft = static_cast<size_t>(inLen);
  char* dst = out;
  size_t dstLeft = static_cast<size_t>(outSize) - 1;  // room for the NUL
  int result = 0;
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    // iconv leaves src at the bad sequence, so the loop resumes one byte later. When a three-byte
    // UTF-8 character is refused, its two continuation bytes are refused in turn and dropped as
    // well.
    if (errno == EILSEQ) {  // not a character of the source set: drop one byte and go on
      ++src;
      --srcLeft;
      continue;
    }
    if (errno == EINVAL) break;  // incomplete at the end
    result = errno == E2BIG ? kConvertOutputFull : kConvertFailed;
    break;
  }
  iconv_close(cd);
  // iconv writes whole characters only, so the prefix never ends inside one.
  const size_t produced = static_cast<size_t>(dst - out);
  out[produced] = '\0';
  if (result == kConvertFailed) {
    out[0] = '\0';
    return kConvertFailed;
  }
  return result == kConvertOutputFull ? kConvertOutputFull : static_cast<int>(produced);
}

namespace {

// Handles code points up to 0xFFFF, which covers the 16-bit table and U+FFFD. U+4E2D, for example,
// becomes E4 B8 AD.
unsigned encodeUtf8(uint32_t cp, unsigned char* b) {
  if (cp < 0x80) {
    b[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    b[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    b[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  b[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
  b[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  b[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace

int msf_xchr_gb_to_utf8(const unsigned char* in, unsigned* inLen, unsigned char* out, unsigned* outLen) {
  if (!inLen || !outLen) return 0;
  const unsigned inLimit = in ? *inLen : 0;
  // A null out gives a limit of 0, so the loop breaks at the size check before memcpy could touch
  // it.
  const unsigned outLimit = out && *outLen > 0 ? *outLen - 1 : 0;
  unsigned i = 0, o = 0;
  while (i < inLimit) {
    const unsigned char first = in[i];
    uint32_t cp;
    unsigned used;
    if (first <= 0xA0) {
      cp = first;
      used = 1;
    } else if (i + 1 >= inLimit) {
      break;  // the second byte lies past the input
    } else {
      const unsigned char second = in[i + 1];
      if (second < 0xA1 || second == 0xFF) {
        // Not a trail byte: mark the lead byte and read the next byte on its own.
        cp = 0xFFFD;
        used = 1;
      } else {
        // Clearing the top bit and subtracting 33 turns 0xA1 into 0: the bytes B0 A1 give row 15,
        // column 0. Lead bytes from 0xF8 up fall past the 87 rows and end as U+FFFD.
        const int row = (first & 0x7F) - 33;
        const int col = (second & 0x7F) - 33;
        cp = (row >= 0 && row < 87 && col >= 0 && col < 94) ? kGb2312ToUnicode[row][col] : 0;
        if (cp == 0) cp = 0xFFFD;
        used = 2;
      }
    }
    unsigned char bytes[3];
    const unsigned n = encodeUtf8(cp, bytes);
    // Checked before i moves, so *inLen counts just the characters written and a caller can resume
    // from there.
    if (o + n > outLimit) break;
    std::memcpy(out + o, bytes, n);
    o += n;
    i += used;
  }
  if (out && *outLen > 0) out[o] = 0;
  *inLen = i;
  *outLen = o;
  return 0;
}

namespace {
// Empty text and text over 16 MiB give an empty string; the limit keeps the buffer size within an
// int. perByte is the output room for one input byte.
std::string convertWhole(const char* from, const char* to, const std::string& text, size_t perByte) {
  // Sizes are ints on the way through iconv's wrapper.
  if (text.empty() || text.size() > (1u << 24)) return std::string();
  std::string buf(text.size() * perByte + 4, '\0');
  int n = utf_gb_convert(from, to, buf.data(), static_cast<int>(buf.size()), text.data(),
                         static_cast<int>(text.size()));
  // A full buffer still holds a terminated prefix, which is kept; after a failure the buffer is
  // empty and so is the result.
  if (n < 0) n = static_cast<int>(std::strlen(buf.c_str()));
  buf.resize(static_cast<size_t>(n));
  return buf;
}
}  // namespace

// Two bytes of room per input byte suffice: a GB2312 pair becomes at most three UTF-8 bytes and
// gets four.
std::string gbToUtf8(const std::string& gb) { return convertWhole("gb2312", "utf-8", gb, 2); }
std::string utf8ToGb(const std::string& utf8) { return convertWhole("utf-8", "gb2312", utf8, 1); }

}  // namespace utf
