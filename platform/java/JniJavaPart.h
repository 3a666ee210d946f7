// The Java part over JNI: calls the static methods of com/korvelund/util/ZvJniHelper.
#pragma once
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/java/JavaPart.h"

namespace zjava {

class JniHelper {
 public:
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  // The calling thread's environment, attaching the thread when needed; null without a VM.
  static JNIEnv* getEnv();
  // Caches the helper class while a Java thread (the library's loader) is current.
  static bool cacheHelperClass(JNIEnv* env);
  static jclass helperClass();
  // A Java string as UTF-8 (up to a NUL; lone surrogates become U+FFFD); empty for null.
  static std::string toUtf8(JNIEnv* env, jstring s);
  // A new local Java string from UTF-8 (invalid bytes become U+FFFD).
  static jstring newString(JNIEnv* env, const std::string& utf8);
  static std::string utf16ToUtf8(const uint16_t* s, size_t n);
  static std::u16string utf8ToUtf16(const std::string& s);
};

class JniJavaPart : public IJavaPart {
 public:
  static constexpr const char* kClassName = "com/korvelund/util/ZvJniHelper";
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
};

}  // namespace zjava
