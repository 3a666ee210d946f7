// The login stand-in's offers (4/458), level results (4/468), payment orders and their
// confirmation (4/469, 4/470). Rules: StandinServers.h.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>
#include <mutex>

#include "tools/standin/LoginServer.h"
#include "tools/standin/StandinWire.h"

namespace standin {

namespace {

struct Pack {
  // Whole yuan here; offers() turns it into fen for the order check.
  int32_t priceYuan;
  const char* code;  // one or two characters
  const char* name;  // the first text
  const char* description;
  int32_t gold, bonusGold, coupons;
};

// By offer type: 0 gold-coin draw, 1 bankruptcy, 2 level down, 3 level result, 4 relief, 31..33
// the level-up dialog's upgrade (30 + offer kind).
const std::map<uint32_t, Pack>& packs() {
  static const std::map<uint32_t, Pack> p = {
      {0, {6, "A", "金币礼包", "6元得6万金币，再送6千", 60000, 6000, 10}},
      {1, {2, "B", "破产礼包", "2元立得2万金币", 20000, 2000, 5}},
      {2, {5, "C", "保级礼包", "5元得5万金币，保住等级", 50000, 5000, 8}},
      {3, {10, "D", "升级礼包", "10元得12万金币", 120000, 12000, 20}},
      {4, {3, "JJ", "救济礼包", "3元满血复活，立得3万金币", 30000, 3000, 6}},
      {31, {20, "G", "高手升级礼包", "20元得32万金币", 320000, 32000, 40}},
      {32, {10, "F", "进阶升级礼包", "10元得15万金币", 150000, 15000, 20}},
      {33, {6, "E", "新手升级礼包", "6元得8万金币", 80000, 8000, 10}},
  };
  return p;
}

// What the client passes as the product: the code, and the first text after a two-character code.
std::string productOf(const Pack& p) {
  // Type 4 gives "JJ" followed by its name, type 0 just "A". The result is the key in
  // OfferBook::products, so an order's product text must match it byte for byte.
  const std::string code = p.code;
  return code.size() == 2 ? code + p.name : code;
}

// Counts the thresholds reached, equality included: with thresholds 1000 and 5000, 999 gold is
// level 0 and 5000 gold is level 2.
int levelOf(const LoginRules& rules, int32_t gold) {
  int level = 0;
  for (int32_t t : rules.thresholds)
    if (gold >= t) ++level;
  return level;
}

}  // namespace

// The mutex guards every other member. Orders are not erased once settled, so a repeated
// confirmation still finds its order and is refused.
struct LoginServer::OfferBook {
  struct Product {
    int32_t priceFen, gold, coupons;
  };
  struct Order {
    uint32_t userId;
    int64_t amountFen;
    std::string product;
    // Settled: either paid, or rejected for a wrong amount.
    bool credited;
  };
  std::mutex mutex;
  std::map<std::string, Product> products;
  std::map<uint32_t, Order> orders;
  uint32_t nextOrder = 700001;
  std::map<uint32_t, int> levels;  // by user: the level at the last level request (or login)
};

LoginServer::OfferBook& LoginServer::offers() {
  // The first caller builds the book and loads the packs; type 0 becomes product "A" at 600 fen
  // with 66000 gold (60000 + 6000) and 10 coupons.
  std::call_once(m_offersOnce, [this] {
    m_offers = std::make_shared<OfferBook>();
    for (const auto& [type, p] : packs())
      m_offers->products[productOf(p)] = {p.priceYuan * 100, p.gold + p.bonusGold, p.coupons};
  });
  return *m_offers;
}

// Replaces a product with the same key. Orders look their product up at confirmation, so a new
// price also applies to orders already made.
void LoginServer::addProduct(const std::string& product, int32_t priceFen, int32_t gold, int32_t coupons) {
  OfferBook& b = offers();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.products[product] = {priceFen, gold, coupons};
}

// Returns the order number as text, or an empty string for an unknown user. Product and amount are
// stored unchecked; confirmPayment compares them with the book.
std::string LoginServer::makeOrder(uint32_t userId, float amountYuan, const std::string& product) {
  Account a;
  if (!m_accounts.findById(userId, a)) {
    std::fprintf(stderr, "standin login: payment order for unknown user %u refused\n", userId);
    return {};
  }
  OfferBook& b = offers();
  std::lock_guard<std::mutex> lock(b.mutex);
  const uint32_t number = b.nextOrder++;
  // Rounding absorbs float error: 0.29f times 100 is slightly off 29 but still gives 29 fen. A NaN
  // or infinite amount becomes -1, which matches no pack's price.
  const double fen = std::isfinite(amountYuan) ? std::llround(static_cast<double>(amountYuan) * 100.0) : -1;
  b.orders[number] = {userId, static_cast<int64_t>(fen), product.substr(0, 300), false};
  return std::to_string(number);
}

std::function<std::string(int, float, const std::string&)> LoginServer::paymentOrders() {
  // The callback captures this, so the server must outlive it.
  return [this](int userId, float amount, const std::string& product) {
    return makeOrder(static_cast<uint32_t>(userId), amount, product);
  };
}

size_t LoginServer::orderCount() {
  OfferBook& b = offers();
  std::lock_guard<std::mutex> lock(b.mutex);
  return b.orders.size();
}

bool LoginServer::madeOrder(uint32_t order) {
  OfferBook& b = offers();
  std::lock_guard<std::mutex> lock(b.mutex);
  return b.orders.count(order) != 0;
}

void LoginServer::noteLevel(const Account& a) {
  OfferBook& b = offers();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.levels[a.userId] = levelOf(m_rules, a.gold);
}

void LoginServer::sendOffer(Conn& c, bool known, const Account& a, uint32_t type) {
  (void)a;
  // An unknown user or offer type still gets an answer of full size, with the leading int left at
  // 0 instead of 1.
  Body b(284);
  auto it = packs().find(type);
  if (known && it != packs().end()) {
    const Pack& p = it->second;
    // The code has just bytes 12 and 13, since the name starts at 14; a two-character code fills
    // them with no terminator.
    b.i32(0, 1).i32(4, static_cast<int32_t>(type)).i32(8, p.priceYuan).raw(12, p.code, std::char_traits<char>::length(p.code));
    b.gb(14, 128, p.name).gb(142, 128, p.description).i32(272, p.gold).i32(276, p.bonusGold).i32(280, p.coupons);
  }
  c.send(4, 458, b.data(), b.size());
}

void LoginServer::sendLevelResult(Conn& c, bool known, const Account& a) {
  Body b(152);
  if (known) {
    OfferBook& book = offers();
    const int now = levelOf(m_rules, a.gold);
    // Without a recorded level the current one stands in, so the answer reports no change.
    int before = now;
    {
      // Read and replace under one lock: each request becomes the baseline of the next, so a level
      // change is reported once.
      std::lock_guard<std::mutex> lock(book.mutex);
      auto it = book.levels.find(a.userId);
      if (it != book.levels.end()) before = it->second;
      book.levels[a.userId] = now;
    }
    // Bankruptcy takes precedence over a level drop but not over a rise. Same level and enough
    // gold matches no branch and leaves the body without a result.
    if (a.gold < m_rules.bankruptcyLine && now <= before)
      b.i32(0, 1).i32(8, 0).gb(12, 128, "您已破产，先领救济再战吧！");
    else if (now > before)
      b.i32(0, 1).i32(8, 2).gb(12, 128, "恭喜升级！手气正旺，再来一局！");
    else if (now < before)
      b.i32(0, 1).i32(8, 1).gb(12, 128, "哎呀，降级了，别灰心！");
  }
  c.send(4, 468, b.data(), b.size());
}

void LoginServer::confirmPayment(Conn& c, bool known, const Account& a, uint32_t order) {
  if (!known) {
    // No balance to carry: a zero-filled answer would set the client's gold to 0.
    return bad(c, "payment confirmation for an unknown user", 4, 469, 8);
  }
  OfferBook& book = offers();
  const char* refusal = nullptr;
  OfferBook::Product product{};
  {
    // The order is marked credited under the same lock that checks it, before any gold moves, so
    // two confirmations at once cannot both pay.
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.orders.find(order);
    // Another user's order gets the same answer as a missing one.
    if (it == book.orders.end() || it->second.userId != a.userId) {
      refusal = "订单不存在";
    } else if (it->second.credited) {
      refusal = "订单已到账";
    } else {
      auto p = book.products.find(it->second.product);
      if (p == book.products.end() || p->second.priceFen != it->second.amountFen) {
        refusal = "订单金额不符";
        it->second.credited = true;  // a wrong amount never pays, whatever comes later
      } else {
        product = p->second;
        it->second.credited = true;
      }
    }
  }
  Account now = a;
  if (!refusal) {
    // Adds to the live account, not to the copy passed in, which may be out of date. The 64-bit
    // sum is capped: 2147480000 + 66000 becomes 2147483647.
    m_accounts.modify(a.userId, [&](Account& live) {
      live.gold = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t(live.gold) + product.gold));
      live.coupons = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t(live.coupons) + product.coupons));
      now = live;
      return true;
    });
  } else {
    std::fprintf(stderr, "standin login: payment order %u refused: %s\n", order, refusal);
    // A refusal carries the balance too, so it is read afresh.
    m_accounts.findById(a.userId, now);
  }
  Body b(140);
  b.i32(0, refusal ? 1 : 0).i32(4, now.gold).i32(8, now.coupons).gb(12, 128, refusal ? refusal : "充值成功");
  c.send(4, 469, b.data(), b.size());
}

void LoginServer::sendPaymentOrder(Conn& c, bool known, const Account& a, uint32_t money) {
  Body b(136);
  if (!known) {
    b.i32(0, 1).gb(8, 128, "用户不存在");
  } else {
    // The packs contain no product "SDK"; such an order can be confirmed only after addProduct has
    // added one at money times 100 fen.
    const std::string code = makeOrder(a.userId, static_cast<float>(money), "SDK");
    b.i32(0, 0).i32(4, static_cast<int32_t>(std::strtoul(code.c_str(), nullptr, 10))).gb(8, 128, "下单成功");
  }
  c.send(4, 457, b.data(), b.size());
}

}  // namespace standin
