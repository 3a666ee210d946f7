// The state of the run that every screen reads: the signed-in user, the server configuration,
// the game list and recharge options, feature switches, offer and relief figures, online
// counts, announcement texts, the profile being edited and the table's message queue.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/GlobalUserData.h"
#include "core/MessageQueue.h"
#include "platform/engine/Http.h"
#include "platform/engine/Ref.h"
#include "zv_net/NotifyRecords.h"

// Process-wide configuration, set by the loading screen from the Java part's configuration.
// iSocketPort (the local proxy port) is defined with the connector (zv_net/GC_SocketConnector.h).
extern int iSocketPort;
extern int iSDKConfigType;      // 1: sent in 1/7
extern int iAccountsType;       // 0: account type of platform logins (1/11)
extern int iSDKPayMoney;        // 0: money of the last SDK payment order
extern int iWeiXinConfigType;   // 0
extern int iLevelNonGive;       // 0
extern std::string sSDKName;    // "0": the distribution channel
extern std::string sSDKPayName;  // "0"
extern std::string sActivityVersionName;  // "1"

// Bits of the feature word (the half in force).
enum : uint32_t {
  FEATURE_ROUNDS_DRAW = 0x0001,
  FEATURE_DAILY_DRAW = 0x0002,
  FEATURE_DAILY_DRAW_AUTO = 0x0004,
  FEATURE_ACTIVITY_HINT = 0x0008,
  FEATURE_ACTIVITY_LIST = 0x0010,
  FEATURE_GOLD_DRAW = 0x0020,
  FEATURE_SHOP_SMS = 0x0040,
  FEATURE_SHOP_ALIPAY = 0x0080,
  FEATURE_SHOP_CARD = 0x0100,
  FEATURE_SHOP_WECHAT = 0x0200,
};
// The half of the configuration's word in force: the low 16 bits on the first lobby entry of a
// day, the high 16 bits on later ones.
int32_t featureWordHalf(int32_t word, bool firstEntryOfDay);
// Bits 12 to 15: the minimum age for the gold-coin draw.
int featureGoldDrawMinAge(int32_t word);
// The draw rounds of a level: lowest byte for levels 0 to 2, next for 3 and 4, third above 4.
int drawRoundsForLevel(int32_t word, int level);

// Level 0 to 7 from gold: the largest i whose threshold i (1-based) is at most gold.
int levelByScore(const int32_t thresholds[7], int gold);
// Progress toward the next level in percent: 100 x gold / the next level's threshold; 0 before
// the thresholds arrive, 100 at level 7.
float epPercent(const int32_t thresholds[7], int gold);

// One kind's players online.
struct tagGlobalGameOlineCount {
  int32_t kind = 0;
  int32_t count = 0;
};

// Records of the match hall; nothing fills them. Texts are fixed buffers as on the wire, read
// with a bound (a server's text need not end in the buffer).
struct tagGameMatchServer {
  uint32_t dwMatchID = 0;
  uint8_t cbReserved1[8] = {};
  char szMatchName[70] = {};
  uint16_t wMatchType = 0;  // 1 regular, 2 timed, 4 big match, 8 rebate match
  char szTimeDesc[64] = {};
  char szStartDate[32] = {};  // "Y-M-D"
  char szEndDate[32] = {};
  char szStartTime[32] = {};  // "h:m:s"
  char szEndTime[32] = {};
  uint8_t cbReserved2[18] = {};
  uint16_t wAwardType = 0;
  char szAwardDesc[76] = {};
  uint16_t wMinPlayers = 0;
  uint16_t wMaxPlayers = 0;
  uint16_t wRounds = 0;  // 0: not shown
  uint16_t wReserved = 0;
  int32_t lConditionA = 0;  // shown with the gold icon
  int32_t lConditionB = 0;  // shown with the coupon icon
  uint16_t wMinAge = 0;
  uint16_t wLevel = 0;
};
enum : uint16_t { MATCH_TEXT_RULE = 10, MATCH_TEXT_AWARD = 20 };
struct tagGameMatchRule {
  uint32_t dwMatchID = 0;
  uint16_t wReserved1 = 0;
  uint16_t wTextKind = 0;  // MATCH_TEXT_RULE or MATCH_TEXT_AWARD
  uint16_t wReserved2 = 0;
  char szText[256] = {};
};
struct tagGameMatchRanking {
  uint32_t dwMatchID = 0;
  uint32_t dwRank = 0;
  char szNickName[32] = {};
  int32_t lScore = 0;
};
// A record's text up to its first NUL or the buffer's end.
template <size_t N>
std::string matchText(const char (&buf)[N]) {
  size_t n = 0;
  while (n < N && buf[n]) ++n;
  return std::string(buf, n);
}

// Settings of the web hosts and the SMS signature word (defaults in GlobalUnits.cpp).
extern const char* const kOperatorHostKey;  // "ZV_OPERATOR_HOST"
extern const char* const kPayHostKey;       // "ZV_PAY_HOST"
extern const char* const kSmsSignWordKey;   // "ZV_SMS_SIGN_WORD"
// The mobile web server (event pages) and the main web server (gift shop, rules); like the
// others they default to the stand-in on loopback.
extern const char* const kMobileWebHostKey;  // "ZV_MOBILE_WEB_HOST"
extern const char* const kWebHostKey;        // "ZV_WEB_HOST"
// The customer-service telephone number shown in the lobby, the shop and the offers.
extern const char* const kServicePhoneKey;  // "ZV_KEFU_PHONE"
// The setting's value, or the default number.
std::string servicePhone();

