/*
 * Carries out the calls that the Java part makes into the program. The host's calls arrive by name
 * in postNativeCall, which finds them in a table, checks the argument count and queues them on the
 * Director's Java queue. The functions then set a flag or a stored setting, steer the engine, post
 * a notification for the screens, or send a request. Those that send a request connect to the
 * login server first and give up when that fails.
 */
#include "core/JavaNatives.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/LocalConfig.h"
#include "core/UiSeams.h"
#include "core/UtfConvert.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/java/HostJavaPart.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RequestBodies.h"
#include "zv_net/WireText.h"

const char* const kSpreaderNameKey = "ZV_TUIGUANGYUAN";
const char* const kSdkLoginPasswordKey = "ZV_SDK_LOGIN_PASSWORD";
const char* const kNetFailText = "网络连接服务器失败！";

bool BridgeFlags::otherStartThis = false;
bool BridgeFlags::warnKeFu = false;

namespace {

const char* orEmpty(const char* s) { return s ? s : ""; }

void post(const char* name, zge::Ref* object = nullptr) {
  zge::NotificationCenter::getInstance()->postNotification(name, object);
}

// The server expects the same six digits for every SDK account.
std::string sdkLoginPassword() {
  std::string p = zge::UserDefault::getInstance()->getStringForKey(kSdkLoginPasswordKey, "370370");
  // A setting stored as empty counts as not set.
  return p.empty() ? std::string("370370") : p;
}

// A decimal int, the whole text; false for anything else.
bool parseInt(const char* text, int& out) {
  const char* s = orEmpty(text);
  if (!*s) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // The end must be the final NUL, so "12a" fails. The range test matters where long has 64 bits:
  // there "2147483648" converts without error but does not fit an int. On failure out is left as
  // it was.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// UTF-8 to GB2312 in a 50-byte field, cut at a character boundary.
std::string toGbField(const char* utf8) {
  char buf[50] = {};
  const char* s = orEmpty(utf8);
  int r = utf::utf_gb_convert("utf-8", "gb2312", buf, sizeof buf, s, static_cast<int>(std::strlen(s)));
  // A full buffer is not treated as a failure: the part that fitted is used. Other errors give an
  // empty text.
  if (r < 0 && r != utf::kConvertOutputFull) return {};
  // The length is bounded because a full buffer may have no NUL.
  return std::string(buf, strnlen(buf, sizeof buf));
}

MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

// Null when the entity manager, its actor or the login is absent; callers test it.
Login* login() {
  if (!EntityMgr::exists()) return nullptr;
  Actor* a = EntityMgr::instance()->getActor();
  return a ? a->getLogin() : nullptr;
}

// 0 stands for nobody signed in.
long signedInUserId() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? static_cast<long>(u->dwUserID) : 0;
}

// True also tells the caller that the dispatcher exists, which is why the senders below use
// dispatch() without testing it again.
bool connectLogin() {
  MsgDispatch* d = dispatch();
  return d && d->connectLoginServer();
}

}  // namespace

void returnToLoginLayer() {
  zge::log("returnToLoginLayer: 调用成功");
  post("MSG_UI_ANS_SDK_RETURNTOLOGIN");
}

void setSocketPort(int port) {
  zge::log("代理服务器端口: %d", port);
  // A bad port leaves the earlier one in force. 0 is accepted, and localProxyUrl then leaves URLs
  // unchanged.
  if (port < 0 || port > 65535) {
    zge::log("proxy port %d out of range, kept %d", port, iSocketPort);
    return;
  }
  iSocketPort = port;
}

void setSpreaderName(const char* name) {
  // Sent with registrations: kept to a sane length.
  std::string n = wire::cutUtf8(orEmpty(name), 64);
  zge::log("推广员: %s", n.c_str());
  zge::UserDefault::getInstance()->setStringForKey(kSpreaderNameKey, n);
  zge::UserDefault::getInstance()->flush();
}

