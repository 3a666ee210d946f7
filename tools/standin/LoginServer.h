// The stand-in login server: registration, login, configuration, server list, thresholds and
// the user services. Rules: StandinServers.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/standin/AccountStore.h"
#include "tools/standin/PacketServer.h"

namespace standin {

using zvstandin::PacketServer;

// The figures of the configuration and of the user services.
struct LoginRules {
  int32_t newAccountGold = 5000;
  int32_t registerReward = 5000;
  int32_t registerCoupons = 20;
  int32_t bankruptcyLine = 1000;
  int32_t reliefPerDay = 3;
  int32_t reliefGold = 2000;
  int32_t goldPerCoupon = 100;
  int32_t exchangeThreshold = 100;
  int32_t exchangeCoupons = 100;
  uint32_t featureWord = 0x03FF03FF;
  int32_t thresholds[7] = {1000, 5000, 20000, 50000, 100000, 500000, 1000000};
  // Main-1 switches of the entry screens (rules: StandinServers.h).
  int32_t flagInto = 1;              // 370's lobby-entry flag in 1/456 (0: the hall)
  int gameListSize = 2;              // games in 1/456: 1, 2, 3 or 12
  int32_t analyticsUpdate = 0;       // 370's update flags in 1/456
  int32_t forceUpdate = 0;
  int32_t newPlayerToTable = 0;      // 1/7's new-player-to-table flag
  uint32_t refuseRegistrations = 0;  // the first N registrations get 1/101
};

struct ListedServer {
  uint16_t serverId;
  uint16_t port;
  uint32_t online;
  uint32_t maximum;
};

struct LoginFaults {
  std::atomic<bool> refuseLogin{false};  // every login gets 1/101
  std::atomic<uint32_t> refuseRegistrations{0};  // the next N registrations get 1/101
  std::atomic<uint32_t> dropShopLists{0};  // the next N product lists (4/467) stop after one product
};

class LoginServer {
 public:
  LoginServer(AccountStore& accounts, const LoginRules& rules, uint32_t keepAliveMs);
  ~LoginServer();
  void setServerList(const std::vector<ListedServer>& list) { m_list = list; }
  // The web stand-in's "http://HOST:PORT" (no '/' at the end): the game icons, download and
  // announcement picture of the configuration point there. Until set: "http://127.0.0.1".
  void setWebBaseUrl(const std::string& base);
  std::string webBaseUrl() const;
  bool start(uint16_t port);
  void stop();
  uint16_t port() const { return m_server.port(); }
  LoginFaults& faults() { return m_faults; }
  PacketServer& packets() { return m_server; }
  const LoginRules& rules() const { return m_rules; }
  // Offers and payments (LoginOffers.cpp; rules: StandinServers.h). A payment order for the
  // product text of a known pack: the order code, or empty for an unknown user. Thread safe.
  std::string makeOrder(uint32_t userId, float amountYuan, const std::string& product);
  std::function<std::string(int, float, const std::string&)> paymentOrders();
  size_t orderCount();
  // Whether the order code is one of this server's payment orders (4/469 credits it).
  bool madeOrder(uint32_t order);
  // A product the orders know beyond the offers of 4/458 (the shop's items): price in fen.
  void addProduct(const std::string& product, int32_t priceFen, int32_t gold, int32_t coupons);
  // The products of every 4/467 list of types 1 to 7 (LoginShop.cpp).
  struct ShopItem {
    const char* name;
    int32_t priceFen, gold, give, coupons;
    const char* head;  // two characters
    const char* tail;  // up to ten
    int32_t canBuy;
    std::string product() const;  // what the client pays for: head and tail
  };
  static const std::vector<ShopItem>& shopCatalogue();

 private:
  using Conn = PacketServer::Connection;
  using Bytes = std::vector<uint8_t>;
  void onPacket(Conn& c, uint16_t main, uint16_t sub, const Bytes& body);
  void bad(Conn& c, const char* what, uint16_t main, uint16_t sub, size_t size);
  void refuse(Conn& c, uint32_t code, const std::string& utf8);
  void sendLogin(Conn& c, const Account& a);
  void login(Conn& c, const Bytes& body);
  void registerAccount(Conn& c, const Bytes& body);
  void sdkLogin(Conn& c, const Bytes& body);
  void findPassword(Conn& c, const Bytes& body);
  void sendDeviceAccounts(Conn& c, const std::string& deviceId);
  void rememberDeviceAccount(const std::string& deviceId, const std::string& account);
  void sendConfig(Conn& c);
  void userService(Conn& c, uint16_t sub, const Bytes& body);
  void sendShop(Conn& c, uint32_t type);
  void shopService(Conn& c, uint16_t sub, const Bytes& body);  // LoginShop.cpp
  struct OfferBook;
  OfferBook& offers();
  void noteLevel(const Account& a);
  void sendOffer(Conn& c, bool known, const Account& a, uint32_t type);
  void sendLevelResult(Conn& c, bool known, const Account& a);
  void confirmPayment(Conn& c, bool known, const Account& a, uint32_t order);
  void sendPaymentOrder(Conn& c, bool known, const Account& a, uint32_t money);

  AccountStore& m_accounts;
  LoginRules m_rules;
  LoginFaults m_faults;
  std::vector<ListedServer> m_list;
  mutable std::mutex m_webMutex;  // the base may be set while a connection is served
  std::string m_webBase = "http://127.0.0.1";
  std::mutex m_deviceMutex;  // accounts registered per device id, kept while the server runs
  std::map<std::string, std::vector<std::string>> m_deviceAccounts;
  std::once_flag m_offersOnce;
  std::shared_ptr<OfferBook> m_offers;
  PacketServer m_server;
};

}  // namespace standin
