/*
 * Sends login and registration requests and turns the login server's replies into stored settings,
 * hook calls, events and notifications. Replies arrive as GBEVENT_LOGIN_SERVER_MSG in
 * onSocketLogin, and onEventLoginRead picks a handler by sub-command; the decode functions read
 * fixed byte offsets after a length check. The account and password remembered when a request is
 * made are saved only once the server accepts. The dispatcher's registering flag decides whether a
 * refusal or acceptance is reported as a registration event or a login notification. Hooks are
 * optional and are tested before each call.
 */
#include "zv_net/Login.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/EntityMgr.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "zv_net/MsgDispatch.h"
#include "platform/java/JavaPart.h"
#include "zv_net/RecvPacketHelper.h"
#include "zv_net/RequestBodies.h"
#include "zv_net/WireText.h"

// These pin the record in memory, which differs from the wire layout: lGold lies at 168 here but
// is read from byte 12 of the body. Moving a field stops the build.
static_assert(offsetof(tagLoginUserRecord, szAccount) == 16, "layout");
static_assert(offsetof(tagLoginUserRecord, szNickName) == 113, "layout");
static_assert(offsetof(tagLoginUserRecord, dwLockServerID) == 148, "layout");
static_assert(offsetof(tagLoginUserRecord, lGold) == 168, "layout");
static_assert(offsetof(tagLoginUserRecord, lCoupons) == 196, "layout");
static_assert(offsetof(tagLoginUserRecord, szLocation) == 211, "layout");
static_assert(offsetof(tagLoginUserRecord, szQQ) == 435, "layout");

const char* const kAccountKey = "ZV_ACCOUNT";
// Names the entry in the protected store and also the plain setting that onLoginAccepted removes.
const char* const kPasswordKey = "ZV_PASSWORD";
const char* const kAccountCountKey = "KEY_ACCOUNT_COUNT";

LoginHooks& loginHooks() {
  // Built on first use, so code that runs during static initialisation can already install hooks.
  // Every caller shares this one object.
  static LoginHooks hooks;
  return hooks;
}

namespace {

// The sizes are the minimum body lengths, and each fixed read must end within them: the last
// configuration integer ends at 452 + 4 = 456 and the last game text at 440 + 100 = 540. A new
// field beyond that needs a larger size here.
constexpr uint16_t kConfigSize = 456;
constexpr uint16_t kUserFixedSize = 228;
constexpr uint16_t kGameConfigSize = 540;
constexpr uint16_t kRechargeSize = 124;
constexpr uint32_t kOwnGameKind = 370;

// Null while no EntityMgr exists, so each caller tests the result.
MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

// In the login state the dispatcher closes its current socket; in any other state only the login
// socket is closed, and only if it is connected.
void closeLogin() {
  if (MsgDispatch* d = dispatch()) {
    if (d->getLoginState() == LOGIN_STATE_LOGIN_SERVER)
      d->closeCurrentSocket();
    else if (d->loginSock().isConectServer())
      d->loginSock().closeSocket();
  }
}

void sendLogin(const RequestBody& r) {
  MsgDispatch* d = dispatch();
  // A request whose builder did not set ok is dropped here, and the caller gets no result.
  if (!d || !r.ok) return;
  d->sendLoginSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
}

std::string deviceId() {
  zjava::IJavaPart* java = zjava::JavaPart::get();
  std::string id = java ? java->getEMEI() : std::string();
  // The registration body gets at most 32 characters of the id, or an empty text without a Java
  // part.
  if (id.size() > 32) id.resize(32);
  return id;
}

void post(const char* name, zge::Ref* object = nullptr) {
  zge::NotificationCenter::getInstance()->postNotification(name, object);
}

}  // namespace

// ---- decoders ----

bool decodeServerConfig(const uint8_t* p, uint16_t size, ServerConfigReply& c) {
  // Reset before the length check, so a short body leaves default values and not those of an
  // earlier reply.
  c = ServerConfigReply();
  if (!p || size < kConfigSize) return false;
  c.registerReward = wire::i32(p + 0);
  c.registerCoupons = wire::i32(p + 4);
  c.couponBonus = wire::i32(p + 8);
  // Bytes 12 to 139, 152 to 155 and 320 to 323 are not read, so an offset cannot be found by
  // adding up the fields above it.
  c.onlineBase = wire::i32(p + 140);
  c.featureWord = wire::i32(p + 144);
  c.drawRounds = wire::i32(p + 148);
  c.giftBox = wire::i32(p + 156);
  c.unusedValue = wire::i32(p + 160);
  c.bankruptcyLine = wire::i32(p + 164);
  c.reliefPerDay = wire::i32(p + 168);
  c.reliefGold = wire::i32(p + 172);
  c.goldPerCoupon = wire::i32(p + 176);
  c.exchangeThreshold = wire::i32(p + 180);
  c.exchangeAmount = wire::i32(p + 184);
  c.newPlayerToTable = wire::i32(p + 188);
  wire::gbFieldToUtf8(p + 192, 128, c.giftHint, sizeof(c.giftHint));
  wire::gbFieldToUtf8(p + 324, 128, c.alternateHost, sizeof(c.alternateHost));
  c.alternatePort = wire::i32(p + 452);
  return true;
}

