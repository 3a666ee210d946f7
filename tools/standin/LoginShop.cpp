// The login stand-in's shop and account services: the catalogue (4/467), the profile (4/105), gold
// gifts (4/400), prepaid cards (4/410) and the coupon exchange (4/451). Rules: StandinServers.h.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/standin/LoginServer.h"
#include "tools/standin/StandinWire.h"

namespace standin {

namespace {

// Adds in 64 bits, where two such amounts cannot wrap, then pins the result to the int32 range.
// With a = 2147483000 and b = 1000 the sum 2147484000 is past the maximum, so 2147483647 comes
// back.
int32_t clampedSum(int32_t a, int64_t b) {
  const int64_t v = static_cast<int64_t>(a) + b;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Accepts exactly 32 hexadecimal digits in either case, so an empty field fails on its length. The
// cast matters because isxdigit is undefined for negative char values.
bool isDigest(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// The table is built once, on the first call, and lives until the program ends, so callers may
// keep the reference.
const std::vector<LoginServer::ShopItem>& LoginServer::shopCatalogue() {
  // code = head (2) + tail (up to 10); the 12-character codes fill both fields.
  static const std::vector<ShopItem> items = {
      {"6万金币", 600, 60000, 0, 0, "P6", "0000060000", 1},
      {"1.5万金币", 150, 15000, 0, 0, "P1", "5", 1},
      {"9千金币", 90, 9000, 0, 0, "P0", "9", 1},
      {"30万金币", 3000, 300000, 30000, 30, "P3", "0000300000", 1},
      {"100万金币", 10000, 1000000, 100000, 100, "PM", "1", 0},
  };
  return items;
}

// Joins the parts without padding: "P1" and "5" give "P15". Orders are looked up by this text, so
// it has to match what sendShop() registers.
std::string LoginServer::ShopItem::product() const { return std::string(head) + tail; }

// Sends one 4/467 packet per product and a closing one. The gift goes out first with shop type 0
// whatever was asked; the catalogue follows only for types 1 to 7, so type 0 or 8 gets just the
// gift and the end packet.
void LoginServer::sendShop(Conn& c, uint32_t type) {
  auto item = [&](int32_t shopType, const std::string& name, const std::string& text, const ShopItem& s,
                  int32_t extra) {
    Body b(844);
    b.i32(0, 1).i32(4, shopType).gb(8, 100, name).gb(108, 100, text).i32(208, s.priceFen).i32(212, s.gold);
    b.i32(216, s.give).i32(220, s.coupons).i32(224, extra);
    // The code is copied without a terminator: two bytes at 228 and at most ten at 230, so a full
    // code ends exactly where canBuy starts at 240.
    b.raw(228, s.head, 2).raw(230, s.tail, std::min<size_t>(std::strlen(s.tail), 10)).i32(240, s.canBuy);
    b.gb(244, 300, "购买后立即到账").gb(544, 300, "如有疑问请联系客服");
    c.send(4, 467, b.data(), b.size());
  };
  const ShopItem gift = {"超值礼包", 600, 60000, 20000, 10, "GF", "0000000001", 1};
  addProduct(gift.product(), gift.priceFen, gift.gold + gift.give, gift.coupons);
  item(0, gift.name, webBaseUrl() + "/shop/holiday.png", gift, 1);
  if (type >= 1 && type <= 7) {
    bool first = true;
    for (const ShopItem& s : shopCatalogue()) {
      // Registered before the packet is sent, so an order can already name the product when the
      // client sees it. Base gold and bonus are credited as one sum: 300000 + 30000 = 330000 for
      // "P30000300000".
      addProduct(s.product(), s.priceFen, s.gold + s.give, s.coupons);
      item(static_cast<int32_t>(type), s.name, "", s, 0);
      // Uses up one requested fault per list. close() lets the queued gift and first product go
      // out, but the end packet is never sent.
      if (first && m_faults.dropShopLists > 0) {
        --m_faults.dropShopLists;
        std::fprintf(stderr, "standin login: shop list %u dropped in the middle\n", type);
        c.close();
        return;
      }
      first = false;
    }
  }
  // The end packet has -1 at offset 0, where products carry 1, and repeats the requested type.
  Body end(844);
  end.i32(0, -1).i32(4, static_cast<int32_t>(type));
  c.send(4, 467, end.data(), end.size());
}

// The account found here is a copy taken before the switch. Cases that change an account work on
// the live row inside modify().
void LoginServer::shopService(Conn& c, uint16_t sub, const Bytes& body) {
  Reader r(body);
  const uint32_t userId = r.u32(0);
  Account a;
  const bool known = m_accounts.findById(userId, a);
  switch (sub) {
    case 105: {
      Body b(130);
      const std::string digest = r.text(236, 33);
      // The field carries the digest of the password the client holds: the stored one saves the
      // profile, a different well-formed one is a password change.
      if (!known || !isDigest(digest)) {
        b.gb(0, 128, "密码错误，资料未修改").u16(128, 0);
      } else {
        const std::string nick = gbToUtf8(r.text(4, 32));
        // An empty nickname or one containing the reserved word gives result 2: the old nickname
        // stays, but the other fields are still saved.
        const uint16_t result = (!nick.empty() && nick.find("管理员") == std::string::npos) ? 1 : 2;
        m_accounts.modify(userId, [&](Account& live) {
          if (result == 1) live.nickname = nick;
          // Values other than 1 and 2 leave the stored gender as it was.
          const int32_t gender = r.i32(36);
          if (gender == 1 || gender == 2) live.gender = static_cast<uint8_t>(gender);
          live.face = static_cast<uint16_t>(r.i32(40));
          live.phone = gbToUtf8(r.text(140, 32));
          live.email = gbToUtf8(r.text(172, 32));
          live.qq = gbToUtf8(r.text(204, 32));
          if (digest != live.passwordMd5) live.passwordMd5 = digest;
          return true;
        });
        b.gb(0, 128, result == 1 ? "资料修改成功" : "资料已修改，昵称不可用").u16(128, result);
      }
      c.send(4, 106, b.data(), b.size());
      return;
    }
    case 400: {
      const int32_t amount = r.i32(4);
      const std::string target = gbToUtf8(r.text(8, 32));
      const std::string digest = r.text(40, 33);
      Body b(136);
      Account t;
      if (!known || digest != a.passwordMd5) {
        b.i32(0, 1).i32(4, known ? a.gold : 0).gb(8, 128, "密码错误");
      } else if (amount <= 0 || amount > a.gold) {
        // Zero and negative amounts are refused too; a transfer of -100 would otherwise take gold
        // from the receiver and add it to the sender.
        b.i32(0, 2).i32(4, a.gold).gb(8, 128, "金币不足");
      } else if (!m_accounts.findByAccount(target, t) || t.userId == a.userId) {
        b.i32(0, 3).i32(4, a.gold).gb(8, 128, "对方账号不存在");
      } else {
        // Checked again on the live rows: a hand's result or a web claim may have moved the gold.
        bool enough = false;
        // The rows are used in the order of the ids: live[0] pays and live[1] receives. Copying
        // live[0] back makes the reply show the payer's current gold, whether or not the transfer
        // went through.
        m_accounts.modify({a.userId, t.userId}, [&](std::vector<Account>& live) {
          enough = amount <= live[0].gold;
          if (enough) {
            live[0].gold -= amount;
            live[1].gold = clampedSum(live[1].gold, amount);
          }
          a = live[0];
          return enough;
        });
        if (enough)
          b.i32(0, 0).i32(4, a.gold).gb(8, 128, "赠送成功");
        else
          b.i32(0, 2).i32(4, a.gold).gb(8, 128, "金币不足");
      }
      c.send(4, 400, b.data(), b.size());
      return;
    }
    case 410: {
      Body b(136);
      // No card is accepted: each request gets status 1, with the gold unchanged, or 0 for an
      // unknown user.
      b.i32(0, 1).i32(4, known ? a.gold : 0).gb(8, 128, "卡号或密码错误");
      c.send(4, 410, b.data(), b.size());
      return;
    }
    case 451: {
      const int32_t type = r.i32(4);
      const std::string digest = r.text(41, 33);
      Body b(140);
      // Gold (type 1) takes every coupon at goldPerCoupon each; phone credit and QQ coins cost
      // the exchange threshold.
      auto cost = [&](const Account& x) -> int32_t {
        return type == 1 ? x.coupons : std::max(m_rules.exchangeCoupons, m_rules.exchangeThreshold);
      };
      // Type 1 needs at least one coupon; its cost equals the balance, so a plain comparison would
      // let an empty balance through.
      auto affordable = [&](const Account& x) { return type == 1 ? x.coupons >= 1 : x.coupons >= cost(x); };
      if (!known || digest != a.passwordMd5) {
        b.i32(0, 1).gb(12, 128, "密码错误");
      } else if (type < 0 || type > 2) {
        b.i32(0, 2).i32(4, a.gold).i32(8, a.coupons).gb(12, 128, "兑换类型错误");
      } else if (!affordable(a)) {
        b.i32(0, 3).i32(4, a.gold).i32(8, a.coupons).gb(12, 128, "礼券不足");
      } else {
        bool enough = false;
        m_accounts.modify(userId, [&](Account& live) {
          enough = affordable(live);
          if (enough) {
            // The cost is kept before the subtraction because for type 1 it is read from the
            // balance itself. With 37 coupons and 100 gold each, 37 are spent and 3700 gold is
            // added. Types 0 and 2 only take coupons.
            const int32_t spent = cost(live);
            live.coupons -= spent;
            if (type == 1) live.gold = clampedSum(live.gold, static_cast<int64_t>(spent) * m_rules.goldPerCoupon);
          }
          a = live;
          return enough;
        });
        if (enough)
          b.i32(0, 0).i32(4, a.gold).i32(8, a.coupons).gb(12, 128, "兑换成功");
        else
          b.i32(0, 3).i32(4, a.gold).i32(8, a.coupons).gb(12, 128, "礼券不足");
      }
      c.send(4, 451, b.data(), b.size());
      return;
    }
    case 467:
      return sendShop(c, r.u32(8));
    default:
      return bad(c, "unknown shop service", 4, sub, body.size());
  }
}

}  // namespace standin
