/*
 * Draws the announcement picture in memory as a complete PNG and registers it with the web server.
 * Pixels become filter-prefixed rows, the rows are wrapped in a zlib stream of stored blocks, and
 * chunk() frames that stream with its length and CRC.
 */
#include "tools/standin/web/LobbyRoutes.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zvstandin::webroutes {

const char* const kAnnouncementPath = "/gg.png";

namespace {
uint32_t crc32(const std::string& data, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i) {
    c ^= static_cast<uint8_t>(data[i]);
    // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
void be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}
// The length counts the data alone, while the CRC covers type and data. The type must supply four
// characters.
void chunk(std::string& png, const char* type, const std::string& data) {
  be32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  be32(png, crc32(body, 0));
}
}  // namespace

std::string announcementPng(int width, int height) {
  if (width < 1 || height < 1 || width > 2048 || height > 2048) return {};
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 8 || y < 8 || x >= width - 8 || y >= height - 8;
      const bool stripe = ((x + y) / 24) % 2 == 0;
      const uint8_t r = frame ? 250 : stripe ? 200 : 150, g = frame ? 210 : stripe ? 40 : 20, b = frame ? 60 : 30;
      raw.push_back(static_cast<char>(r));
      raw.push_back(static_cast<char>(g));
      raw.push_back(static_cast<char>(b));
    }
  }
  // zlib stream of stored blocks.
  std::string z = {'\x78', '\x01'};
  // Adler-32 runs over the uncompressed rows, not the block headers.
  uint32_t a = 1, bsum = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    bsum = (bsum + a) % 65521;
  }
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    // A stored block's length field has 16 bits. A 400 x 240 picture has 240 x 1201 = 288240 raw
    // bytes, hence four full blocks and a last one of 26100.
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n >= raw.size();
    z.push_back(last ? '\x01' : '\x00');
    // Length and its complement go low byte first, unlike the big-endian checksum after the
    // blocks.
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, pos, n);
    pos += n;
    if (last) break;
  }
  be32(z, (bsum << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<uint32_t>(width));
  be32(ihdr, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, which would otherwise end the literal early.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

void installLobbyRoutes(WebServer& server) {
  server.setBytes(kAnnouncementPath, announcementPng(400, 240), "image/png");
}

}  // namespace zvstandin::webroutes
