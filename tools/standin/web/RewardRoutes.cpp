/*
 * Serves a reward list, a task list and two PNG pictures, all built in memory from fixed tables.
 * installRewardRoutes draws the pictures once and registers their bytes, then adds two JSON
 * handlers that build a new reply for each request. Both handlers first pass the request through
 * knownUser and answer with an empty object when it refuses the id. The list handler keeps a
 * pointer to the server to form full URLs, so the server must outlive its handlers.
 */
#include "tools/standin/web/RewardRoutes.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace zvstandin::webroutes {

const char* const kActivityBannerPicPath = "/gameyw/pic/hd_banner.png";
const char* const kActivityRowPicPath = "/gameyw/pic/hd_row1.png";

namespace {

using Reply = WebServer::Reply;
using Request = WebServer::Request;

// A user id as the services take it: plain decimal, 1 .. 2^32-1.
bool knownUser(const Request& r, uint32_t& id) {
  const std::string s = r.param("userid");
  // Ten digits reach at most 9999999999, so the 64-bit sum below can't overflow before the range
  // check.
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v == 0 || v > UINT32_MAX) return false;
  id = static_cast<uint32_t>(v);
  return true;
}

// Table-driven CRC-32 as PNG uses it, over the bytes from the given offset to the end.
uint32_t crc32(const std::string& bytes, size_t from) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    made = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// The length counts the data alone, but the checksum also covers the type, so start is taken after
// the length is written. The type must be four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
  be32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out += type;
  out += data;
  be32(out, crc32(out, start));
}

}  // namespace

std::string makePng(int width, int height, uint32_t rgb) {
  std::string raw;
  // Each row is one filter byte (0, unfiltered) plus three bytes per pixel: 200 x 330 gives 330 *
  // 601 = 198330 bytes.
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  const int r0 = (rgb >> 16) & 0xFF, g0 = (rgb >> 8) & 0xFF, b0 = rgb & 0xFF;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      const bool edge = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      // The shade grows down the picture towards 40; the four-pixel frame gets a flat 90.
      const int shade = edge ? 90 : 40 * y / (height > 1 ? height - 1 : 1);
      // Clamped because the cast would wrap: red 0xB0 is 176, and 176 + 90 = 266 would become 10.
      raw += static_cast<char>(std::min(255, r0 + shade));
      raw += static_cast<char>(std::min(255, g0 + shade));
      raw += static_cast<char>(std::min(255, b0 + shade));
    }
  }
  // zlib stream of stored blocks.
  std::string z = "\x78\x01";
  size_t pos = 0;
  // A stored block holds at most 65535 bytes, so 198330 bytes take three full blocks and a last
  // one of 1725. The loop body runs at least once, so even empty input gets a final block.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>((n >> 8) & 0xFF);
    // The length is followed by its complement, low byte first: 1725 is written BD 06 42 F9.
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, which ends the zlib stream high byte first.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<uint32_t>(width));
  be32(ihdr, static_cast<uint32_t>(height));
  ihdr += '\x08';  // 8 bits
  ihdr += '\x02';  // RGB
  // Compression, filter and interlace methods, all zero.
  ihdr += std::string(3, '\0');
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

void installRewardRoutes(WebServer& server) {
  WebServer* s = &server;
  server.setBytes(kActivityBannerPicPath, makePng(200, 330, 0xB04020), "image/png");
  server.setBytes(kActivityRowPicPath, makePng(100, 76, 0x2060A0), "image/png");

  server.setHandler("/gameyw/index.asp", [s](const Request& req) {
    Json::Value root(Json::objectValue);
    uint32_t user = 0;
    if (!knownUser(req, user)) return Reply::ofJson(root);
    const std::string base = s->baseUrl();
    root["a0"]["url"] = base + "/hd/banner.html";
    root["a0"]["logopic"] = base + kActivityBannerPicPath;
    struct Row {
      const char *type, *name, *memo, *url, *pic;
    };
    const Row rows[] = {
        {"1", "每日登录抽奖", "每天登录都能抽奖", "", kActivityRowPicPath},
        {"2", "充值送金币", "首充双倍金币", "", ""},
        {"3", "周末比赛报名", "报名参加周末比赛，赢取大奖", "/hd/signup.asp?from=list", ""},
        {"4", "对局送礼券", "每玩十局送礼券", "", ""},
        {"5", "新版上线", "新版本新玩法，欢迎体验", "", ""},
        {"6", "对局抽奖", "完成对局即可抽奖", "", ""},
        {"7", "金币抽奖", "花金币赢大奖", "", ""},
        {"8", "分享有礼", "分享红包码，好友一起拿金币", "", ""},
    };
    // Pre-increment starts the rows at "a1", since "a0" is the banner.
    int k = 0;
    for (const Row& r : rows) {
      Json::Value& v = root["a" + std::to_string(++k)];
      v["type"] = r.type;
      v["name"] = r.name;
      v["memo"] = r.memo;
      // An empty path stays empty instead of turning into the bare base URL.
      v["url"] = r.url[0] ? base + r.url : std::string();
      v["logopic"] = r.pic[0] ? base + r.pic : std::string();
    }
    return Reply::ofJson(root);
  });

  server.setHandler("/gameyw/gettaskbyuid.asp", [](const Request& req) {
    Json::Value root(Json::objectValue);
    uint32_t user = 0;
    if (!knownUser(req, user)) return Reply::ofJson(root);
    struct Task {
      const char *name, *hfd, *score, *flag, *type;
    };
    // Numbers are kept as text, so they reach the JSON as strings, and hfd may be empty.
    const Task tasks[] = {
        {"每日登录游戏", "0", "1000", "1", "1"},
        {"今日完成3局游戏", "2", "2000", "0", "2"},
        {"升到3级", "", "5000", "2", "3"},
        {"赢得5局游戏", "5", "3000", "0", "1"},
        {"首次充值", "10", "20000", "1", "3"},
    };
    int k = 0;
    for (const Task& t : tasks) {
      Json::Value& v = root["task" + std::to_string(++k)];
      v["name"] = t.name;
      v["hfd"] = t.hfd;
      v["score"] = t.score;
      v["flag"] = t.flag;
      v["type"] = t.type;
    }
    // A member that is no task: the client counts it but reads no card from it.
    root["notice"] = "任务每日零点刷新";
    return Reply::ofJson(root);
  });
}

}  // namespace zvstandin::webroutes