void exitApp() {
  zge::log("安全退出应用程序！");
  zge::Director::getInstance()->end();
}

void stopAllAction() {
  zge::Director::getInstance()->pause();
  zge::log("引擎暂停！");
}

void startAllAction() {
  zge::Director::getInstance()->resume();
  zge::log("引擎恢复！");
}

void showZFBLiBao() { post("MSG_UI_ROOM_SHOWZFBLIBAO"); }

void otherStartThis(const char* account, const char* password) {
  BridgeFlags::otherStartThis = true;
  zge::UserDefault::getInstance()->setStringForKey(kAccountKey, wire::cutUtf8(orEmpty(account), 64));
  zge::UserDefault::getInstance()->flush();
  // Only the protected store holds the password.
  zge::ProtectedStore::getInstance()->set(kPasswordKey, wire::cutUtf8(orEmpty(password), 64));
}

void changeKeFuIcon() { BridgeFlags::warnKeFu = true; }

void rechargeComplete() { post("MSG_UI_ANS_REQUESTSCORE"); }

void helperCallBack(const char* code) {
  // The reader of 4/469 as well: a code reaches the notification and the server, or neither.
  uint32_t order = 0;
  // The code is checked before anything is stored or sent, so a bad one has no effect at all.
  if (!reqbody::parseOrderNumber(code, &order)) {
    zge::log("helperCallBack: order code is not a number, ignored");
    return;
  }
  // Kept as the bits of the 32-bit code; the notification writes it back unsigned.
  CGlobalUnits::m_smsCallback = static_cast<int>(order);
  g_GlobalUnits.yidongSMSFinishFromHttp();
  post("MSG_UI_SMSUPLOAD_FINISH");
  // While a game table runs, the code is not sent to the login server; the HTTP request and the
  // notification above have already gone out.
  if (EntityMgr::m_gameTableRun) return;
  if (!connectLogin()) return;
  // Sends the original text, not the parsed number.
  dispatch()->sendSMSCallBackPacket(code);
}

void getSDKZFOrder(int money, const char* channel) {
  // Connecting comes first, so a failure shows the prompt and no order is requested. With nobody
  // signed in the order goes out with user 0.
  if (!connectLogin()) {
    uiseam::showPromptType11(kNetFailText);
    return;
  }
  std::string ch = wire::cutUtf8(orEmpty(channel), 64);
  dispatch()->getZFOrder(static_cast<int>(signedInUserId()), sSDKPayName.c_str(), money, ch.c_str());
}

void sendSDKAccount(const char* account) {
  // An account that is null or empty is ignored before any connection is made, without a prompt.
  if (!account || !*account) return;
  if (!connectLogin()) {
    uiseam::showPromptType11(kNetFailText);
    return;
  }
  std::string gb = toGbField(account);
  if (Login* l = login()) l->setSDKUserLogin(gb, sdkLoginPassword());
}

void sendMSDKAccount(const char* account, const char* nickname, const char* city, int sex) {
  if (!account || !*account) return;
  if (!connectLogin()) {
    uiseam::showPromptType11(kNetFailText);
    return;
  }
  std::string gbAccount = toGbField(account);
  zge::log("nick = [%s] ", orEmpty(nickname));
  std::string gbNick = toGbField(nickname);
  // Converted back to UTF-8 for the log, which shows what was left of the nickname after the
  // GB2312 conversion and the 50-byte limit.
  zge::log("nickbuf = [%s] ", utf::gbToUtf8(gbNick).c_str());
  // Account and nickname go on in GB2312, while the city stays UTF-8 and is only shortened.
  if (Login* l = login())
    l->setMSDKUserLogin(gbAccount, sdkLoginPassword(), gbNick, wire::cutUtf8(orEmpty(city), 64), sex);
}

