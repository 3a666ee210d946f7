// The in-process Java part for tests and the desktop program: answers from a configuration
// file (JSON) and records every call.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/java/JavaPart.h"

namespace zjava {

struct JavaCall {
  std::string name;
  std::vector<std::string> args;
  std::string joined() const;  // "name(a,b,...)"
};

class HostJavaPart : public IJavaPart {
 public:
  HostJavaPart();
  // The default host reads the file named by the environment variable ZV_JAVA_CONFIG.
  // Keys: "iconPath", "emei", "vision", "isIpad", "yunYingShang", "isUpdateVision", "startOtherApp",
  // "isEndUpdateIcon", "missing" (array of method names to treat as absent), "stringConfig" and
  // "intConfig" (objects by key).
  bool loadConfig(const std::string& path);
  void loadConfigText(const std::string& json);

  void setStringConfig(const std::string& key, const std::string& v) { m_strings[key] = v; }
  void setIntConfig(const std::string& key, int v) { m_ints[key] = v; }
  void setIconPath(const std::string& p) { m_iconPath = p; }
  void setEMEI(const std::string& v) { m_emei = v; }
  void setVision(const std::string& v) { m_vision = v; }
  void setIpad(bool v) { m_ipad = v; }
  void setYunYingShang(int v) { m_yys = v; }
  void setStartOtherAppResult(int v) { m_startOther = v; }
  void setMissing(const std::string& method) { m_missing.push_back(method); }
  // With the switch on, weiXinShare answers at once with weiXinShareSuccess(kind, text), as the
  // WeChat SDK does after a share went out. Config keys "shareCallsBack", "shareResultText".
  void setShareCallsBack(bool on, const std::string& text = "wx-host-share") {
    m_shareCallsBack = on;
    m_shareText = text;
  }

  // The Java part calling the system's natives back, as a real one would: by native name with
  // text arguments ("sendSDKAccount", {"acc"}), handed to the engine thread in call order.
  // False when the name is unknown or no dispatcher is installed. Callable from any thread.
  using NativeDispatcher = std::function<bool(const std::string& name, const std::vector<std::string>& args)>;
  static void setNativeDispatcher(NativeDispatcher dispatcher);
  bool callNative(const std::string& name, const std::vector<std::string>& args = {});
  // A finished SMS payment with its order code (helperCallBack).
  bool paymentResult(const std::string& orderCode) { return callNative("helperCallBack", {orderCode}); }
  // A finished SDK login (sendSDKAccount / sendMSDKAccount).
  bool sdkAccount(const std::string& account) { return callNative("sendSDKAccount", {account}); }
  bool msdkAccount(const std::string& account, const std::string& nickname, const std::string& city, int sex) {
    return callNative("sendMSDKAccount", {account, nickname, city, std::to_string(sex)});
  }
  // A finished WeChat share (weiXinShareSuccess).
  bool shareResult(int type, const std::string& text) {
    return callNative("weiXinShareSuccess", {std::to_string(type), text});
  }
  // The payment page closed (rechargeComplete).
  bool rechargeDone() { return callNative("rechargeComplete"); }

  // The payment SDK behind `recharge`, installed by the tests and the desktop program: asked for an
  // order (user id, amount in yuan, product text) it answers the order code, or an empty text when
  // no order was made. After the recorded call the host answers as a finished payment would:
  // helperCallBack with the code (only when there is one), then rechargeComplete. Both go through
  // the native dispatcher, so they run on the engine thread after the buying handler has returned.
  using PaymentHandler = std::function<std::string(int userId, float amount, const std::string& product)>;
  void setPaymentHandler(PaymentHandler handler) { m_payment = std::move(handler); }

  const std::vector<JavaCall>& calls() const { return m_calls; }
  void clearCalls() { m_calls.clear(); }
  int countCalls(const std::string& name) const;
  const JavaCall* lastCall(const std::string& name) const;

  void startSDKPay(int order, int userId, int amount, const std::string& account, int score) override;
  void startSDKLogin() override;
  void startWXLogin() override;
  std::string getStringConfig(const std::string& key) override;
  int getIntConfig(const std::string& key) override;
  void showFuChuang() override;
  void closeFuChuang() override;
  void systemKeyBack() override;
  void switchSDKAccount() override;
  void checkChengNian(int value) override;
  void sendUserInfo(const std::string& account, const std::string& nickname) override;
  int startOtherApp(const std::string& className, const std::string& account, const std::string& password) override;
  int isUpdateVision(const std::string& version) override;
  void downLoadApp(const std::string& version, const std::string& url) override;
  void updateIcon(int iconVersion, int gameId, const std::string& url) override;
  int isEndUpdateIcon() override;
  void downLoadOtherApp(const std::string& url) override;
  std::string getDownloadSize(const std::string& url) override;
  void openHttpWeb(const std::string& url) override;
  void recharge(int payKind, int gameKind, int userId, float amount, const std::string& product) override;
  void UMFeedBack() override;
  void onUMengUpdateCreat() override;
  std::string getIconPath() override;
  std::string getEMEI() override;
  std::string getVision() override;
  int getYunYingShang() override;
  int isWithType(const std::string& text, int type) override;
  void yiDongSMSResultOK(int ok) override;
  bool isIpad() override;
  void weiXinShare(int kind, const std::string& title, const std::string& text, const std::string& link,
                   const std::string& icon) override;
  bool hasMethod(const std::string& name) override;

 private:
  bool record(const std::string& name, std::vector<std::string> args);

  std::vector<JavaCall> m_calls;
  std::map<std::string, std::string> m_strings;
  std::map<std::string, int> m_ints;
  std::vector<std::string> m_missing;
  std::string m_iconPath;
  std::string m_emei = "860000000000001";
  std::string m_vision = "1.0.0";
  bool m_ipad = false;
  int m_yys = 0;
  int m_updateVision = 0;
  int m_startOther = 0;
  int m_endUpdateIcon = 1;
  bool m_shareCallsBack = false;
  std::string m_shareText = "wx-host-share";
  PaymentHandler m_payment;
};

// The text with the values of password-like keys ("pwd", "psd", "password", ...) as "***"; every
// recorded argument goes through it.
std::string maskSecrets(const std::string& text);

// The host installed by default, or null when another Java part is installed.
HostJavaPart* hostJavaPart();

}  // namespace zjava
