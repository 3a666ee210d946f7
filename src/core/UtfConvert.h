// Text conversion between GB2312 (wire, downloaded files) and UTF-8 (screen).
#pragma once
#include <string>

namespace utf {

constexpr int kConvertEmptyInput = -1;
constexpr int kConvertOutputFull = -5;
constexpr int kConvertFailed = -6;

// Converts `inLen` bytes of `in` from character set `from` to `to` ("utf-8", "gb2312") into
// `out` of `outSize` bytes. Invalid input sequences are skipped; an incomplete one at the end
// ends the conversion. Returns the length of the text in out, which is always terminated (when
// outSize > 0); -1 for an empty input, -5 when out was too small (out then holds the converted
// prefix, whole characters only), -6 on any other error (out empty).
int utf_gb_convert(const char* from, const char* to, char* out, int outSize, const char* in, int inLen);

// Table-driven GB2312 to UTF-8. On entry *inLen and *outLen are the limits, on return the bytes
// consumed and produced. Conversion stops before a character that would pass either limit. One
// byte of the output limit is kept for a terminating NUL, written after the produced bytes.
// Always returns 0.
int msf_xchr_gb_to_utf8(const unsigned char* in, unsigned* inLen, unsigned char* out, unsigned* outLen);

// Whole-text conveniences over utf_gb_convert.
std::string gbToUtf8(const std::string& gb);
std::string utf8ToGb(const std::string& utf8);

}  // namespace utf
