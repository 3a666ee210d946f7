// The login-server conversation: the account being logged in and every main-1 reply.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "core/GlobalUserData.h"
#include "platform/engine/Ref.h"
#include "zv_net/NotifyRecords.h"

// The signed-in user as 1/100 fills it.
using tagLoginUserRecord = tagGlobalUserData;


// The values of the server configuration (1/7), texts in UTF-8.
struct ServerConfigReply {
  int32_t registerReward = 0;
  int32_t registerCoupons = 0;
  int32_t couponBonus = 0;
  int32_t onlineBase = 0;
  int32_t featureWord = 0;
  int32_t drawRounds = 0;
  int32_t giftBox = 0;
  int32_t unusedValue = 0;
  int32_t bankruptcyLine = 0;
  int32_t reliefPerDay = 0;
  int32_t reliefGold = 0;
  int32_t goldPerCoupon = 0;
  int32_t exchangeThreshold = 0;
  int32_t exchangeAmount = 0;
  int32_t newPlayerToTable = 0;
  char giftHint[128] = {};
  char alternateHost[128] = {};
  int32_t alternatePort = 0;
};

// Decoders of the fixed replies, pure functions over the body (false: refused for size).
bool decodeServerConfig(const uint8_t* body, uint16_t size, ServerConfigReply& out);
bool decodeLoginUser(const uint8_t* body, uint16_t size, tagLoginUserRecord& out);
bool decodeGameConfig(const uint8_t* body, uint16_t size, tagConfigObj& out, int32_t* flagInto, int32_t* flagXj,
                      char* ggpic, size_t ggpicSize);
bool decodeRechargeConfig(const uint8_t* body, uint16_t size, tagRechargeConfigObj& out);

// What the conversation needs of the global state and the request builders, filled by their
// owners; unset entries keep nothing and send nothing.
struct LoginHooks {
  std::function<void(const ServerConfigReply&)> setServerConfig;
  std::function<void(const tagLoginUserRecord&)> setGolbalUserData;
  std::function<void(const char* utf8)> setLoginError;
  std::function<void(const tagConfigObj&)> addGameConfig;
  // The own game's entry with m_nlFlagInto, lFlagXj and the announcement picture URL.
  std::function<void(const tagConfigObj&, int32_t flagInto, int32_t flagXj, const char* ggpic)> setOwnGameConfig;
  std::function<void(int32_t)> setFlagInto;
  std::function<std::string()> sdkName;
  std::function<void(const tagRechargeConfigObj&)> addRechargeConfig;
  // Request senders (1/1, 1/3, 1/11); unset, the bodies of reqbody go out on the login connection.
  std::function<void(const std::string& account, const std::string& password)> sendUserLogin;
  std::function<void(const std::string& account, const std::string& password, int face, int gender)> sendUserRegister;
  std::function<void(const std::string& account, const std::string& password)> sendSDKUserLogin;
  std::function<void(const std::string& account, const std::string& password, const std::string& nickname,
                     const std::string& city, int sex)>
      sendMSDKUserLogin;
};

LoginHooks& loginHooks();

// Settings keys.
extern const char* const kAccountKey;       // "ZV_ACCOUNT"
extern const char* const kPasswordKey;      // "ZV_PASSWORD", protected store only
extern const char* const kAccountCountKey;  // "KEY_ACCOUNT_COUNT"

class Login : public BaseObject, public zge::Ref {
 public:
  Login();
  ~Login() override;

  void setUserLogin(const std::string& account, const std::string& password);
  void setUserRegister(const std::string& account, const std::string& password, int face, int gender);
  void setSDKUserLogin(const std::string& account, const std::string& password);
  void setMSDKUserLogin(const std::string& account, const std::string& password, const std::string& nickname,
                        const std::string& city, int sex);

  // Event 1: a main-1 reply of the login server.
  void onSocketLogin(const GBEventArg& arg);
  int onEventLoginRead(const CMD_Command* command, const void* body, uint16_t size);

  const std::string& account() const { return m_account; }
  const std::string& nickname() const { return m_nickname; }
  bool hasPassword() const { return !m_password.empty(); }

 private:
  int onLoginRefused(const uint8_t* body, uint16_t size);
  int onLoginAccepted();
  int onFindPassword(const uint8_t* body, uint16_t size);
  int onUserList(const uint8_t* body, uint16_t size);
  int onGameConfig(const uint8_t* body, uint16_t size);
  int onRechargeConfig(const uint8_t* body, uint16_t size);

  std::string m_account;
  std::string m_password;  // never logged
  std::string m_nickname;
};
