// The login screen: own accounts (account and password boxes, login, quick registration, find
// account or password) or the channel SDK's login, the announcement, the online count and the
// version; on a login it goes on to the lobby or the multi-game hall.
#pragma once
#include <string>

#include "core/GBEvent.h"
#include "zv_myclass/BaseLayer.h"

namespace zge {
class EditBox;
class LabelTTF;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace zge
class DoLoginWaitting;
class ListViewLayer;

// Set whenever the login screen is built; the lobby consumes it.
extern bool isLoginIn;

class LoginLayer : public BaseLayer {
 public:
  static constexpr float kLoginSeconds = 30;
  static constexpr float kSdkLoginSeconds = 15;
  static constexpr float kRegisterSeconds = 15;
  // Quick registrations refused in a row before the screen stops and shows the refusal.
  static constexpr int kQuickRegisterRounds = 3;

  static bool& isOtherStartThis;  // the bridge's flag: started by a sibling app with an account
  static bool& warnKeFu;          // the bridge's flag: the customer-service badge
  static bool isChangeAcount;     // open the account finder on the next login screen
  static bool s_isLogin;          // the login or registration screen is up

  static zge::Scene* scene();
  static LoginLayer* create();
  LoginLayer();
  ~LoginLayer() override;
  bool init() override;
  const char* kind() const override { return "LoginLayer"; }
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // Buttons.
  void onLogin(zge::Ref* sender);
  void onRegist(zge::Ref* sender);
  void findAcount(zge::Ref* sender);
  void onSDKLogin(zge::Ref* sender);
  void onWXLogin(zge::Ref* sender);
  void onSDKSwitchAccount(zge::Ref* sender);
  void onFeedBack(zge::Ref* sender);
  void toRegiset(zge::Ref* sender);
  void setFindAcound();
  void setFindPassword();
  void dismissListView();

  // Notifications and events.
  void onAnsLoginFinish(zge::Ref* object);
  void onFindPassword(zge::Ref* object);
  void onUserList(zge::Ref* object);
  void onUserInfo(zge::Ref* object);
  void onVerUpdate(zge::Ref* object);
  void onLoginFaild(zge::Ref* object);
  void onLoginFinish(zge::Ref* object);
  void onSDKLoginFinish(zge::Ref* object);
  void onNewUserRegisterFaild(const RegisterFailedArg& arg);
  void onNewUserRegisterSucc();

  // Time-outs.
  void onLoginConnectFaild(float dt);
  void onNewUserLoginFaild(float dt);
  void reenableFeedback(float dt);
  void retryQuickRegister(float dt);

  static bool sdkMode();
  // Channels whose SDK handles the Back key.
  static bool backKeyGoesToSdk(const std::string& channel);

  zge::EditBox* accountBox() const { return m_account; }
  zge::EditBox* passwordBox() const { return m_password; }
  bool findMode() const { return m_findMode; }
  bool registerWhenNone() const { return m_registerWhenNone; }
  DoLoginWaitting* waiting() const { return m_waiting; }
  ListViewLayer* listView() const { return m_listView; }
  int quickRefusals() const { return m_quickRefusals; }

 private:
  void buildDecor(const zge::Size& win);
  void buildControls(const zge::Size& win);
  void addPrompt(int type, const std::string& text = std::string());
  void showWaiting();
  void removeWaiting();
  void closeLogin();
  void setControlsEnabled(bool on);
  void goOnAfterLogin();
  void setOnline();
  void refreshFindImage();

  zge::EditBox* m_account = nullptr;
  zge::EditBox* m_password = nullptr;
  zge::Menu* m_loginMenu = nullptr;
  zge::Menu* m_findMenu = nullptr;
  zge::Menu* m_feedbackMenu = nullptr;
  zge::Menu* m_switchMenu = nullptr;
  zge::MenuItemSprite* m_findItem = nullptr;
  zge::Sprite* m_board = nullptr;
  zge::LabelTTF* m_boardLabel = nullptr;
  zge::LabelTTF* m_online = nullptr;
  zge::Sprite* m_listBack = nullptr;
  ListViewLayer* m_listView = nullptr;
  DoLoginWaitting* m_waiting = nullptr;
  zge::Node* m_panel = nullptr;
  bool m_findMode = true;
  bool m_registerWhenNone = false;
  int m_quickRefusals = 0;
};
