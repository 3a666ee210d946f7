// The system functions behind the natives the Java part calls (com/korvelund/util/ZvJniHelper).
// Each runs on the engine thread: the exported JNI functions (and the host's callNative) convert
// the strings and queue the call on the director's Java queue, in call order.
#pragma once
#include <functional>
#include <string>
#include <vector>

void returnToLoginLayer();
void setSocketPort(int port);
void setSpreaderName(const char* name);
void exitApp();
void stopAllAction();
void startAllAction();
void showZFBLiBao();
void otherStartThis(const char* account, const char* password);
void changeKeFuIcon();
void rechargeComplete();
void helperCallBack(const char* code);
void getSDKZFOrder(int money, const char* channel);
void sendSDKAccount(const char* account);
void sendMSDKAccount(const char* account, const char* nickname, const char* city, int sex);
void weiXinShareSuccess(int type, const char* text);

// Settings keys.
extern const char* const kSpreaderNameKey;    // "ZV_TUIGUANGYUAN"
extern const char* const kSdkLoginPasswordKey;  // "ZV_SDK_LOGIN_PASSWORD": 6 digits the server expects
extern const char* const kNetFailText;        // "网络连接服务器失败！"

// The login screen reads these (LoginLayer::isOtherStartThis, LoginLayer::warnKeFu).
struct BridgeFlags {
  static bool otherStartThis;  // started by a sibling app with an account
  static bool warnKeFu;        // the customer-service icon shows a notice
};


// The natives by name with text arguments, queued for the engine thread; false for an unknown
// name or a wrong count. The host Java part calls back through this.
bool postNativeCall(const std::string& name, const std::vector<std::string>& args);
