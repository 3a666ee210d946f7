// The app's Java part: one call per static method of com/korvelund/util/ZvJniHelper.
// Texts are UTF-8; a method the Java class lacks does nothing and returns 0 or an empty text.
#pragma once
#include <memory>
#include <string>

namespace zjava {

class IJavaPart {
 public:
  virtual ~IJavaPart() = default;
  virtual void startSDKPay(int order, int userId, int amount, const std::string& account, int score) = 0;
  virtual void startSDKLogin() = 0;
  virtual void startWXLogin() = 0;
  virtual std::string getStringConfig(const std::string& key) = 0;
  virtual int getIntConfig(const std::string& key) = 0;
  virtual void showFuChuang() = 0;
  virtual void closeFuChuang() = 0;
  virtual void systemKeyBack() = 0;
  virtual void switchSDKAccount() = 0;
  virtual void checkChengNian(int value) = 0;
  virtual void sendUserInfo(const std::string& account, const std::string& nickname) = 0;
  virtual int startOtherApp(const std::string& className, const std::string& account, const std::string& password) = 0;
  virtual int isUpdateVision(const std::string& version) = 0;
  virtual void downLoadApp(const std::string& version, const std::string& url) = 0;
  virtual void updateIcon(int iconVersion, int gameId, const std::string& url) = 0;
  virtual int isEndUpdateIcon() = 0;
  virtual void downLoadOtherApp(const std::string& url) = 0;
  virtual std::string getDownloadSize(const std::string& url) = 0;
  virtual void openHttpWeb(const std::string& url) = 0;
  virtual void recharge(int payKind, int gameKind, int userId, float amount, const std::string& product) = 0;
  virtual void UMFeedBack() = 0;
  virtual void onUMengUpdateCreat() = 0;
  virtual std::string getIconPath() = 0;
  virtual std::string getEMEI() = 0;
  virtual std::string getVision() = 0;
  virtual int getYunYingShang() = 0;
  virtual int isWithType(const std::string& text, int type) = 0;
  virtual void yiDongSMSResultOK(int ok) = 0;
  virtual bool isIpad() = 0;
  virtual void weiXinShare(int kind, const std::string& title, const std::string& text, const std::string& link,
                           const std::string& icon) = 0;
  // False when the Java class has no such method (the wrapper then did nothing).
  virtual bool hasMethod(const std::string& name) = 0;
};

// The Java part in use. Installing one also makes its getIconPath() the storage folder.
class JavaPart {
 public:
  static IJavaPart* get();
  static void install(std::unique_ptr<IJavaPart> part);
};

// Wrappers under the names the system's code uses, with the behaviour the system relies on.
// The packaged configuration text for a key; the text stays valid for the rest of the run.
const char* getConstCharConfig(const char* key);
void switchSDKLogin();
// Starts a payment; the amount is raised to at least 1 yuan.
void recharge(int payKind, int gameKind, int userId, float amount, const char* product);

}  // namespace zjava
