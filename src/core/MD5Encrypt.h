// MD5 digests as 32 lower-case hex digits (passwords and web signatures).
#pragma once
#include <cstddef>
#include <string>

class CMD5Encrypt {
 public:
  // Digest of the bytes of the NUL-terminated text; out receives 32 digits and a NUL (33 bytes).
  // A null text counts as empty; a null out is ignored.
  static void EncryptData(const unsigned char* text, char* out);
};

// The same digest over any bytes.
std::string md5Hex(const void* data, size_t size);
inline std::string md5Hex(const std::string& text) { return md5Hex(text.data(), text.size()); }