bool decodeLoginUser(const uint8_t* p, uint16_t size, tagLoginUserRecord& u) {
  // Zeroing leaves every text whose field does not arrive as an empty string, which
  // onEventLoginRead relies on when it tests the first character.
  std::memset(&u, 0, sizeof(u));
  if (!p || size < kUserFixedSize) return false;
  u.wFaceID = wire::u16(p + 0);
  u.cbGender = p[2];
  u.cbValue165 = p[3];
  u.dwUserID = wire::u32(p + 4);
  u.dwValue8 = wire::u32(p + 8);
  u.lGold = wire::i32(p + 12);
  u.lWinCount = wire::i32(p + 16);
  u.lSecondCount = wire::i32(p + 20);
  u.lThirdCount = wire::i32(p + 24);
  u.lValue188 = wire::i32(p + 28);
  // Bytes 32 to 35 are skipped; the value before ends at 32.
  u.dwLockServerID = wire::u32(p + 36);
  u.dwLockKindID = wire::u32(p + 40);
  u.lCoupons = wire::i32(p + 44);
  u.lAge = wire::i32(p + 48);
  u.dwValue156 = wire::u32(p + 52);
  u.dwValue160 = wire::u32(p + 56);

  // Cannot wrap, because the size was checked above: 228 gives 0 bytes of fields and 300 gives 72.
  const uint16_t extSize = static_cast<uint16_t>(size - kUserFixedSize);
  // The optional texts follow the fixed part as typed fields in any order. One longer than its
  // limit is ignored as a whole, not cut, and a repeated type is decoded again into the same
  // member. Unknown types are passed over.
  forEachDataField(p + kUserFixedSize, extSize, [&](uint16_t type, const uint8_t* data, uint16_t n) {
    switch (type) {
      case 3:
        if (n <= 32) wire::gbFieldToUtf8(data, n, u.szAccount, sizeof(u.szAccount));
        break;
      case 4:
        if (n <= 33) wire::gbFieldToUtf8(data, n, u.szText48, sizeof(u.szText48));
        break;
      case 11:
        if (n <= 32) {
          wire::gbFieldToUtf8(data, n, u.szNickName, sizeof(u.szNickName));
          zge::log("用户昵称：%s", u.szNickName);
        }
        break;
      case 301:
        if (n <= 32) wire::gbFieldToUtf8(data, n, u.szText81, sizeof(u.szText81));
        break;
      case 303:
        if (n <= 128) wire::gbFieldToUtf8(data, n, u.szText243, sizeof(u.szText243));
        break;
      case 306:
        if (n <= 32) wire::gbFieldToUtf8(data, n, u.szLocation, sizeof(u.szLocation));
        break;
      // Contact details are personal: the log says that they came, never what they are.
      case 307:
        if (n <= 32) {
          wire::gbFieldToUtf8(data, n, u.szPhone, sizeof(u.szPhone));
          zge::log("玩家手机号码：%s", u.szPhone[0] ? "(received)" : "");
        }
        break;
      case 308:
        if (n <= 32) {
          wire::gbFieldToUtf8(data, n, u.szEmail, sizeof(u.szEmail));
          zge::log("玩家邮箱：%s", u.szEmail[0] ? "(received)" : "");
        }
        break;
      case 309:
        if (n <= 32) {
          wire::gbFieldToUtf8(data, n, u.szQQ, sizeof(u.szQQ));
          zge::log("玩家qq：%s", u.szQQ[0] ? "(received)" : "");
        }
        break;
      default:
        break;
    }
  });
  return true;
}

