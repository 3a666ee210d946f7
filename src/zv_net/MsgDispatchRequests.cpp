// The request send operations: each gathers its arguments from the global state, the settings,
// the protected store and the Java part, builds the body and sends it.
#include <cstring>

#include "core/GlobalUnits.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/java/JavaPart.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RequestBodies.h"

namespace {

// The settings-store text that registrations carry as the promoter.
const char kPromoterKey[] = "ZV_TUIGUANGYUAN";

// Gives 0 when nobody is signed in; the requests below are still built and sent with that id.
uint32_t userId() { return g_GlobalUnits.m_pUserData ? g_GlobalUnits.m_pUserData->dwUserID : 0; }

// The remembered password; it never leaves this file except as a digest or in a body.
std::string storedPassword() { return zge::ProtectedStore::getInstance()->get(kPasswordKey); }

// Without a Java part the id is empty, which leaves the device field of a body all zero.
std::string deviceId() {
  zjava::IJavaPart* java = zjava::JavaPart::get();
  return java ? java->getEMEI() : std::string();
}

// Sends over the login connection. A body the builder refused is dropped here without a message,
// so a caller that must report it has to test ok itself, as sendSMSCallBackPacket does.
void sendLogin(MsgDispatch* d, const RequestBody& r) {
  if (!r.ok) return;
  d->sendLoginSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
}

// The counterpart for the game connection, with the same rule for refused bodies.
void sendGame(MsgDispatch* d, const RequestBody& r) {
  if (!r.ok) return;
  d->sendGameSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
}

// Needed for the log lines: passing a null pointer to %s is undefined.
const char* orEmpty(const char* s) { return s ? s : ""; }

}  // namespace

// The unnamed flag has no effect. The password is passed on as given and the builder turns it into
// a digest.
void MsgDispatch::setUserLogin(const char* account, const char* password, bool) {
  sendLogin(this, reqbody::setUserLogin(account, password));
}

void MsgDispatch::setUserRegister(const char* account, const char* password, int face, int gender) {
  // Set before the request goes out, so the flag is already up when an answer arrives.
  setRegistering(true);
  const std::string promoter = zge::UserDefault::getInstance()->getStringForKey(kPromoterKey, "");
  const std::string device = deviceId();
  sendLogin(this, reqbody::setUserRegister(account, password, face, gender, promoter.c_str(), device.c_str()));
}

void MsgDispatch::findPassword(const char* account) {
  const std::string device = deviceId();
  sendLogin(this, reqbody::findPassword(account, device.c_str()));
}

void MsgDispatch::sendGetConfigPacket() { sendLogin(this, reqbody::sendGetConfigPacket(iSDKConfigType)); }

// The notification is posted before the request is sent, so it says nothing about the server's
// answer. iAccountsType has to be set before this call, since it is read here.
void MsgDispatch::setSDKUserLogin(const char* account, const char* password) {
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SDKLOGINFINISH");
  zge::log("setSDKUserLogin");
  const std::string device = deviceId();
  zge::log("发送1-11！szAccounts: %s", orEmpty(account));
  zge::log("cbAccountsType : %ld", static_cast<long>(iAccountsType));
  sendLogin(this, reqbody::setSDKUserLogin(iAccountsType, account, password, device.c_str()));
}

// Uses the same command and body size as setSDKUserLogin and adds nickname, city and sex behind
// the common fields.
void MsgDispatch::setMSDKUserLogin(const char* account, const char* password, const char* nickname, const char* city,
                                   int sex) {
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SDKLOGINFINISH");
  zge::log("setMSDKUserLogin");
  const std::string device = deviceId();
  zge::log("发送1-11！account: %s", orEmpty(account));
  zge::log("发送1-11！nickname: %s", orEmpty(nickname));
  zge::log("发送1-11！city: %s", orEmpty(city));
  zge::log("cbAccountsType : %ld", static_cast<long>(iAccountsType));
  zge::log("cbSexType : %d", sex);
  sendLogin(this, reqbody::setMSDKUserLogin(iAccountsType, account, password, nickname, city, sex, device.c_str()));
}

void MsgDispatch::changeInformation(const CMD_GP_ModifyIndividual* record) {
  if (!record) return;
  sendLogin(this, reqbody::changeInformation(*record));
}