void weiXinShareSuccess(int type, const char* text) {
  (void)type;
  long user = signedInUserId();
  if (user != 0) {
    // The key contains the user id, so the share time is kept per user and not for the whole
    // device.
    writeLocalConfigInt64(localConfigKey(user, 7), zge::Clock::now());
  } else {
    zge::log("weiXinShareSuccess: nobody signed in, share time not kept");
  }
  // Posted even when nobody is signed in; only the stored time depends on the user.
  post("MSG_UI_ROOM_SHARE_SUCESS", zge::String::create(orEmpty(text)));
}

// ---- by name, for the host ----

namespace {

struct NativeEntry {
  const char* name;
  size_t args;
  void (*call)(const std::vector<std::string>&);
};

// Text that is not a whole decimal int becomes 0; the call still goes ahead.
int argInt(const std::string& s) {
  int v = 0;
  return parseInt(s.c_str(), v) ? v : 0;
}

// The lambdas index their arguments without a check, because postNativeCall has already compared
// the count. A new entry must therefore state exactly as many arguments as its lambda reads.
const NativeEntry kNatives[] = {
    {"returnToLoginLayer", 0, [](const std::vector<std::string>&) { returnToLoginLayer(); }},
    {"setSocketPort", 1, [](const std::vector<std::string>& a) { setSocketPort(argInt(a[0])); }},
    {"setSpreaderName", 1, [](const std::vector<std::string>& a) { setSpreaderName(a[0].c_str()); }},
    {"exitApp", 0, [](const std::vector<std::string>&) { exitApp(); }},
    {"stopAllAction", 0, [](const std::vector<std::string>&) { stopAllAction(); }},
    {"startAllAction", 0, [](const std::vector<std::string>&) { startAllAction(); }},
    {"showZFBLiBao", 0, [](const std::vector<std::string>&) { showZFBLiBao(); }},
    {"otherStartThis", 2, [](const std::vector<std::string>& a) { otherStartThis(a[0].c_str(), a[1].c_str()); }},
    {"changeKeFuIcon", 0, [](const std::vector<std::string>&) { changeKeFuIcon(); }},
    {"rechargeComplete", 0, [](const std::vector<std::string>&) { rechargeComplete(); }},
    {"helperCallBack", 1, [](const std::vector<std::string>& a) { helperCallBack(a[0].c_str()); }},
    {"getSDKZFOrder", 2, [](const std::vector<std::string>& a) { getSDKZFOrder(argInt(a[0]), a[1].c_str()); }},
    {"sendSDKAccount", 1, [](const std::vector<std::string>& a) { sendSDKAccount(a[0].c_str()); }},
    {"sendMSDKAccount", 4,
     [](const std::vector<std::string>& a) {
       sendMSDKAccount(a[0].c_str(), a[1].c_str(), a[2].c_str(), argInt(a[3]));
     }},
    {"weiXinShareSuccess", 2, [](const std::vector<std::string>& a) { weiXinShareSuccess(argInt(a[0]), a[1].c_str()); }},
};

// The host Java part calls back through the same queue as the real one.
const bool kHostRegistered = [] {
  // Done by the initialiser of a constant, so the dispatcher is registered at load without an
  // explicit call.
  zjava::HostJavaPart::setNativeDispatcher(postNativeCall);
  return true;
}();

}  // namespace

// True means that the call was queued, not that it has run or succeeded. An unknown name or a
// wrong argument count is logged and gives false.
bool postNativeCall(const std::string& name, const std::vector<std::string>& args) {
  for (const NativeEntry& e : kNatives) {
    if (name != e.name) continue;
    if (args.size() != e.args) {
      zge::log("native %s: %zu arguments, wants %zu", name.c_str(), args.size(), e.args);
      return false;
    }
    auto call = e.call;
    // The closure holds its own copies of the function pointer and the arguments, since it runs
    // later, when the caller's vector may be gone. The c_str() pointers that the lambdas pass on
    // are valid only during that call.
    zge::Director::getInstance()->javaQueue().post([call, args] { call(args); });
    return true;
  }
  zge::log("no native %s", name.c_str());
  return false;
}