bool decodeGameConfig(const uint8_t* p, uint16_t size, tagConfigObj& c, int32_t* flagInto, int32_t* flagXj,
                      char* ggpic, size_t ggpicSize) {
  // Unlike the two decoders above, a short body leaves the object and the output arguments
  // untouched. The three extra outputs may be null.
  if (!p || size < kGameConfigSize) return false;
  c.id = wire::i32(p + 0);
  wire::gbFieldToUtf8(p + 4, 20, c.name, sizeof(c.name));
  wire::gbFieldToUtf8(p + 24, 128, c.notice, sizeof(c.notice));
  wire::gbFieldToUtf8(p + 152, 10, c.version, sizeof(c.version));
  wire::gbFieldToUtf8(p + 162, 100, c.iconUrl, sizeof(c.iconUrl));
  // The text before ends at 162 + 100 = 262 but this integer starts at 264; in the same way the
  // download address ends at 422 and the next integer starts at 424. The two bytes between are
  // skipped.
  c.iconVersion = wire::i32(p + 264);
  c.state = wire::i32(p + 268);
  wire::gbFieldToUtf8(p + 272, 50, c.className, sizeof(c.className));
  wire::gbFieldToUtf8(p + 322, 100, c.downloadUrl, sizeof(c.downloadUrl));
  c.analyticsUpdate = wire::i32(p + 424);
  c.forceUpdate = wire::i32(p + 428);
  if (flagInto) *flagInto = wire::i32(p + 432);
  if (flagXj) *flagXj = wire::i32(p + 436);
  if (ggpic && ggpicSize) wire::gbFieldToUtf8(p + 440, 100, ggpic, ggpicSize);
  return true;
}

bool decodeRechargeConfig(const uint8_t* p, uint16_t size, tagRechargeConfigObj& r) {
  // A short body leaves r as the caller passed it.
  if (!p || size < kRechargeSize) return false;
  r.sortNumber = wire::i32(p + 0);
  r.rechargeMoney = wire::i32(p + 4);
  r.rechargeGold = wire::i32(p + 8);
  r.extraGold = wire::i32(p + 12);
  r.extraCoupons = wire::i32(p + 16);
  wire::gbFieldToUtf8(p + 20, 100, r.description, sizeof(r.description));
  // Two bytes with no room for a NUL: kept as they come (ASCII codes).
  std::memcpy(r.rechargeCode, p + 120, 2);
  return true;
}

// ---- Login ----

Login::Login() { GBEvent::instance()->regist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Login::onSocketLogin)); }

Login::~Login() {
  // Must name the same event, object and handler as the constructor; a registration left behind
  // would call into a destroyed object.
  GBEvent::instance()->unregist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Login::onSocketLogin));
}

// Remembers both values before sending, because onLoginAccepted saves them and the reply does not
// carry the password. An installed hook replaces the built-in request completely.
void Login::setUserLogin(const std::string& account, const std::string& password) {
  m_account = account;
  m_password = password;
  if (loginHooks().sendUserLogin)
    loginHooks().sendUserLogin(account, password);
  else
    sendLogin(reqbody::setUserLogin(account.c_str(), password.c_str()));
}

// Keeps only the password here; m_account changes when a user record with an account text arrives.
// With a hook installed the registering flag is not touched by this method.
void Login::setUserRegister(const std::string& account, const std::string& password, int face, int gender) {
  if (loginHooks().sendUserRegister) {
    loginHooks().sendUserRegister(account, password, face, gender);
  } else {
    // Set before the request leaves, since the reply handlers read it to tell a registration from
    // a login.
    if (MsgDispatch* d = dispatch()) d->setRegistering(true);
    const std::string promoter = zge::UserDefault::getInstance()->getStringForKey("ZV_TUIGUANGYUAN");
    // The device id goes into the body only, never into the log.
    const std::string device = deviceId();
    sendLogin(reqbody::setUserRegister(account.c_str(), password.c_str(), face, gender, promoter.c_str(),
                                       device.c_str()));
  }
  m_password = password;
}

// There is no built-in request for this kind of login: without the hook nothing is sent and the
// two values are only remembered.
void Login::setSDKUserLogin(const std::string& account, const std::string& password) {
  if (loginHooks().sendSDKUserLogin) loginHooks().sendSDKUserLogin(account, password);
  m_account = account;
  m_password = password;
}

// Nickname, city and sex go to the hook alone; none of them is kept here.
void Login::setMSDKUserLogin(const std::string& account, const std::string& password, const std::string& nickname,
                             const std::string& city, int sex) {
  if (loginHooks().sendMSDKUserLogin) loginHooks().sendMSDKUserLogin(account, password, nickname, city, sex);
  m_account = account;
  m_password = password;
}