class CGlobalUnits : public zge::Ref {
 public:
  CGlobalUnits();
  ~CGlobalUnits() override;
  CGlobalUnits(const CGlobalUnits&) = delete;
  CGlobalUnits& operator=(const CGlobalUnits&) = delete;

  // ---- signed-in user ----
  // Takes ownership; the previous record is freed. Null clears.
  void setGolbalUserData(tagGlobalUserData* user);
  tagGlobalUserData* getGolbalUserData() const { return m_pUserData; }
  // The connected server becomes the user's locked server / the lock is cleared.
  void nockMeStatus();
  void unNockMeStatus();

  // ---- game list, recharge options ----
  void addGameConfig(const tagConfigObj& config);
  tagConfigObj getGameConfig(int id) const;
  void clearGameConfig() { m_gameConfigs.clear(); }
  void addRechargeConfig(const tagRechargeConfigObj& config);

  // ---- online counts ----
  void clearGameOnlineCount() { m_onlineCounts.clear(); }
  void setGameOnlineCount(int kind, int count);
  void setGameOnlineCountfinish();
  int getGameOnlineCount(int kind) const;

  // ---- level thresholds (reply 4/453 row 0) ----
  void setLevelThresholds(const int32_t thresholds[7]);
  const int32_t* levelThresholds() const { return m_lLevelScore; }

  // ---- HTTP ----
  void requestGonggao();
  void checkTaskTishiFromHttp();
  void yidongSMSFinishFromHttp();
  void onHttpRequestGonggaoFinish(const zge::HttpResponse& response);
  void onHttpRequestCompleted(const zge::HttpResponse& response);
  void onHttpRequestSMSCompleted(const zge::HttpResponse& response);
  // The URL of a service path on a host setting, through the local proxy when it is set.
  static std::string serviceUrl(const char* hostKey, const std::string& pathAndQuery);

  // ---- strings ----
  static bool string_find(const std::string& text, const std::string& part);
  static void string_replace(std::string& text, const std::string& from, const std::string& to);

  // ---- members ----
  tagGlobalUserData* m_pUserData = nullptr;
  std::vector<tagGameMatchServer*> m_matchServers;
  std::vector<tagGameMatchRule*> m_matchRules;
  std::map<int, std::vector<tagGameMatchRanking*>> m_matchRankings;
  std::vector<void*> m_unused;

  int32_t m_nReturnCode = 0;  // 6 or 7: why the table went back to the lobby
  char m_szLoginError[128] = {};

  // Server configuration 1/7.
  int32_t m_lRegisterReward = 0;
  int32_t m_lRegisterCoupons = 0;
  int32_t m_lCouponBonus = 0;
  int32_t m_lGiftBox = 0;
  int32_t m_lUnusedValue = 0;
  int32_t m_lBankruptcyLine = 0;
  int32_t m_lReliefPerDay = 0;
  int32_t m_lReliefGold = 0;
  int32_t m_lGoldPerCoupon = 0;
  int32_t m_lExchangeThreshold = 0;
  int32_t m_lExchangeAmount = 0;
  int32_t m_lOnlineBase = 0;
  char m_szGiftHint[128] = {};

  char m_szReliefText1[128] = {};
  char m_szReliefText2[128] = {};

  int32_t m_nNewPlayerToTable = 0;
  int32_t m_nFeatureWord = 0;
  int32_t m_nDrawRounds = 0;

  int32_t m_nlFlagInto = 0;  // 0: the multi-game hall after login
  int32_t lFlagXj = 0;
  char m_nszGameGgpic[100] = {};

  uint32_t m_dwConnectedServerID = 0;
  uint32_t m_dwConnectedKindID = 0;

  char m_szAlternateHost[128] = {};
  int32_t m_nAlternatePort = 0;

  tagConfigObj m_ownGameConfig;
  std::vector<tagConfigObj> m_gameConfigs;
  std::vector<tagRechargeConfigObj> m_rechargeConfigs;
  std::vector<tagGlobalGameOlineCount> m_onlineCounts;

  bool m_bTaskTishiLoaded = false;
  char m_szTaskTishiA[256] = {};
  char m_szTaskTishiB[256] = {};
  bool m_bGonggaoLoaded = false;
  char m_szGonggao[256] = {};

  CMD_GP_ModifyIndividual m_modifyIndividual = {};
  int32_t m_nOfferOrigin = 0;  // 0 gold draw, 1 bankruptcy, 2 level down, 3 level result, 4 relief

  MessageQueue m_messageQueue;

  int32_t m_lLevelScore[7] = {};

  static int Global_GameKind;
  static int m_smsCallback;
  static int m_smsDwUserID;
  static std::string sLanguage;
  // Whether the login screen is up (the alternate login server is not tried then); the login
  // screen sets it.
  static std::function<bool()> s_loginScreenUp;
};

extern CGlobalUnits g_GlobalUnits;
