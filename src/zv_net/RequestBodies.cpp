/*
 * Builds the bodies of the client's requests as little-endian bytes at fixed offsets. Each builder
 * sizes a zero-filled Fields object, puts its values in, and hands it to finish, which attaches
 * the main and sub command and copies the bytes into a RequestBody. Bytes that are not written
 * stay 0, which serves as padding, as the end of texts and as the value for missing arguments.
 * Input that cannot be sent gives a body with ok false, which the caller must check before
 * sending.
 */
#include "zv_net/RequestBodies.h"

#include <cctype>
#include <cstring>

#include "core/MD5Encrypt.h"
#include "core/UtfConvert.h"
#include "zv_net/CDataArchive.h"
#include "zv_net/WireText.h"

namespace reqbody {
namespace {

constexpr uint16_t kGameKind = 370;
constexpr int kArchiveSize = 2048;

// A zero-filled body of fixed size; every put stays inside it.
class Fields {
 public:
  explicit Fields(size_t size) : m_b(size, 0) {}
  void u8(size_t at, uint8_t v) { raw(at, &v, 1); }
  void u16(size_t at, uint16_t v) {
    // Written byte by byte, so the order does not depend on the machine: 370 (0x0172) becomes 72
    // 01.
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    raw(at, b, 2);
  }
  void u32(size_t at, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    raw(at, b, 4);
  }
  // Negative values keep their two's complement bits, so -1 becomes four FF bytes.
  void i32(size_t at, int32_t v) { u32(at, static_cast<uint32_t>(v)); }
  // A terminated text cut to n - 1 bytes.
  void text(size_t at, size_t n, const char* s) {
    // The last byte is left at 0 as the end: with n = 32, a text of 40 bytes puts in 31. The cut
    // counts bytes, not characters.
    if (n > 0) raw(at, s, boundedLength(s, n - 1));
  }
  // A field that takes its full width when the text is that long (no NUL then); a shorter text
  // is copied up to its end, never past it.
  void full(size_t at, size_t n, const char* s) { raw(at, s, boundedLength(s, n)); }
  // 32 hex digits and a NUL.
  void md5(size_t at, const char* s) {
    // A null text is hashed as an empty one. The digits take 32 bytes, so the caller must leave a
    // 33rd byte untouched for the NUL.
    std::string hex = md5Hex(s ? s : "", s ? std::strlen(s) : 0);
    raw(at, hex.data(), hex.size());
  }
  void raw(size_t at, const void* p, size_t n) {
    // A put that does not fit is dropped whole, not cut. Comparing n with the space left, instead
    // of adding at + n, avoids overflow.
    if (p && n && at <= m_b.size() && n <= m_b.size() - at) std::memcpy(m_b.data() + at, p, n);
  }
  const std::vector<uint8_t>& bytes() const { return m_b; }

 private:
  static size_t boundedLength(const char* s, size_t limit) {
    if (!s) return 0;
    // Looks at no more than limit bytes, so a long text is not scanned to its end.
    const void* nul = std::memchr(s, 0, limit);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : limit;
  }
  std::vector<uint8_t> m_b;
};

// The body goes through one archive write, as every request does; its position is the length.
RequestBody finish(uint16_t main, uint16_t sub, const Fields& f) {
  RequestBody r;
  r.main = main;
  r.sub = sub;
  uint8_t buffer[kArchiveSize];
  CDataArchive archive(buffer, sizeof buffer);
  const std::vector<uint8_t>& b = f.bytes();
  // An empty body skips the write and gives empty bytes; a failed write clears ok.
  if (b.empty() || archive.Write(b.data(), static_cast<int>(b.size()))) {
    r.bytes.assign(buffer, buffer + archive.GetBufferOffset());
  } else {
    r.ok = false;
  }
  return r;
}

// Characters of a UTF-8 text: every byte that does not continue a character starts one.
size_t utf8Characters(const char* s) {
  size_t n = 0;
  // For "张a", bytes E5 BC A0 61, this counts E5 and 61 and returns 2.
  for (; *s; ++s)
    if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80) ++n;
  return n;
}

// Keeps the command numbers but marks the body as not to be sent.
RequestBody refused(uint16_t main, uint16_t sub) {
  RequestBody r;
  r.main = main;
  r.sub = sub;
  r.ok = false;
  return r;
}

void sdkLoginCommon(Fields& f, int accountsType, const char* account, const char* password,
                           const char* deviceId) {
  // The device id ends at 69 + 32 = 101, which is where setMSDKUserLogin puts the nickname. Moving
  // a field here moves the layout of both logins.
  f.u32(0, static_cast<uint32_t>(accountsType));
  f.text(4, 32, account);
  f.text(36, 33, password);
  f.full(69, 32, deviceId);
}

}  // namespace