void Login::onSocketLogin(const GBEventArg& arg) {
  MsgDispatch* d = dispatch();
  // Drops replies that come outside the login state. Without a dispatcher there is no state to
  // test, and the message is handled.
  if (d && d->getLoginState() != LOGIN_STATE_LOGIN_SERVER) return;
  // Limits the announced size to the event's own array, so the length checks further on cannot let
  // a read run past it.
  const uint32_t size = std::min<uint32_t>(arg.size, sizeof(arg.data));
  // Capped before the cast, because 65536 cast to 16 bits would become 0.
  onEventLoginRead(&arg.command, arg.data, static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF)));
}

// Returns 0 for a missing command or a body that is too short, and 1 otherwise, also for
// sub-commands it does not know.
int Login::onEventLoginRead(const CMD_Command* command, const void* body, uint16_t size) {
  if (!command) return 0;
  // With size 0 the length checks of the handlers fail before p is read.
  if (!body) size = 0;
  const uint8_t* p = static_cast<const uint8_t*>(body);
  zge::log("子命令 %d", command->wSubCmdID);
  switch (command->wSubCmdID) {
    case 7: {
      zge::log("接收包size = %d,原始size = %d", size, kConfigSize);
      ServerConfigReply config;
      if (!decodeServerConfig(p, size, config)) {
        zge::log("configuration reply too short");
        return 0;
      }
      if (loginHooks().setServerConfig) loginHooks().setServerConfig(config);
      // Starts from 0 with each server configuration; onGameConfig may set it to 1 later.
      if (loginHooks().setFlagInto) loginHooks().setFlagInto(0);
      return 1;
    }
    case 100: {
      tagLoginUserRecord user;
      if (!decodeLoginUser(p, size, user)) {
        zge::log("user record too short: %u", static_cast<unsigned>(size));
        return 0;
      }
      // An empty text means that the field did not arrive or was too long, so the remembered
      // account stays.
      if (user.szAccount[0]) m_account = user.szAccount;
      if (user.szNickName[0]) m_nickname = user.szNickName;
      if (loginHooks().setGolbalUserData) loginHooks().setGolbalUserData(user);
      return 1;
    }
    case 101: return onLoginRefused(p, size);
    case 102: return onLoginAccepted();
    case 105: return onFindPassword(p, size);
    case 111: return onUserList(p, size);
    case 456: return onGameConfig(p, size);
    case 460: return onRechargeConfig(p, size);
    case 466:
      zge::log("收到1-466消息");
      return 1;
    default:
      return 1;
  }
}

