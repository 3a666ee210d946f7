#include "tools/standin/LoginServer.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>

#include "tools/standin/StandinWire.h"

namespace standin {

namespace {

constexpr uint16_t kGameKind = 370;
using Bytes = std::vector<uint8_t>;

// The smallest body of each request the server understands.
const std::map<uint32_t, size_t>& requestSizes() {
  // Keyed by main in the high 16 bits and sub in the low 16, so 4/458 is 4 * 65536 + 458 = 262602.
  // Each size must cover the furthest field its handler reads: 4/470 reads a u32 at 12 and so
  // needs 16 bytes. A command missing here is rejected as unknown.
  static const std::map<uint32_t, size_t> sizes = {
      {(1u << 16) | 1, 76},    {(1u << 16) | 3, 172},   {(1u << 16) | 5, 64},    {(1u << 16) | 7, 4},
      {(1u << 16) | 11, 192},  {(4u << 16) | 105, 272}, {(4u << 16) | 400, 76},  {(4u << 16) | 410, 68},
      {(4u << 16) | 451, 76},  {(4u << 16) | 458, 8},   {(4u << 16) | 459, 4},   {(4u << 16) | 467, 12},
      {(4u << 16) | 468, 12},  {(4u << 16) | 469, 8},   {(4u << 16) | 470, 16},
      {(4u << 16) | 210, 40},  {(4u << 16) | 211, 40},  {(4u << 16) | 212, 40},
  };
  return sizes;
}

// Days since the Unix epoch in UTC, so the daily relief count resets at midnight UTC and not at
// local midnight.
int32_t today() { return static_cast<int32_t>(std::time(nullptr) / 86400); }
// Gold and coupons stay within the wire's int32.
int32_t addClamped(int32_t a, int64_t b) {
  // Adding in 64 bits first lets the clamp see the true sum; an int32 addition would already have
  // overflowed.
  const int64_t v = static_cast<int64_t>(a) + b;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Appends the text in GB encoding and a zero byte behind the fixed part, so the packet's length
// varies with the text.
Bytes withText(Body b, const std::string& utf8) {
  Bytes out = b.bytes();
  std::string t = utf8ToGb(utf8);
  out.insert(out.end(), t.begin(), t.end());
  out.push_back(0);
  return out;
}

}  // namespace

LoginServer::LoginServer(AccountStore& accounts, const LoginRules& rules, uint32_t keepAliveMs)
    : m_accounts(accounts), m_rules(rules) {
  // Copied because registerAccount counts this value down, while m_rules keeps the configured
  // number.
  m_faults.refuseRegistrations = rules.refuseRegistrations;
  m_server.setKeepAliveInterval(std::chrono::milliseconds(keepAliveMs));
  m_server.setHandler([this](Conn& c, uint16_t main, uint16_t sub, const Bytes& b) { onPacket(c, main, sub, b); });
}

LoginServer::~LoginServer() { stop(); }

// Trailing slashes go because sendConfig appends paths that begin with one, such as "/icon.png".
void LoginServer::setWebBaseUrl(const std::string& base) {
  std::string b = base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  std::lock_guard<std::mutex> lock(m_webMutex);
  m_webBase = b;
}

// Returns a copy taken under the lock, so a later setWebBaseUrl cannot change it during use.
std::string LoginServer::webBaseUrl() const {
  std::lock_guard<std::mutex> lock(m_webMutex);
  return m_webBase;
}

bool LoginServer::start(uint16_t port) {
  if (!m_server.start(port)) {
    std::fprintf(stderr, "standin: login server cannot listen on %u\n", port);
    return false;
  }
  return true;
}

void LoginServer::stop() { m_server.stop(); }

// For packets that break the protocol: logs and closes without an answer. Use refuse for a
// well-formed request that is turned down.
void LoginServer::bad(Conn& c, const char* what, uint16_t main, uint16_t sub, size_t size) {
  std::fprintf(stderr, "standin login: %s %u/%u (%zu bytes), closing\n", what, main, sub, size);
  c.close();
}

// Codes in use: 1 wrong account or password, 2 maintenance, 3 unacceptable input, 4 account not
// created, 5 registrations refused for now. The connection stays open, so the client can try again
// on it.
void LoginServer::refuse(Conn& c, uint32_t code, const std::string& utf8) {
  Body b(4);
  b.u32(0, code);
  Bytes out = withText(b, utf8);
  c.send(1, 101, out.data(), out.size());
}

void LoginServer::sendLogin(Conn& c, const Account& a) {
  noteLevel(a);  // the level a first 4/468 compares with
  // 1/100: the fixed record, then the optional fields.
  Body u(228);
  u.u16(0, a.face).u8(2, a.gender).u32(4, a.userId).i32(12, a.gold).u32(36, a.lockedServer).u32(40, a.lockedKind);
  u.i32(44, a.coupons).i32(48, 20);
  auto field = [](const std::string& utf8) {
    std::string g = utf8ToGb(utf8);
    // The limit counts GB bytes, not characters, and leaves room for the terminator within 32
    // bytes.
    if (g.size() > 31) g.resize(31);
    return g + '\0';
  };
  u.ext(3, field(a.account)).ext(11, field(a.nickname));
  // The optional fields from here on are left out when empty, whereas account and nickname are
  // always sent.
  if (!a.location.empty()) u.ext(306, field(a.location));
  if (!a.phone.empty()) u.ext(307, field(a.phone));
  if (!a.email.empty()) u.ext(308, field(a.email));
  if (!a.qq.empty()) u.ext(309, field(a.qq));
  u.extEnd();
  c.send(1, 100, u.data(), u.size());

  // 2/103: the game servers.
  Bytes list;
  for (const ListedServer& s : m_list) {
    Body e(68);
    // The bytes from 12 to 15 form the IPv4 loopback address, so the listed game servers are
    // reachable only from the same machine.
    e.u16(2, kGameKind).u16(4, s.serverId).u16(8, s.port).u8(12, 127).u8(15, 1).u32(16, s.online).u32(20, s.maximum);
    list.insert(list.end(), e.bytes().begin(), e.bytes().end());
  }
  c.send(2, 103, list.data(), list.size());

  // 4/453: row 0 holds the thresholds; a second row for the level table.
  Body row0(36);
  // Reads exactly seven entries, so the rules must supply at least that many thresholds.
  for (int i = 0; i < 7; ++i) row0.i32(8 + 4 * i, m_rules.thresholds[i]);
  c.send(4, 453, row0.data(), row0.size());
  Body row1(36);
  row1.u32(0, 1);
  // The second row, numbered 1, holds 10, 20 and so on up to 70.
  for (int i = 0; i < 7; ++i) row1.i32(8 + 4 * i, (i + 1) * 10);
  c.send(4, 453, row1.data(), row1.size());

  c.send(1, 102);
}

void LoginServer::login(Conn& c, const Bytes& body) {
  Reader r(body);
  const std::string account = gbToUtf8(r.text(8, 32));
  // The client sends the MD5 text of the password here, 32 characters and a terminator; sdkLogin
  // receives the password itself.
  const std::string digest = r.text(40, 33);
  if (m_faults.refuseLogin) return refuse(c, 2, "服务器维护中");
  Account a;
  // An unknown account and a wrong password give the same answer.
  if (!m_accounts.findByAccount(account, a) || a.passwordMd5 != digest)
    return refuse(c, 1, "账号或密码错误，请重新输入");
  sendLogin(c, a);
}

void LoginServer::registerAccount(Conn& c, const Bytes& body) {
  Reader r(body);
  Account a;
  a.face = r.u16(0);
  // Any value other than 2 is stored as 1.
  a.gender = r.u8(2) == 2 ? 2 : 1;
  a.account = gbToUtf8(r.text(40, 32));
  a.passwordMd5 = r.text(72, 33);
  // The length is in UTF-8 bytes after conversion, so a single Chinese character, three bytes,
  // passes.
  if (a.account.size() < 2 || a.passwordMd5.size() != 32) return refuse(c, 3, "账号或密码不符合要求");
  if (m_faults.refuseLogin) return refuse(c, 2, "服务器维护中");
  // Takes one refusal off the counter per registration. A failed exchange reloads left, so
  // parallel requests never push it below zero. With a count of 2, two well-formed registrations
  // are refused and the third goes on.
  for (uint32_t left = m_faults.refuseRegistrations.load(); left > 0;)
    if (m_faults.refuseRegistrations.compare_exchange_weak(left, left - 1)) return refuse(c, 5, "注册人数过多，请稍后再试");
  a.nickname = a.account;
  a.gold = m_rules.newAccountGold;
  a.coupons = m_rules.registerCoupons;
  a.location = "湖南省长沙市";
  // Nothing here sets userId, so sendLogin depends on create to fill it in.
  if (!m_accounts.create(a)) return refuse(c, 4, "该账号已被注册");
  // Runs only once the account exists, so a failed registration is not listed for the device.
  rememberDeviceAccount(r.text(105, 32), a.account);
  sendLogin(c, a);
}

// Logs in or, for a name not yet known, creates the account with the same starting gold and
// coupons as a registration. The name is used as received, without the GB conversion the other
// handlers make.
void LoginServer::sdkLogin(Conn& c, const Bytes& body) {
  Reader r(body);
  const std::string account = r.text(4, 32);
  const std::string password = r.text(36, 33);
  if (account.empty()) return refuse(c, 3, "账号不能为空");
  if (m_faults.refuseLogin) return refuse(c, 2, "服务器维护中");
  const std::string digest = md5Hex(password);
  Account a;
  if (!m_accounts.findByAccount(account, a)) {
    a.account = account;
    a.nickname = account;
    a.passwordMd5 = digest;
    a.gold = m_rules.newAccountGold;
    a.coupons = m_rules.registerCoupons;
    // Reached when the name was not found but create still fails, for instance because another
    // connection took it in between.
    if (!m_accounts.create(a)) return refuse(c, 4, "登录失败");
  } else if (a.passwordMd5 != digest) {
    return refuse(c, 1, "账号或密码错误，请重新输入");
  }
  sendLogin(c, a);
}

void LoginServer::findPassword(Conn& c, const Bytes& body) {
  Reader r(body);
  const std::string account = gbToUtf8(r.text(0, 32));
  // The account name "0" is a special request: the field after it is then a device id, and the
  // answer is 1/111 instead of 1/105.
  if (account == "0") return sendDeviceAccounts(c, r.text(32, 32));
  Body b(37);
  Account a;
  std::string message;
  if (!m_accounts.findByAccount(account, a)) {
    b.i32(0, 1);
    message = "账号不存在";
  } else {
    static std::mt19937 rng(std::random_device{}());
    // Gives six digits, 100000 to 999999. The account keeps only their MD5, so this answer is the
    // one place the new password appears.
    const std::string fresh = std::to_string(100000 + rng() % 900000);
    m_accounts.modify(a.userId, [&](Account& live) {
      live.passwordMd5 = md5Hex(fresh);
      return true;
    });
    b.i32(0, 0).text(4, 33, fresh);
    message = "密码已重置";
  }
  Bytes out = withText(b, message);
  c.send(1, 105, out.data(), out.size());
}

void LoginServer::rememberDeviceAccount(const std::string& deviceId, const std::string& account) {
  std::lock_guard<std::mutex> lock(m_deviceMutex);
  std::vector<std::string>& list = m_deviceAccounts[deviceId];
  // A linear search keeps the names unique and in order of registration, the order
  // sendDeviceAccounts lists them in.
  for (const std::string& known : list)
    if (known == account) return;
  list.push_back(account);
}

void LoginServer::sendDeviceAccounts(Conn& c, const std::string& deviceId) {
  // 1/111: result 0 and the names, each ended by '}', as many whole ones as 270 bytes hold.
  std::string names;
  {
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    auto it = m_deviceAccounts.find(deviceId);
    if (it != m_deviceAccounts.end())
      for (const std::string& account : it->second) {
        const std::string piece = utf8ToGb(account) + '}';
        // Stopping at 269 leaves the last of the 270 bytes zero as terminator. The first name that
        // does not fit ends the list, even if a later one is shorter.
        if (names.size() + piece.size() > 269) break;
        names += piece;
      }
  }
  Body b(4 + 270);
  // Result 1 means no names, either because the device is unknown or because none fitted.
  b.i32(0, names.empty() ? 1 : 0).raw(4, names.data(), names.size());
  c.send(1, 111, b.data(), b.size());
}

namespace {
struct ListedGame {
  uint32_t id;
  const char* name;
  const char* className;
};
// 370 first; the others are sibling apps of the family.
const ListedGame kFamily[] = {
    {370, "霜月令", "com.korvelund.game"},     {101, "斗地主", "com.korvelund.ddz"},
    {102, "跑得快", "com.korvelund.pdk"},      {103, "升级", "com.korvelund.sj"},
    {104, "麻将", "com.korvelund.mj"},         {105, "字牌", "com.korvelund.zp"},
    {106, "象棋", "com.korvelund.xq"},         {107, "五子棋", "com.korvelund.wzq"},
    {108, "拖拉机", "com.korvelund.tlj"},      {109, "掼蛋", "com.korvelund.gd"},
    {110, "十三水", "com.korvelund.sss"},      {111, "斗牛", "com.korvelund.dn"},
};
// State of the i-th game: 370 and, in the list of two, 101 are online; the others walk through
// maintenance (2), development (0) and online (1).
int32_t listedState(size_t i, size_t count) {
  // In the longer lists, entries 1, 2 and 3 get states 2, 0 and 1, and the cycle then repeats.
  if (i == 0 || count == 2) return 1;
  return static_cast<int32_t>((i + 1) % 3);
}
}  // namespace

// Sends the 1/7 settings, the 1/460 purchase options and the 1/456 game list, then one blank
// record of each kind to end the two lists.
void LoginServer::sendConfig(Conn& c) {
  Body cfg(456);
  cfg.i32(0, m_rules.registerReward).i32(4, m_rules.registerCoupons).i32(8, 10);
  cfg.i32(140, 1000).u32(144, m_rules.featureWord).u32(148, 0x00050403);
  cfg.i32(156, 100).i32(164, m_rules.bankruptcyLine).i32(168, m_rules.reliefPerDay).i32(172, m_rules.reliefGold);
  cfg.i32(176, m_rules.goldPerCoupon).i32(180, m_rules.exchangeThreshold).i32(184, m_rules.exchangeCoupons);
  cfg.i32(188, m_rules.newPlayerToTable).gb(192, 128, "赠送金币需要对方账号");
  c.send(1, 7, cfg.data(), cfg.size());

  static const struct {
    int32_t sort, money, gold, extraGold, extraCoupons;
    const char* text;
    const char* code;
  } kOptions[] = {{1, 6, 60000, 6000, 0, "6元得6万金币", "A1"}, {2, 30, 300000, 60000, 10, "30元得30万金币", "A2"}};
  for (const auto& o : kOptions) {
    Body b(124);
    b.i32(0, o.sort).i32(4, o.money).i32(8, o.gold).i32(12, o.extraGold).i32(16, o.extraCoupons);
    // The code is exactly two bytes without a terminator; a longer one would be cut.
    b.gb(20, 100, o.text).raw(120, o.code, 2);
    c.send(1, 460, b.data(), b.size());
  }

  const std::string web = webBaseUrl();
  // Sizes other than 1, 3 and 12 fall back to 2. The count must not exceed the twelve entries of
  // kFamily, which the loop indexes directly.
  const size_t count = m_rules.gameListSize == 1 || m_rules.gameListSize == 3 || m_rules.gameListSize == 12
                           ? static_cast<size_t>(m_rules.gameListSize)
                           : 2;
  for (size_t i = 0; i < count; ++i) {
    const ListedGame& g = kFamily[i];
    Body b(540);
    b.u32(0, g.id).gb(4, 20, g.name).gb(24, 128, "欢迎").text(152, 10, "1.0.0");
    b.text(162, 100, web + "/icon.png").i32(264, 1).i32(268, listedState(i, count));
    b.text(272, 50, g.className).text(322, 100, web + "/app.apk");
    // Only the entry for this game carries the update flags and the picture address; they stay
    // blank for the others.
    if (g.id == kGameKind) {
      b.i32(424, m_rules.analyticsUpdate).i32(428, m_rules.forceUpdate);
      b.i32(432, m_rules.flagInto).i32(436, 0).text(440, 100, web + "/gg.png");
    }
    c.send(1, 456, b.data(), b.size());
  }
  // Real entries have a nonzero id or sort number, so a record starting with 0 can be told apart
  // as the end.
  Body end456(540);
  c.send(1, 456, end456.data(), end456.size());
  Body end460(124);
  c.send(1, 460, end460.data(), end460.size());
}

void LoginServer::userService(Conn& c, uint16_t sub, const Bytes& body) {
  Reader r(body);
  // Each of these bodies starts with the user id. An unknown id is passed on as known = false,
  // because each service has its own answer for that.
  const uint32_t userId = r.u32(0);
  Account a;
  const bool known = m_accounts.findById(userId, a);
  switch (sub) {
    case 105:
    case 400:
    case 410:
    case 451:
    case 467:
      return shopService(c, sub, body);
    case 458:
      return sendOffer(c, known, a, r.u32(4));
    // Relief gold. In this answer 1 means success and 0 refusal, the reverse of 1/105 and 4/469.
    case 459: {
      Body b(260);
      if (!known) {
        b.i32(0, 0).gb(4, 128, "用户不存在");
      } else {
        // The checks and the payment run on the live account in one modify call, so the claim
        // count and the gold change together.
        m_accounts.modify(userId, [&](Account& live) {
          // The first request of a new day clears the count, even if that request is then refused.
          if (live.reliefDay != today()) {
            live.reliefDay = today();
            live.reliefClaims = 0;
          }
          // Checked before the gold, so a user who has used up the day's claims is told so
          // whatever the balance. With reliefPerDay 2, the third claim of a day ends here.
          if (live.reliefClaims >= m_rules.reliefPerDay) {
            b.i32(0, 0).gb(4, 128, "今天的救济金已经领取完了").gb(132, 128, "明天再来吧");
          } else if (live.gold >= m_rules.bankruptcyLine) {
            b.i32(0, 0).gb(4, 128, "金币高于破产线，不能领取").gb(132, 128, "");
          } else {
            ++live.reliefClaims;
            live.gold = addClamped(live.gold, m_rules.reliefGold);
            b.i32(0, 1).gb(4, 128, "领取成功").gb(132, 128, "");
          }
          return true;
        });
      }
      c.send(4, 459, b.data(), b.size());
      return;
    }
    case 468:
      return sendLevelResult(c, known, a);
    case 469:
      return confirmPayment(c, known, a, r.u32(4));
    case 470:
      return sendPaymentOrder(c, known, a, r.u32(12));
    case 210:
    case 211:
    case 212:
      return;  // match requests: accepted, never answered
    default:
      return bad(c, "unknown user service", 4, sub, body.size());
  }
}

void LoginServer::onPacket(Conn& c, uint16_t main, uint16_t sub, const Bytes& body) {
  auto it = requestSizes().find((uint32_t(main) << 16) | sub);
  if (it == requestSizes().end()) return bad(c, "unknown command", main, sub, body.size());
  // Only the minimum is enforced; a longer body is accepted and its extra bytes are ignored here.
  if (body.size() < it->second) return bad(c, "short body", main, sub, body.size());
  if (main == 1) {
    switch (sub) {
      case 1: return login(c, body);
      case 3: return registerAccount(c, body);
      case 5: return findPassword(c, body);
      case 7: return sendConfig(c);
      case 11: return sdkLogin(c, body);
      default: break;
    }
    // A new main 1 request needs both a size entry and a case above; with the entry alone it ends
    // here without an answer.
    return;
  }
  // The size table holds only mains 1 and 4, so what arrives here is main 4.
  userService(c, sub, body);
}

}  // namespace standin