RequestBody setUserLogin(const char* account, const char* password) {
  Fields f(76);
  f.u8(0, 3);
  f.u32(4, 3701007);
  f.full(8, 32, account);
  f.md5(40, password);
  return finish(1, 1, f);
}

RequestBody setUserRegister(const char* account, const char* password, int face, int gender, const char* promoter,
                            const char* deviceId) {
  // Promoter at 8, account at 40, digest with its NUL at 72 to 104, then the device id at 105; the
  // bytes from 137 on stay 0.
  Fields f(172);
  f.u16(0, static_cast<uint16_t>(face));
  f.u8(2, static_cast<uint8_t>(gender));
  // Shorter than 2 characters counts as none; a longer one is cut to whole characters.
  if (promoter && utf8Characters(promoter) >= 2) f.text(8, 32, wire::cutUtf8(promoter, 31).c_str());
  f.full(40, 32, account);
  f.md5(72, password);
  f.full(105, 32, deviceId);
  return finish(1, 3, f);
}

RequestBody findPassword(const char* accountUtf8, const char* deviceId) {
  Fields f(64);
  if (accountUtf8 && *accountUtf8) {
    // The account is sent in GB2312, unlike the logins, which copy the text as given. The spare
    // 33rd byte leaves room for a NUL behind a full 32-byte field.
    char gb[33] = {};
    utf::utf_gb_convert("utf-8", "gb2312", gb, sizeof gb, accountUtf8, static_cast<int>(strnlen(accountUtf8, 256)));
    f.full(0, 32, gb);
  }
  f.full(32, 32, deviceId);
  return finish(1, 5, f);
}

RequestBody sendGetConfigPacket(int configType) {
  Fields f(4);
  f.u32(0, static_cast<uint32_t>(configType));
  return finish(1, 7, f);
}

RequestBody setSDKUserLogin(int accountsType, const char* account, const char* password, const char* deviceId) {
  Fields f(192);
  sdkLoginCommon(f, accountsType, account, password, deviceId);
  return finish(1, 11, f);
}

RequestBody setMSDKUserLogin(int accountsType, const char* account, const char* password, const char* nickname,
                             const char* city, int sex, const char* deviceId) {
  Fields f(192);
  sdkLoginCommon(f, accountsType, account, password, deviceId);
  f.text(101, 60, nickname);
  f.text(161, 30, city);
  // City ends at 161 + 30 = 191, so the sex takes the last of the 192 bytes.
  f.u8(191, static_cast<uint8_t>(sex));
  return finish(1, 11, f);
}

RequestBody changeInformation(const CMD_GP_ModifyIndividual& record) {
  Fields f(sizeof record);
  // Copied as it lies in memory, so the struct's layout is the wire layout.
  f.raw(0, &record, sizeof record);
  return finish(4, 105, f);
}

RequestBody sendMatchPacket(uint16_t sub, uint32_t userId, int32_t matchId, const char* storedPassword) {
  if (sub < 210 || sub > 212) return refused(4, sub);
  Fields f(40);
  f.u32(0, userId);
  f.i32(4, matchId);
  std::string lower = storedPassword ? storedPassword : "";
  // This request hashes the password in lower case, while the others hash it as stored. The
  // unsigned cast is needed because tolower is undefined for negative values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string hex = md5Hex(lower);
  f.raw(8, hex.data(), hex.size());
  return finish(4, sub, f);
}

