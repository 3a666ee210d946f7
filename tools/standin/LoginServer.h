// The stand-in login server: registration, login, configuration, server list, thresholds and
// the user services. Rules: StandinServers.h.
#pragma once
#include <atomic>
#include <cstdint>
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
};

struct ListedServer {
  uint16_t serverId;
  uint16_t port;
  uint32_t online;
  uint32_t maximum;
};

struct LoginFaults {
  std::atomic<bool> refuseLogin{false};  // every login gets 1/101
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
  void sendConfig(Conn& c);
  void userService(Conn& c, uint16_t sub, const Bytes& body);
  void sendShop(Conn& c, uint32_t type);

  AccountStore& m_accounts;
  LoginRules m_rules;
  LoginFaults m_faults;
  std::vector<ListedServer> m_list;
  mutable std::mutex m_webMutex;  // the base may be set while a connection is served
  std::string m_webBase = "http://127.0.0.1";
  PacketServer m_server;
};

}  // namespace standin
