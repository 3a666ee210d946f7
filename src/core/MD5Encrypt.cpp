/*
 * Computes MD5 digests with OpenSSL and writes each byte as two hex digits, high half first, so
 * 0x3f becomes "3f". The class method is a C-string front end to md5Hex.
 */
#include "core/MD5Encrypt.h"

#include <openssl/evp.h>

#include <cstring>

#include "platform/engine/Log.h"

std::string md5Hex(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (EVP_Digest(data, size, digest, &digestLen, EVP_md5(), nullptr) != 1 || digestLen != 16) {
    zge::log("MD5 failed");
    return std::string();
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (unsigned i = 0; i < 16; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return hex;
}

void CMD5Encrypt::EncryptData(const unsigned char* text, char* out) {
  if (!out) return;
  const char* s = text ? reinterpret_cast<const char*>(text) : "";
  std::string hex = md5Hex(s, std::strlen(s));
  // Clearing all 33 bytes supplies the closing NUL and leaves an empty string when md5Hex failed
  // and returned nothing.
  std::memset(out, 0, 33);
  std::memcpy(out, hex.data(), hex.size() < 32 ? hex.size() : 32);
}