RequestBody sendScoreGiftPacket(uint32_t userId, const char* account, long amount, const char* storedPassword) {
  Fields f(76);
  f.u32(0, userId);
  f.i32(4, static_cast<int32_t>(amount));
  f.text(8, 32, account);
  f.md5(40, storedPassword);
  return finish(4, 400, f);
}

RequestBody sendZeVanKaPacket(uint32_t userId, const char* card, const char* cardPassword) {
  Fields f(68);
  f.u32(0, userId);
  f.text(4, 32, card);
  f.text(36, 32, cardPassword);
  return finish(4, 410, f);
}

RequestBody sendChargePacket(uint32_t userId, int type, const char* text, const char* storedPassword) {
  Fields f(76);
  f.u32(0, userId);
  f.i32(4, type);
  // Room for 32 characters and a NUL, which puts the digest at the odd offset 41.
  f.text(8, 33, text);
  f.md5(41, storedPassword);
  return finish(4, 451, f);
}

RequestBody sendGetCZConfigPacket(uint32_t userId, unsigned long type) {
  Fields f(8);
  f.u32(0, userId);
  f.u32(4, static_cast<uint32_t>(type));
  return finish(4, 458, f);
}

RequestBody sendGetPCConfigPacket(uint32_t userId) {
  Fields f(4);
  f.u32(0, userId);
  return finish(4, 459, f);
}

namespace {
// User id, game kind, type: the body of the shop and level-configuration requests.
RequestBody userKindType(uint16_t sub, uint32_t userId, unsigned long type) {
  Fields f(12);
  f.u32(0, userId);
  f.u32(4, kGameKind);
  f.u32(8, static_cast<uint32_t>(type));
  return finish(4, sub, f);
}
}  // namespace

RequestBody sendGetShopInfoPacket(uint32_t userId, unsigned long type) { return userKindType(467, userId, type); }

RequestBody sendLevelConfigPacket(uint32_t userId, unsigned long type) { return userKindType(468, userId, type); }

// Accepts decimal digits alone, so a sign or a space fails. "4294967295" passes and "4294967296"
// does not. On failure value is left untouched; it may be null to test the text.
bool parseOrderNumber(const char* text, uint32_t* value) {
  if (!text || !*text) return false;
  uint64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > 0xFFFFFFFFull) return false;  // checked every digit, so it never wraps
  }
  if (value) *value = static_cast<uint32_t>(v);
  return true;
}

RequestBody sendSMSCallBackPacket(uint32_t userId, const char* order) {
  uint32_t number = 0;
  if (!parseOrderNumber(order, &number)) return refused(4, 469);
  Fields f(8);
  f.u32(0, userId);
  f.u32(4, number);
  return finish(4, 469, f);
}

RequestBody getZFOrder(uint32_t userId, const char* payName, int money, const char* channelName) {
  Fields f(16);
  f.u32(0, userId);
  // Two codes of three bytes back to back; a shorter one is filled with zeros. Bytes 10 and 11
  // stay 0 so that the money starts at 12.
  f.full(4, 3, channelName);
  f.full(7, 3, payName);
  f.u32(12, static_cast<uint32_t>(money));
  return finish(4, 470, f);
}

RequestBody sendLoginPacket(uint32_t userId, const char* storedPassword) {
  Fields f(48);
  // The first 8 bytes stay 0; the id follows them, then the digest at 12.
  f.u32(8, userId);
  f.md5(12, storedPassword);
  return finish(1, 2, f);
}

RequestBody sendQueuePacket(int answer) {
  Fields f(40);
  // The answer is the last field; the 36 bytes before it stay 0.
  f.i32(36, answer);
  return finish(2, 401, f);
}

RequestBody sendStartGamePacket() {
  // Carries no values: the body is a single zero byte.
  Fields f(1);
  return finish(101, 1, f);
}

}  // namespace reqbody