int Login::onLoginRefused(const uint8_t* p, uint16_t size) {
  // Checked before closeLogin, so a refusal that is too short leaves the connection as it is.
  if (size < 4) {
    zge::log("login refusal too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  closeLogin();
  char text[129] = {};
  // The text runs to the end of the body; the last byte counts as its end.
  const size_t textLen = std::min<size_t>(size - 4u > 0 ? size - 4u - 1u : 0u, 128);
  // The text starts after the first four bytes. A body of 14 bytes gives 14 - 4 - 1 = 9, one of 5
  // gives 0, and one of 200 gives 195, cut to 128.
  if (size > 4) wire::gbFieldToUtf8(p + 4, textLen, text, sizeof(text));
  MsgDispatch* d = dispatch();
  if (d && d->isRegistering()) {
    // The flag is cleared even without a text, so a later ordinary login is not taken for a
    // registration.
    d->setRegistering(false);
    RegisterFailedArg arg{};
    // Copies one byte less than the zeroed array holds, so the text stays terminated.
    std::memcpy(arg.text, text, sizeof(arg.text) - 1);
    GBEvent::instance()->fire(GBEVENT_REGISTER_FAILED, arg);
    return 1;
  }
  // Handed over before the notification, so a listener can already show the reason. An empty text
  // is not passed on.
  if (text[0] && loginHooks().setLoginError) loginHooks().setLoginError(text);
  post("MSG_UI_ANS_LOGINFAIL");
  return 1;
}

int Login::onLoginAccepted() {
  closeLogin();
  zge::UserDefault* settings = zge::UserDefault::getInstance();
  // By now m_account holds the server's spelling if a user record brought one, otherwise the
  // account remembered earlier.
  settings->setStringForKey(kAccountKey, m_account);
  // The password goes to the protected store only; a plain copy in the settings is removed.
  zge::ProtectedStore::getInstance()->set(kPasswordKey, m_password);
  if (settings->hasKey(kPasswordKey)) settings->removeKey(kPasswordKey);
  settings->flush();
  MsgDispatch* d = dispatch();
  if (d && d->isRegistering()) {
    // A missing counter reads as 0, so the first registration stores 1. Ordinary logins do not
    // change it.
    settings->setIntegerForKey(kAccountCountKey, settings->getIntegerForKey(kAccountCountKey, 0) + 1);
    settings->flush();
    // Cleared before the event fires, so a handler that starts a new login at once is not treated
    // as registering.
    d->setRegistering(false);
    GBEvent::instance()->fire(GBEVENT_REGISTER_DONE);
    return 1;
  }
  post("MSG_UI_LOGIN_LOGINFINISH");
  return 1;
}

int Login::onFindPassword(const uint8_t* p, uint16_t size) {
  // Comes before the length check: a reply that is too short also ends the connection, though it
  // posts nothing.
  closeLogin();
  if (size < 37) {
    zge::log("password recovery reply too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  // This method holds the first reference and gives it up with release() after posting; a listener
  // that keeps the object needs a reference of its own.
  tagGetPassObj* obj = new tagGetPassObj();
  obj->result = wire::i32(p);
  wire::copyRawField(p + 4, 33, obj->newPassword, sizeof(obj->newPassword));
  // The raw password field ends at 4 + 33 = 37 and the message takes what follows: none for a body
  // of 37 bytes, 23 for 60, and at most 128 for a longer one.
  wire::gbFieldToUtf8(p + 37, std::min<size_t>(size - 37u, 128), obj->message, sizeof(obj->message));
  post("MSG_UI_ANS_FINDPASS", obj);
  obj->release();
  return 1;
}

int Login::onUserList(const uint8_t* p, uint16_t size) {
  closeLogin();
  // Four bytes of result and 270 of accounts make 274; further bytes are ignored.
  if (size < 4 + 270) {
    zge::log("account list reply too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  tagUserListObj* obj = new tagUserListObj();
  obj->result = wire::i32(p);
  wire::copyRawField(p + 4, 270, obj->accounts, sizeof(obj->accounts));
  post("MSG_UI_ANS_USERLIST", obj);
  obj->release();
  return 1;
}

int Login::onGameConfig(const uint8_t* p, uint16_t size) {
  if (size < kGameConfigSize) {
    zge::log("game list entry too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  // An entry with id 0 ends the list. It must still have the full 540 bytes, as the length check
  // comes first, and the connection stays open.
  if (wire::u32(p) == 0) {
    post("MSG_UI_ANS_GETCONFIGFINISH");
    return 1;
  }
  // Made on the heap with a reference count because it may travel as the object of a notification;
  // the release at the end drops this method's reference.
  tagConfigObj* config = new tagConfigObj();
  int32_t flagInto = 0, flagXj = 0;
  char ggpic[101] = {};
  // The result needs no test, since the same minimum size was checked above.
  decodeGameConfig(p, size, *config, &flagInto, &flagXj, ggpic, sizeof(ggpic));
  if (loginHooks().addGameConfig) loginHooks().addGameConfig(*config);
  // Every entry goes to addGameConfig, but only this id also fills the own-game settings and posts
  // the notification that login has finished.
  if (static_cast<uint32_t>(config->id) == kOwnGameKind) {
    zge::log("g_GlobalUnits.m_nlFlagInto = %ld", static_cast<long>(flagInto));
    zge::log("result->lFlagXj = %ld", static_cast<long>(flagXj));
    zge::log("g_GlobalUnits.m_nszGameGgpic:%s...", ggpic);
    if (loginHooks().setOwnGameConfig) loginHooks().setOwnGameConfig(*config, flagInto, flagXj, ggpic);
    post("MSG_UI_ANS_LOGINFINISH", config);
  }
  // Runs for each entry except the closing one, and after setOwnGameConfig, so the 1 set here is
  // the later of the two calls.
  if (loginHooks().sdkName && loginHooks().sdkName() == "0" && loginHooks().setFlagInto) loginHooks().setFlagInto(1);
  config->release();
  return 1;
}

int Login::onRechargeConfig(const uint8_t* p, uint16_t size) {
  zge::log("收到1-460消息");
  if (size < kRechargeSize) {
    zge::log("recharge option too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  // Id 0 ends the options and, unlike the end of the game list, closes the connection; no
  // notification is posted.
  if (wire::u32(p) == 0) {
    closeLogin();
    return 1;
  }
  // Lives on the stack until this method returns, so a hook must copy whatever it wants to keep.
  tagRechargeConfigObj option;
  decodeRechargeConfig(p, size, option);
  if (loginHooks().addRechargeConfig) loginHooks().addRechargeConfig(option);
  return 1;
}
