// Connects the connection manager, the room and the login conversation to the global state and
// to the request send operations.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetHooks.h"
#include "zv_net/RoomHooks.h"

// The login hook copies one record over the other byte for byte, so the build must stop when their
// sizes differ. The two offsets checked next catch a field that moved while the total stayed the
// same.
static_assert(sizeof(tagLoginUserRecord) == sizeof(tagGlobalUserData), "user records share one layout");
static_assert(offsetof(tagLoginUserRecord, lGold) == offsetof(tagGlobalUserData, lGold), "user records share one layout");
static_assert(offsetof(tagLoginUserRecord, szQQ) == offsetof(tagGlobalUserData, szQQ), "user records share one layout");

namespace {

// Null while there is no entity manager, so the send hooks below test the result and drop the
// request quietly.
MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

// Copies text into a fixed field of n bytes, n being at least 1. The field is zeroed first and at
// most n - 1 bytes follow, so it ends in a NUL and keeps nothing of a longer earlier text. A
// 200-byte text in a 128-byte field keeps its first 127 bytes; null leaves the field empty.
void copyText(char* field, size_t n, const char* text) {
  std::memset(field, 0, n);
  if (!text) return;
  const void* nul = std::memchr(text, 0, n - 1);
  std::memcpy(field, text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : n - 1);
}

void installNetHooks() {
  NetHooks& h = netHooks();
  // A lock counts only when both its kind and its server are non-zero. On false the outputs stay
  // untouched, and a caller may pass null for one it does not need.
  h.lockedServer = [](uint16_t* kind, uint16_t* id) {
    const tagGlobalUserData* u = g_GlobalUnits.m_pUserData;
    if (!u || u->dwLockKindID == 0 || u->dwLockServerID == 0) return false;
    // The record holds 32-bit ids while the hook hands out 16-bit ones, so only the low 16 bits
    // pass.
    if (kind) *kind = static_cast<uint16_t>(u->dwLockKindID);
    if (id) *id = static_cast<uint16_t>(u->dwLockServerID);
    return true;
  };
  h.clearLockedServer = [] {
    if (tagGlobalUserData* u = g_GlobalUnits.m_pUserData) {
      u->dwLockKindID = 0;
      u->dwLockServerID = 0;
    }
    // The connected server is forgotten along with the lock, even when nobody is signed in.
    g_GlobalUnits.m_dwConnectedKindID = 0;
    g_GlobalUnits.m_dwConnectedServerID = 0;
  };
  h.setConnectedServer = [](uint32_t kind, uint32_t serverId) {
    g_GlobalUnits.m_dwConnectedKindID = kind;
    g_GlobalUnits.m_dwConnectedServerID = serverId;
  };
  h.clearGameOnlineCounts = [] { g_GlobalUnits.clearGameOnlineCount(); };
  h.addGameOnlineCount = [](uint16_t kind, uint32_t online) {
    // A server's count above the int range must not turn negative.
    g_GlobalUnits.setGameOnlineCount(kind, static_cast<int>(online > INT32_MAX ? INT32_MAX : online));
  };
  h.gameOnlineCountsFinished = [] { g_GlobalUnits.setGameOnlineCountfinish(); };
  h.alternateLoginServer = [](std::string* host, int* port) {
    // Host and port come from the server configuration stored by setServerConfig below; without
    // both there is no alternate server to offer.
    if (!g_GlobalUnits.m_szAlternateHost[0] || g_GlobalUnits.m_nAlternatePort == 0) return false;
    // The function is empty until the login screen sets it, and calling an empty std::function
    // throws, so it is tested first.
    if (CGlobalUnits::s_loginScreenUp && CGlobalUnits::s_loginScreenUp()) return false;
    if (host) *host = g_GlobalUnits.m_szAlternateHost;
    if (port) *port = g_GlobalUnits.m_nAlternatePort;
    return true;
  };
}

void installRoomHooks() {
  RoomHooks& h = roomHooks();
  h.setReturnCode = [](int code) { g_GlobalUnits.m_nReturnCode = code; };
  h.setLoginError = [](const char* utf8) {
    copyText(g_GlobalUnits.m_szLoginError, sizeof g_GlobalUnits.m_szLoginError, utf8);
  };
  h.nockMeStatus = [] { g_GlobalUnits.nockMeStatus(); };
  h.unNockMeStatus = [] { g_GlobalUnits.unNockMeStatus(); };
  h.ownGold = []() -> int32_t { return g_GlobalUnits.m_pUserData ? g_GlobalUnits.m_pUserData->lGold : 0; };
  h.setOwnGoldAndCoupons = [](int32_t gold, int32_t coupons) {
    // Without a signed-in user the new amounts are dropped, which matches ownGold answering 0.
    if (tagGlobalUserData* u = g_GlobalUnits.m_pUserData) {
      u->lGold = gold;
      u->lCoupons = coupons;
    }
  };
  // Reads the thresholds at the time of the call, so a level follows the latest ones received.
  h.levelOf = [](int32_t gold) { return levelByScore(g_GlobalUnits.m_lLevelScore, gold); };
  h.sendLoginPacket = [] {
    if (MsgDispatch* d = dispatch()) d->sendLoginPacket();
  };
}

void installLoginHooks() {
  LoginHooks& h = loginHooks();
  // Overwrites the earlier configuration field by field. A field added to the reply has no effect
  // here until it gets its own line.
  h.setServerConfig = [](const ServerConfigReply& c) {
    CGlobalUnits& g = g_GlobalUnits;
    g.m_lRegisterReward = c.registerReward;
    g.m_lRegisterCoupons = c.registerCoupons;
    g.m_lCouponBonus = c.couponBonus;
    g.m_lOnlineBase = c.onlineBase;
    g.m_nFeatureWord = c.featureWord;
    g.m_nDrawRounds = c.drawRounds;
    g.m_lGiftBox = c.giftBox;
    g.m_lUnusedValue = c.unusedValue;
    g.m_lBankruptcyLine = c.bankruptcyLine;
    g.m_lReliefPerDay = c.reliefPerDay;
    g.m_lReliefGold = c.reliefGold;
    g.m_lGoldPerCoupon = c.goldPerCoupon;
    g.m_lExchangeThreshold = c.exchangeThreshold;
    g.m_lExchangeAmount = c.exchangeAmount;
    g.m_nNewPlayerToTable = c.newPlayerToTable;
    copyText(g.m_szGiftHint, sizeof g.m_szGiftHint, c.giftHint);
    copyText(g.m_szAlternateHost, sizeof g.m_szAlternateHost, c.alternateHost);
    g.m_nAlternatePort = c.alternatePort;
  };
  // The reply's record belongs to the caller, so a heap copy is made. setGolbalUserData takes
  // ownership of it and frees the previous user's record, so pointers to the old record must not
  // be kept across a login.
  h.setGolbalUserData = [](const tagLoginUserRecord& record) {
    tagGlobalUserData* user = new tagGlobalUserData();
    // Relies on the layout checks at the top: both types are filled by position, not by field
    // name.
    std::memcpy(user, &record, sizeof *user);
    g_GlobalUnits.setGolbalUserData(user);
  };
  h.setLoginError = [](const char* utf8) {
    copyText(g_GlobalUnits.m_szLoginError, sizeof g_GlobalUnits.m_szLoginError, utf8);
  };
  h.addGameConfig = [](const tagConfigObj& c) { g_GlobalUnits.addGameConfig(c); };
  h.setOwnGameConfig = [](const tagConfigObj& c, int32_t flagInto, int32_t flagXj, const char* ggpic) {
    g_GlobalUnits.m_nlFlagInto = flagInto;
    g_GlobalUnits.lFlagXj = flagXj;
    copyText(g_GlobalUnits.m_nszGameGgpic, sizeof g_GlobalUnits.m_nszGameGgpic, ggpic);
    g_GlobalUnits.m_ownGameConfig = c;
  };
  h.setFlagInto = [](int32_t v) { g_GlobalUnits.m_nlFlagInto = v; };
  // Read when called, not when installed: this file's hooks are set at load, when a global string
  // of another file may not be constructed yet.
  h.sdkName = [] { return sSDKName; };
  h.addRechargeConfig = [](const tagRechargeConfigObj& c) { g_GlobalUnits.addRechargeConfig(c); };
  h.sendUserLogin = [](const std::string& account, const std::string& password) {
    if (MsgDispatch* d = dispatch()) d->setUserLogin(account.c_str(), password.c_str());
  };
  h.sendUserRegister = [](const std::string& account, const std::string& password, int face, int gender) {
    if (MsgDispatch* d = dispatch()) d->setUserRegister(account.c_str(), password.c_str(), face, gender);
  };
  h.sendSDKUserLogin = [](const std::string& account, const std::string& password) {
    if (MsgDispatch* d = dispatch()) d->setSDKUserLogin(account.c_str(), password.c_str());
  };
  h.sendMSDKUserLogin = [](const std::string& account, const std::string& password, const std::string& nickname,
                           const std::string& city, int sex) {
    if (MsgDispatch* d = dispatch())
      d->setMSDKUserLogin(account.c_str(), password.c_str(), nickname.c_str(), city.c_str(), sex);
  };
}

// Filled once at load, before anything runs.
struct Installer {
  // Runs during static initialisation. The hooks capture nothing and reach g_GlobalUnits only when
  // called, so installing them does not depend on that object being constructed first. Keep it
  // that way: a hook body may use the global state, the install functions may not.
  Installer() {
    installNetHooks();
    installRoomHooks();
    installLoginHooks();
  }
} s_installer;

}  // namespace