// The builder accepts subs 210 to 212; with another value nothing is sent and the caller is not
// told.
void MsgDispatch::sendMatchPacket(uint16_t sub, int matchId) {
  const std::string password = storedPassword();
  sendLogin(this, reqbody::sendMatchPacket(sub, userId(), matchId, password.c_str()));
}

void MsgDispatch::sendScoreGiftPacket(const char* account, long amount) {
  const std::string password = storedPassword();
  sendLogin(this, reqbody::sendScoreGiftPacket(userId(), account, amount, password.c_str()));
}

// The password here belongs to the card and comes from the caller, so the stored one is not read.
void MsgDispatch::sendZeVanKaPacket(const char* card, const char* password) {
  sendLogin(this, reqbody::sendZeVanKaPacket(userId(), card, password));
}

void MsgDispatch::sendChargePacket(int type, const char* text) {
  const std::string password = storedPassword();
  sendLogin(this, reqbody::sendChargePacket(userId(), type, text, password.c_str()));
}

void MsgDispatch::sendGetCZConfigPacket(unsigned long type) {
  zge::log("用户id = %lu,类型 = %lu", static_cast<unsigned long>(userId()), type);
  sendLogin(this, reqbody::sendGetCZConfigPacket(userId(), type));
}

void MsgDispatch::sendGetPCConfigPacket() { sendLogin(this, reqbody::sendGetPCConfigPacket(userId())); }

void MsgDispatch::sendGetShopInfoPacket(unsigned long type) {
  sendLogin(this, reqbody::sendGetShopInfoPacket(userId(), type));
}

void MsgDispatch::sendLevelConfigPacket(unsigned long type) {
  sendLogin(this, reqbody::sendLevelConfigPacket(userId(), type));
}

// True means the order number parsed and the request was handed on, not that it arrived. False
// means the text was empty, held a non-digit or exceeded 32 bits.
bool MsgDispatch::sendSMSCallBackPacket(const char* order) {
  RequestBody r = reqbody::sendSMSCallBackPacket(userId(), order);
  if (!r.ok) {
    zge::log("SMS order number is not a number, nothing sent");
    return false;
  }
  sendLogin(this, r);
  return true;
}

void MsgDispatch::getZFOrder(int uid, const char* payName, int money, const char* channelName) {
  // The amount is remembered in the dispatcher before the request is sent.
  iSDKPayMoney = money;
  RequestBody r = reqbody::getZFOrder(static_cast<uint32_t>(uid), payName, money, channelName);
  // The body holds the two codes as three bytes each without a NUL, channel at 4 and payment at 7.
  // The fourth, zero byte of each array ends the text for the log, so a channel "abcd" is logged
  // as "abc", just as it is sent.
  char tc[4] = {}, pay[4] = {};
  std::memcpy(tc, r.bytes.data() + 4, 3);
  std::memcpy(pay, r.bytes.data() + 7, 3);
  zge::log("czorder.userId: %lu, szTcName: %s, szPayName: %s, dwMoney: %lu", static_cast<unsigned long>(uid), tc,
           pay, static_cast<unsigned long>(static_cast<uint32_t>(money)));
  sendLogin(this, r);
}

// Signs in on the game connection with the user id and the password digest; unlike setUserLogin it
// sends no account name.
void MsgDispatch::sendLoginPacket() {
  const std::string password = storedPassword();
  sendGame(this, reqbody::sendLoginPacket(userId(), password.c_str()));
}

void MsgDispatch::sendQueuePacket(int answer) { sendGame(this, reqbody::sendQueuePacket(answer)); }

// Works from the gold passed in, not the user's own, so it can rate any amount against the global
// thresholds.
int MsgDispatch::getLevelbyScore(int gold) const { return levelByScore(g_GlobalUnits.m_lLevelScore, gold); }

float MsgDispatch::getEPPercent() const {
  // Nobody signed in counts as 0 gold.
  const int gold = g_GlobalUnits.m_pUserData ? g_GlobalUnits.m_pUserData->lGold : 0;
  return epPercent(g_GlobalUnits.m_lLevelScore, gold);
}
