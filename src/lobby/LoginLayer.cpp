/*
 * Builds the login screen and turns its buttons, the server's notices and Java-side events into
 * requests, prompts and scene changes. The SDK settings decide between account boxes and SDK
 * buttons, and init may then start an update, a login or an account search unasked. Login and
 * quick registration share a pattern: connect, send, show the waiting box and start a one-shot
 * timeout that the answer's handler cancels. Account finding uses one button in two modes, first
 * listing accounts and then asking for the picked one's password. The account boxes are null in
 * the SDK layouts and after onExit, so handlers check for them.
 */
#include "lobby/LoginLayer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/JavaNatives.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "lobby/LoginScreenKit.h"
#include "lobby/RegistScene.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/DoLoginWaitting.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/ListViewLayer.h"
#include "zv_myclass/MyMenuItem.h"
#include "table/SceneView.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"

bool isLoginIn = false;
// This and warnKeFu are references into BridgeFlags, not copies: clearing them here clears the
// flag for its other readers too.
bool& LoginLayer::isOtherStartThis = BridgeFlags::otherStartThis;
bool& LoginLayer::warnKeFu = BridgeFlags::warnKeFu;
// A one-shot request raised while another screen is up. It is static so that it outlives that
// moment; the next init clears it and opens the account finder.
bool LoginLayer::isChangeAcount = false;
bool LoginLayer::s_isLogin = false;

namespace {
// The table and its result screen come before this library: they ask for the account finder
// through their slot.
const bool kChangeAccountSlot = [] {
  // The lambda runs during static initialisation, and the bool exists only to give it something to
  // initialise. The callback just raises a flag, because there may be no login layer to act on
  // when it is called.
  tableLayerSlots().changeAccount = [] { LoginLayer::isChangeAcount = true; };
  return true;
}();

const char* const kFindAccountFrame = "zv_bt_zhaohacount.png";
const char* const kFindPasswordFrame = "zv_bt_zhaohmm.png";
const zge::Color3B kCaption{136, 36, 4};

using loginkit::dispatcher;
using loginkit::frameNamed;
using loginkit::loginObject;
using loginkit::lowerAscii;
using loginkit::spriteNamed;
using loginkit::wireAccount;

zge::MenuItemSprite* button(const char* frame, zge::Ref* target, zge::SEL_MenuHandler selector, const char* name) {
  zge::MenuItemSprite* item = MyMenuItem::createMyMenuItem(frame, frame, target, selector);
  item->setName(name);
  return item;
}

// The constructor of this static object enters the scene factory in the registry, which is how
// LodingLayer can open this screen without including its header.
struct Registration {
  Registration() { ScreenRegistry::set(ScreenRegistry::LoginScene, [] { return LoginLayer::scene(); }); }
} g_registration;
}  // namespace

// iAccountsType comes from the packaged configuration that LodingLayer reads. A positive value
// means SDK buttons take the place of the account and password boxes.
bool LoginLayer::sdkMode() { return iAccountsType > 0; }

// The comparison is exact and case-sensitive. For a listed channel keyBackClicked passes the key
// to the Java side; for the others it leaves the application.
bool LoginLayer::backKeyGoesToSdk(const std::string& channel) {
  static const char* const kChannels[] = {"aiyouxi",   "360",      "lenovo", "sms360",   "smsoppo", "smshuawei",
                                          "gamebase",  "oppo",     "smsjinli", "smsmeizu", "baidu",   "uc"};
  for (const char* c : kChannels)
    if (channel == c) return true;
  return false;
}

zge::Scene* LoginLayer::scene() { return loginkit::sceneOf(create(), "login"); }

LoginLayer* LoginLayer::create() { return zge::createAndInit<LoginLayer>(); }

LoginLayer::LoginLayer() {
  s_isLogin = true;
  // Here rather than at start-up: the hook's own static may be built after ours.
  CGlobalUnits::s_loginScreenUp = [] { return LoginLayer::s_isLogin; };
  g_GlobalUnits.m_nReturnCode = 0;
  zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(LoginLayer::onAnsLoginFinish), "MSG_UI_ANS_LOGINFINISH");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onFindPassword), "MSG_UI_ANS_FINDPASS");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onUserList), "MSG_UI_ANS_USERLIST");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onUserInfo), "MSG_UI_ANS_USERSEND");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onVerUpdate), "MSG_UI_ANS_VERUPDATE");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onLoginFaild), "MSG_UI_ANS_LOGINFAIL");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onLoginFinish), "MSG_UI_LOGIN_LOGINFINISH");
  nc->addObserver(this, callfuncO_selector(LoginLayer::onSDKLoginFinish), "MSG_UI_LOGIN_SDKLOGINFINISH");
  // Registration results travel through GBEvent instead of the notification centre, so
  // removeAllObservers does not cover them. The destructor has to unregister each with the same
  // event, target and handler.
  GBEvent::instance()->regist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(LoginLayer::onNewUserRegisterFaild));
  GBEvent::instance()->regist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(LoginLayer::onNewUserRegisterSucc));
}

LoginLayer::~LoginLayer() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  GBEvent::instance()->unregist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(LoginLayer::onNewUserRegisterFaild));
  GBEvent::instance()->unregist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(LoginLayer::onNewUserRegisterSucc));
  unscheduleAllSelectors();
}

// The order matters: the controls must exist before the remembered account is written into them,
// and the automatic actions come last because they read those boxes.
bool LoginLayer::init() {
  if (!BaseLayer::init()) return false;
  setName("LoginLayer");
  EntityMgr::m_RommRun = 0;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  buildDecor(win);
  buildControls(win);

  // Remembered account.
  const std::string account = zge::UserDefault::getInstance()->getStringForKey(kAccountKey);
  const std::string password = zge::ProtectedStore::getInstance()->get(kPasswordKey);
  // Both texts need at least two characters, otherwise both boxes stay empty: an account of six
  // letters with no stored password is not filled in. In SDK mode m_account and m_password are
  // null, hence the last test.
  if (account.size() > 1 && password.size() > 1 && !sdkMode()) {
    m_account->setText(account);
    m_password->setText(password);
  }
  setOnline();

  char version[64];
  const std::string vision = zjava::JavaPart::get() ? zjava::JavaPart::get()->getVision() : std::string();
  std::snprintf(version, sizeof version, "V %s", vision.c_str());
  zge::LabelTTF* versionLabel = zge::LabelTTF::create(version, "HelveticaNeue-Bold", 25);
  versionLabel->setName("login-version");
  versionLabel->setColor(zge::Color3B{255, 222, 0});
  const float vw = versionLabel->getContentSize().width;
  versionLabel->setPosition(zge::Vec2(win.width - (sSDKName == "wangsu" ? vw / 2 : vw), win.height - 30));
  addChild(versionLabel, 3);

  // Update check.
  zge::log("检测更新！");
  const tagConfigObj& own = g_GlobalUnits.m_ownGameConfig;
  zjava::IJavaPart* java = zjava::JavaPart::get();
  // The analytics route hands the update to Java and carries on with the automatic actions below.
  // The other route compares versions, and a pending update ends init early.
  if (own.analyticsUpdate) {
    zge::log("友盟更新！");
    if (java) java->onUMengUpdateCreat();
  } else {
    zge::log("判断服务器更新！");
    // The record's texts are fixed-size arrays. strnlen stops at the end of the array, so a text
    // that fills it without a terminating zero is still copied within bounds; the other record
    // texts here are read the same way.
    const std::string ownVersion(own.version, strnlen(own.version, sizeof own.version));
    if (java && java->isUpdateVision(ownVersion) != 0) {
      addPrompt(21);
      // Drops the request for an automatic login while the update prompt is up. A later login by
      // hand then takes the normal route in onLoginFinish instead of the one for a start from
      // outside.
      isOtherStartThis = false;
      return true;
    }
    zge::log("无需更新！");
  }

  // Automatic actions.
  if (isOtherStartThis) {
    // Uses whatever the boxes hold, so the remembered account logs in by itself; with empty boxes
    // onLogin ends in its prompt 13.
    onLogin(nullptr);
  } else if (account.size() < 2 && password.size() < 2 && !sdkMode()) {
    // With nothing remembered, the server is asked for known accounts first. This flag tells
    // onUserList to register a new account, instead of showing a prompt, when there are none.
    m_registerWhenNone = true;
    findAcount(nullptr);
  }
  if (isChangeAcount && !sdkMode()) {
    // Cleared before the search so that the request is served once and does not reopen the finder
    // on the next visit.
    isChangeAcount = false;
    findAcount(nullptr);
  }
  return true;
}

// The panel is 739 by 317 with its lower right corner at (win.width - 12, 17). These numbers recur
// in the logo, the controls and the online label, so a change to the panel's size or place has to
// be made in all of them.
void LoginLayer::buildDecor(const zge::Size& win) {
  loginkit::addBackground(this, win);

  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrameName("zv_register_back.png");
  panel->setContentSize(zge::Size(739, 317));
  panel->setAnchorPoint(zge::Vec2(1, 0));
  panel->setPosition(zge::Vec2(win.width - 12, 17));
  panel->setName("login-panel");
  addChild(panel, 1);
  m_panel = panel;

  zge::Sprite* girl = spriteNamed("zv_girl.png");
  girl->setAnchorPoint(zge::Vec2(0, 0));
  girl->setPosition(zge::Vec2(0, 0));
  addChild(girl, 2);
  const zge::Vec2 sparkles[3] = {{196, 411}, {201, 286}, {68, 381}};
  for (int i = 0; i < 3; ++i) {
    zge::Sprite* s = spriteNamed("zv_girl_shanguang.png");
    s->setPosition(sparkles[i]);
    girl->addChild(s);
    // Each cycle lasts i + 0.5 + 1 + (2 - i) = 3.5 seconds whatever i is, so the three sparkles
    // stay one second apart for ever. The callback resets scale and opacity at the start of each
    // round, because the previous one ended at scale 2.5.
    s->runAction(zge::RepeatForever::create(zge::Sequence::create(
        zge::CallFuncN::create([](zge::Node* n) {
          n->setScale(0);
          n->setOpacity(0);
        }),
        zge::DelayTime::create(static_cast<float>(i)),
        zge::Spawn::create(zge::ScaleTo::create(0.5f, 1), zge::FadeTo::create(0.5f, 255),
                           zge::RotateTo::create(0.5f, -90)),
        zge::Spawn::create(zge::ScaleTo::create(1, 2.5f), zge::FadeTo::create(1, 0), zge::RotateTo::create(1, -180)),
        zge::DelayTime::create(static_cast<float>(2 - i)))));
  }

  zge::Sprite* logo = spriteNamed("zv_logo_title.png");
  logo->setAnchorPoint(zge::Vec2(0.5f, 0));
  logo->setPosition(zge::Vec2(win.width - 12 - 739 / 2.0f, 17 + 317 + 10));
  logo->setName("login-logo");
  addChild(logo, 2);
  loginkit::addBanner(this, win, 2);
  loginkit::addTitle(this, win, 3);

  // With the panel hidden, the logo is enlarged and its base drops from y = 344 to 224 to fill
  // part of the empty space.
  if (sdkMode()) {
    zge::log("is_SDK_Login");
    panel->setVisible(false);
    logo->setScale(1.2f);
    logo->setPosition(zge::Vec2(logo->getPosition().x, logo->getPosition().y - 120));
  }

  // Hangs from the top edge by its upper left corner. The notice label is a child of the board, so
  // its position is in the board's coordinates. It starts with the stored notice, and
  // onAnsLoginFinish replaces the text when a new configuration arrives.
  m_board = spriteNamed("zv_gongg_dit.png");
  m_board->setAnchorPoint(zge::Vec2(0, 1));
  m_board->setPosition(zge::Vec2(win.width * 0.035f, win.height));
  addChild(m_board, 3);
  const zge::Size boardSize = m_board->getContentSize();
  const tagConfigObj& own = g_GlobalUnits.m_ownGameConfig;
  m_boardLabel = zge::LabelTTF::create(std::string(own.notice, strnlen(own.notice, sizeof own.notice)),
                                       "HelveticaNeue-Bold", 20, zge::Size(boardSize.width * 0.8f, 200),
                                       zge::TextHAlignment::Left);
  m_boardLabel->setName("login-notice");
  m_boardLabel->setColor(zge::Color3B{46, 12, 0});
  m_boardLabel->setPosition(zge::Vec2(boardSize.width / 2, boardSize.height / 2));
  m_board->addChild(m_boardLabel);
}

// The msdk name is tested before sdkMode because that channel needs two buttons. Only the last
// branch creates the account and password boxes, but every branch must set m_loginMenu, which is
// used below without a null check.
void LoginLayer::buildControls(const zge::Size& win) {
  // The centre of the panel placed by buildDecor. For a screen 960 wide this is x = 960 - 12 -
  // 369.5 = 578.5 and y = 17 + 158.5 = 175.5.
  const zge::Vec2 panelCentre(win.width - 12 - 739 / 2.0f, 17 + 317 / 2.0f);
  if (sSDKName == "msdk") {
    zge::MenuItemSprite* qq = button("sdk_qq_dengl.png", this, menu_selector(LoginLayer::onSDKLogin), "login-qq");
    zge::MenuItemSprite* wx = button("sdk_wx_dengl.png", this, menu_selector(LoginLayer::onWXLogin), "login-wx");
    const float w = qq->getContentSize().width;
    // Both offsets use the width of the first button, so the two pictures should be equally wide.
    // At 200 wide the centres are 230 apart, which leaves a gap of 30.
    qq->setPosition(zge::Vec2(panelCentre.x - w / 2 - 15, panelCentre.y));
    wx->setPosition(zge::Vec2(panelCentre.x + w / 2 + 15, panelCentre.y));
    m_loginMenu = zge::Menu::create(qq, wx);
  } else if (sdkMode()) {
    zge::MenuItemSprite* sdk = button("zv_sdk_dengl.png", this, menu_selector(LoginLayer::onSDKLogin), "login-sdk");
    sdk->setScale(1.1f);
    sdk->setPosition(panelCentre);
    m_loginMenu = zge::Menu::create(sdk);
  } else {
    const zge::Vec2 accountAt(panelCentre.x - 60, panelCentre.y + 90);
    m_account = zge::EditBox::create(zge::Size(260, 48),
                                     zge::Scale9Sprite::createWithSpriteFrameName("zv_shurk_chang.png"));
    m_account->setName("login-account");
    m_account->setMaxLength(16);
    m_account->setPlaceHolder("请输入用户名");
    m_account->setPosition(accountAt);
    addChild(m_account, 4);
    m_password = zge::EditBox::create(zge::Size(260, 48),
                                      zge::Scale9Sprite::createWithSpriteFrameName("zv_shurk_chang.png"));
    m_password->setName("login-password");
    m_password->setMaxLength(12);
    m_password->setInputFlag(zge::EditBoxInputFlag::Password);
    m_password->setPlaceHolder("请输入密码");
    m_password->setPosition(zge::Vec2(accountAt.x, accountAt.y - 82));
    addChild(m_password, 4);
    const char* captions[2] = {"用户名:", "密   码:"};
    for (int i = 0; i < 2; ++i) {
      zge::LabelTTF* caption = zge::LabelTTF::create(captions[i], "HelveticaNeue-Bold", 28);
      caption->setColor(kCaption);
      caption->setAnchorPoint(zge::Vec2(1, 0.5f));
      // The box is 260 wide, so 130 reaches its left edge and 10 more is the gap. The caption is
      // anchored on its right side, so captions of different lengths end in line; the step of 82
      // is the distance between the two boxes.
      caption->setPosition(zge::Vec2(accountAt.x - 130 - 10, accountAt.y - 82 * i));
      addChild(caption, 4);
    }
    zge::MenuItemSprite* login = button("zv_bt_dengl.png", this, menu_selector(LoginLayer::onLogin), "login-button");
    // Sits 20 beyond the right edge of the boxes and 41 below the first, which is half of the 82
    // between them.
    login->setPosition(zge::Vec2(accountAt.x + 130 + login->getContentSize().width / 2 + 20, accountAt.y - 41));
    m_loginMenu = zge::Menu::create(login);
  }
  // A menu at the origin lets its items use the layer's coordinates directly; the other menus here
  // are placed the same way.
  m_loginMenu->setPosition(zge::Vec2());
  addChild(m_loginMenu, 4);

  if (sSDKName == "dangle" && g_GlobalUnits.m_nlFlagInto != 0)
    if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->switchSDKAccount();
  // These two channels get the account switch in the upper right of the panel and, by the matching
  // test further down, no feedback button.
  if (sSDKName == "360" || sSDKName == "sms360") {
    zge::MenuItemSprite* sw =
        button("zv_bt_qhzh.png", this, menu_selector(LoginLayer::onSDKSwitchAccount), "login-switch");
    sw->setPosition(zge::Vec2(win.width - 12 - sw->getContentSize().width / 2 - 10, 17 + 317 - 30));
    m_switchMenu = zge::Menu::create(sw);
    m_switchMenu->setPosition(zge::Vec2());
    addChild(m_switchMenu, 4);
  }
  isLoginIn = true;

  if (sSDKName != "360" && sSDKName != "sms360") {
    zge::MenuItemSprite* feedback = button(sdkMode() ? "sdk_feedback.png" : "zv_feedback.png", this,
                                           menu_selector(LoginLayer::onFeedBack), "login-feedback");
    const zge::Size fs = feedback->getContentSize();
    feedback->setPosition(zge::Vec2(win.width - fs.width / 2 - 5, fs.height / 2 + 5));
    if (warnKeFu) {
      zge::Sprite* badge = spriteNamed("zv_feedback_warn.png");
      badge->setName("login-feedback-warn");
      badge->setPosition(zge::Vec2(fs.width, fs.height));
      feedback->addChild(badge);
    }
    m_feedbackMenu = zge::Menu::create(feedback);
    m_feedbackMenu->setPosition(zge::Vec2());
    addChild(m_feedbackMenu, 4);
  }

  // The password box is checked as well because the msdk branch is chosen by name alone and
  // creates no boxes, whatever sdkMode says.
  if (!sdkMode() && m_password) {
    zge::MenuItemSprite* reg = button("zv_bt_kuaiszc.png", this, menu_selector(LoginLayer::onRegist), "login-register");
    m_findItem = button(kFindAccountFrame, this, menu_selector(LoginLayer::findAcount), "login-find");
    const zge::Vec2 p = m_password->getPosition();
    const float rw = reg->getContentSize().width, fw = m_findItem->getContentSize().width;
    // Each button is shifted by half the other's width, which centres the pair on p.x - 40 with a
    // gap of 10. With rw = 150 and fw = 170 the register button spans -165 to -15 around that
    // point and the find button -5 to 165.
    reg->setPosition(zge::Vec2(p.x - 40 - fw / 2 - 5, p.y - 90));
    m_findItem->setPosition(zge::Vec2(p.x - 40 + rw / 2 + 5, p.y - 90));
    m_findMenu = zge::Menu::create(reg, m_findItem);
    m_findMenu->setPosition(zge::Vec2());
    addChild(m_findMenu, 4);
  }
}

void LoginLayer::setOnline() {
  // The shown figure is the base plus a random 0 to 999, so a base of 1200 gives 1200 to 2199. It
  // is a display value and differs from call to call.
  const long count = static_cast<long>(g_GlobalUnits.m_lOnlineBase) + lrand48() % 1000;
  char text[64];
  if (sdkMode())
    std::snprintf(text, sizeof text, "在线人数 %ld 人", count);
  else
    std::snprintf(text, sizeof text, "在线 %ld 人", count);
  if (!m_online) {
    m_online = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 22);
    m_online->setName("login-online");
    const zge::Size win = zge::Director::getInstance()->getWinSize();
    m_online->setColor(sdkMode() ? zge::Color3B{82, 105, 123} : zge::Color3B{255, 254, 252});
    m_online->setPosition(zge::Vec2(win.width - 12 - 739 / 2.0f, 17 + 317 - 25));
    addChild(m_online, 4);
  } else {
    m_online->setString(text);
  }
}

void LoginLayer::onEnter() {
  BaseLayer::onEnter();
  s_isLogin = true;
  setKeypadEnabled(true);
}

// The observers stay registered until the destructor, so a notice can still arrive after the
// children are gone. Every widget pointer is therefore set to null here, and any new widget member
// that handlers use needs the same.
void LoginLayer::onExit() {
  // Whatever way the screen leaves (the sibling-app path included), the flag goes with it.
  s_isLogin = false;
  setKeypadEnabled(false);
  BaseLayer::onExit();
  removeWaiting();
  unscheduleAllSelectors();
  removeAllChildrenWithCleanup(true);
  m_account = m_password = nullptr;
  m_loginMenu = m_findMenu = m_feedbackMenu = m_switchMenu = nullptr;
  m_findItem = nullptr;
  m_board = m_listBack = nullptr;
  m_boardLabel = m_online = nullptr;
  m_listView = nullptr;
  m_panel = nullptr;
}

void LoginLayer::addPrompt(int type, const std::string& text) { loginkit::addPrompt(this, type, text, 1000); }

void LoginLayer::showWaiting() { loginkit::showWaiting(this, m_waiting); }

void LoginLayer::removeWaiting() { loginkit::removeWaiting(m_waiting); }

void LoginLayer::closeLogin() { loginkit::closeLogin(); }

// Serves both the button and the automatic start from init, which passes null. The empty account
// is caught before connecting, so that case causes no network traffic.
void LoginLayer::onLogin(zge::Ref*) {
  ZV_Music::playButtonSound();
  if (!m_account) return;  // SDK mode has no boxes
  const std::string account = m_account->getText();
  if (account.empty()) return addPrompt(13);
  MsgDispatch* d = dispatcher();
  Login* login = loginObject();
  if (!d || !login || !d->connectLoginServer()) return addPrompt(2);
  // toRegiset applies the same two conversions to account and password. The pair must stay alike
  // in both places, or an account registered there would be sent in another form here.
  login->setUserLogin(wireAccount(account), lowerAscii(m_password->getText()));
  showWaiting();
  // Cancelling first gives a repeated login the full kLoginSeconds instead of what was left of the
  // earlier timeout.
  unschedule(schedule_selector(LoginLayer::onLoginConnectFaild));
  scheduleOnce(schedule_selector(LoginLayer::onLoginConnectFaild), kLoginSeconds);
}

void LoginLayer::onRegist(zge::Ref*) {
  ZV_Music::playButtonSound();
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::RegisterScene));
}

// Only starts the SDK's login. The waiting box and its timeout begin in onSDKLoginFinish, when
// that notice comes in.
void LoginLayer::onSDKLogin(zge::Ref*) {
  ZV_Music::playButtonSound();
  if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->startSDKLogin();
}

void LoginLayer::onWXLogin(zge::Ref*) {
  ZV_Music::playButtonSound();
  if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->startWXLogin();
}

void LoginLayer::onSDKSwitchAccount(zge::Ref*) { zjava::switchSDKLogin(); }

void LoginLayer::onFeedBack(zge::Ref*) {
  // The menu rests for two seconds, so quick repeated taps open the feedback page once;
  // reenableFeedback brings it back.
  if (m_feedbackMenu) m_feedbackMenu->setEnabled(false);
  scheduleOnce(schedule_selector(LoginLayer::reenableFeedback), 2);
  warnKeFu = false;
  if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->UMFeedBack();
}

void LoginLayer::reenableFeedback(float) {
  if (m_feedbackMenu) m_feedbackMenu->setEnabled(true);
}

// Registers an account with generated name, password, gender and face, without asking the player.
// It is called when init's search finds no account and again after a refusal, and each call draws
// new values.
void LoginLayer::toRegiset(zge::Ref*) {
  unschedule(schedule_selector(LoginLayer::retryQuickRegister));
  RegistScene::seedOnce();
  const std::string account = RegistScene::createAccount();
  const std::string password = RegistScene::createPassword();
  const long r1 = lrand48(), r2 = lrand48();
  const int gender = static_cast<int>(r1 % 2 + 1);
  // Gender 1 uses faces 1 to 8 and gender 2 uses 21 to 28. For example r1 = 7 gives gender 2, and
  // r2 = 13 then gives 13 % 8 + 21 = 26.
  const int face = static_cast<int>(gender == 1 ? r2 % 8 + 1 : r2 % 8 + 21);
  MsgDispatch* d = dispatcher();
  Login* login = loginObject();
  if (!d || !login || !d->connectLoginServer()) return addPrompt(2);
  login->setUserRegister(wireAccount(account), lowerAscii(password), face, gender);
  showWaiting();
  // Each retry restarts the timeout, so kRegisterSeconds limits a single attempt and not the whole
  // series.
  unschedule(schedule_selector(LoginLayer::onNewUserLoginFaild));
  scheduleOnce(schedule_selector(LoginLayer::onNewUserLoginFaild), kRegisterSeconds);
}

void LoginLayer::retryQuickRegister(float) { toRegiset(nullptr); }

// While m_findMode is true the find button asks for the account list; when it is false it asks for
// the password of the account in the box. The mode is changed through these two setters so that
// the picture always matches it.
void LoginLayer::setFindAcound() {
  m_findMode = true;
  refreshFindImage();
}

void LoginLayer::setFindPassword() {
  m_findMode = false;
  refreshFindImage();
}

void LoginLayer::refreshFindImage() {
  if (!m_findItem) return;
  const char* frame = m_findMode ? kFindAccountFrame : kFindPasswordFrame;
  MyMenuItem::resetImage(m_findItem, spriteNamed(frame), spriteNamed(frame));
}

// Sends "0" to ask for the account list, or the typed account to ask for its password. In password
// mode with an empty box there is nothing to ask about, so the button falls back to account mode.
// The answers arrive in onUserList and onFindPassword.
void LoginLayer::findAcount(zge::Ref*) {
  ZV_Music::playButtonSound();
  if (!m_account) return;  // SDK mode: nothing to find
  MsgDispatch* d = dispatcher();
  if (!d || !d->connectLoginServer()) return addPrompt(2);
  std::string account = "0";
  if (!m_findMode) {
    account = m_account->getText();
    if (account.empty()) {
      setFindAcound();
      account = "0";
    }
  }
  d->findPassword(account.c_str());
}

// Used to block the boxes and their menus while the account list is open. The feedback and switch
// menus keep working.
void LoginLayer::setControlsEnabled(bool on) {
  if (m_account) m_account->setEnabled(on);
  if (m_password) m_password->setEnabled(on);
  if (m_loginMenu) m_loginMenu->setEnabled(on);
  if (m_findMenu) m_findMenu->setEnabled(on);
}

void LoginLayer::onUserList(zge::Ref* object) {
  // The cast gives null both for a missing object and for one of another type, so one test covers
  // the two; the other record handlers rely on this too.
  auto* list = dynamic_cast<tagUserListObj*>(object);
  if (!list) {
    zge::log("account list without its record");
    return;
  }
  if (list->result != 0) {
    if (m_registerWhenNone) {
      // Cleared on this path and after a successful answer, so a later search by hand that finds
      // nothing shows prompt 23 and does not register an account.
      m_registerWhenNone = false;
      toRegiset(nullptr);
    } else {
      addPrompt(23);
    }
    return;
  }
  m_registerWhenNone = false;
  // A second answer while a list is open is ignored; replacing m_listView would lose track of the
  // first one.
  if (m_listView || !m_account) return;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const zge::Vec2 box = m_account->getPosition();
  m_listBack = spriteNamed("list_back.png");
  m_listBack->setScaleY(1.1f);
  m_listBack->setAnchorPoint(zge::Vec2(0.5f, 1));
  const float dx = win.width == 1024 ? -10 : win.width == 960 ? -5 : 0;
  m_listBack->setPosition(zge::Vec2(box.x + dx, box.y - 24));
  m_listBack->setName("login-list-back");
  addChild(m_listBack, 10);
  m_listView = ListViewLayer::create();
  // The accounts are handed over before the explicit init call, so they are already there when
  // init runs.
  m_listView->setCeLLText(std::string(list->accounts, strnlen(list->accounts, sizeof list->accounts)));
  m_listView->init();
  m_listView->setName("login-list");
  // The content size does not include the vertical scale set above, hence the factor 1.1. A
  // picture 200 high reaches 220 down, so the list's origin is at box.y - 244, the lower left
  // corner of the backing.
  m_listView->setPosition(zge::Vec2(box.x + dx - m_listBack->getContentSize().width / 2,
                                    box.y - 24 - m_listBack->getContentSize().height * 1.1f));
  m_listView->setDismissCallback([this](ListViewLayer*) { dismissListView(); });
  addChild(m_listView, 10);
  setControlsEnabled(false);
}

// Each pointer is checked and then cleared, so a second call does no harm. This is also the place
// that switches the controls back on after onUserList disabled them.
void LoginLayer::dismissListView() {
  if (m_listView) {
    m_listView->removeFromParentAndCleanup(true);
    m_listView = nullptr;
  }
  if (m_listBack) {
    m_listBack->removeFromParentAndCleanup(true);
    m_listBack = nullptr;
  }
  setControlsEnabled(true);
}

// Takes the account picked from the list into the box. The old password is emptied because it
// belonged to another account, and the find button changes to password mode, so its next press
// asks about this account.
void LoginLayer::onUserInfo(zge::Ref* object) {
  auto* user = dynamic_cast<tagUserObj*>(object);
  if (!user || !m_account) {
    zge::log("picked account without its record");
    return;
  }
  m_account->setText(std::string(user->szAccount, strnlen(user->szAccount, sizeof user->szAccount)));
  m_password->setText("");
  MsgDispatch* d = dispatcher();
  if (!d || !d->connectLoginServer()) return addPrompt(2);
  // Through the list's own way out, so the four controls come back.
  dismissListView();
  setFindPassword();
}

void LoginLayer::onFindPassword(zge::Ref* object) {
  auto* answer = dynamic_cast<tagGetPassObj*>(object);
  if (!answer) {
    zge::log("password answer without its record");
    return;
  }
  const std::string message(answer->message, strnlen(answer->message, sizeof answer->message));
  zge::log("%s", message.c_str());
  // A non-zero result shows the server's message. Zero means a new password came back, which is
  // both shown and put into the box, ready for the login button. Either way the find button
  // returns to account mode.
  if (answer->result != 0) {
    addPrompt(1, message);
  } else {
    const std::string fresh(answer->newPassword, strnlen(answer->newPassword, sizeof answer->newPassword));
    char text[192];
    std::snprintf(text, sizeof text, "系统已成功为您重置密码至密码框。您当前密码为:%s", fresh.c_str());
    addPrompt(1, text);
    if (m_password) m_password->setText(fresh);
  }
  setFindAcound();
}

// Carries the configuration record, not the result of a login, which is handled by onLoginFinish.
// It refreshes the online figure and the notice on the screen already built.
void LoginLayer::onAnsLoginFinish(zge::Ref* object) {
  auto* config = dynamic_cast<tagConfigObj*>(object);
  if (!config) {
    zge::log("configuration without its record");
    return;
  }
  if (m_online) {
    char text[64];
    std::snprintf(text, sizeof text, "在线 %d 人", static_cast<int>(g_GlobalUnits.m_lOnlineBase + lrand48() % 1000));
    m_online->setString(text);
  }
  if (m_boardLabel) m_boardLabel->setString(std::string(config->notice, strnlen(config->notice, sizeof config->notice)));
  zge::log("检测更新！");
  if (config->analyticsUpdate) {
    zge::log("友盟更新！");
    if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->onUMengUpdateCreat();
  } else {
    zge::log("自己更新！");
    addPrompt(21);
  }
}

// A positive answer starts the download. A negative one closes the application only when
// forceUpdate is set; otherwise nothing happens and the player can go on to log in. Version and
// address are taken from the global configuration, not from the record.
void LoginLayer::onVerUpdate(zge::Ref* object) {
  auto* answer = dynamic_cast<tagUpdateObj*>(object);
  if (!answer) {
    zge::log("update answer without its record");
    return;
  }
  const tagConfigObj& own = g_GlobalUnits.m_ownGameConfig;
  if (answer->m_answer) {
    zge::log("自己更新！");
    if (zjava::IJavaPart* java = zjava::JavaPart::get())
      java->downLoadApp(std::string(own.version, strnlen(own.version, sizeof own.version)),
                        std::string(own.downloadUrl, strnlen(own.downloadUrl, sizeof own.downloadUrl)));
  } else if (own.forceUpdate) {
    exitApp();
  }
}

void LoginLayer::onLoginConnectFaild(float) {
  unschedule(schedule_selector(LoginLayer::onLoginConnectFaild));
  // Without a waiting box there is no login left to give up, so the connection is left alone and
  // no prompt appears.
  if (!m_waiting) return;
  removeWaiting();
  closeLogin();
  addPrompt(3);
}

void LoginLayer::onNewUserLoginFaild(float) {
  unschedule(schedule_selector(LoginLayer::onNewUserLoginFaild));
  removeWaiting();
  closeLogin();
  addPrompt(3);
}

// Cancels the timeout first so that one failed login does not lead to two prompts. A refusal that
// comes after the timeout has already removed the waiting box is dropped by the check below.
void LoginLayer::onLoginFaild(zge::Ref*) {
  unschedule(schedule_selector(LoginLayer::onLoginConnectFaild));
  if (!m_waiting) return;
  removeWaiting();
  closeLogin();
  // setIsfaildLogin: the server's text in a type-5 prompt.
  addPrompt(5, std::string(g_GlobalUnits.m_szLoginError,
                           strnlen(g_GlobalUnits.m_szLoginError, sizeof g_GlobalUnits.m_szLoginError)));
}

void LoginLayer::onLoginFinish(zge::Ref*) {
  unschedule(schedule_selector(LoginLayer::onLoginConnectFaild));
  removeWaiting();
  // A start from outside goes to the lobby whatever m_nlFlagInto says. The flag is used up here so
  // that the next login follows the ordinary route.
  if (isOtherStartThis) {
    isOtherStartThis = false;
    zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
    return;
  }
  s_isLogin = false;
  zjava::IJavaPart* java = zjava::JavaPart::get();
  if (sSDKName == "uc" && java) {
    if (Login* login = loginObject()) java->sendUserInfo(login->account(), login->nickname());
  }
  if (sSDKName == "baidu" && java) java->closeFuChuang();
  goOnAfterLogin();
}

// Shared by login and quick registration so that both lead to the same place: the hall when
// m_nlFlagInto is 0, the lobby for other values.
void LoginLayer::goOnAfterLogin() {
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(
      g_GlobalUnits.m_nlFlagInto == 0 ? ScreenRegistry::HallScene : ScreenRegistry::LobbyScene));
}

// The waiting box goes up at this point because the game's own login is still to be completed. It
// reuses the timeout handler of onLogin with its own limit, so onLoginFinish and onLoginFaild
// cancel it without knowing which kind of login it was.
void LoginLayer::onSDKLoginFinish(zge::Ref*) {
  showWaiting();
  unschedule(schedule_selector(LoginLayer::onLoginConnectFaild));
  scheduleOnce(schedule_selector(LoginLayer::onLoginConnectFaild), kSdkLoginSeconds);
}

void LoginLayer::onNewUserRegisterSucc() {
  closeLogin();
  unschedule(schedule_selector(LoginLayer::onNewUserLoginFaild));
  removeWaiting();
  m_quickRefusals = 0;
  // Like a login and the registration screen: the hall when the configuration asks for it.
  goOnAfterLogin();
}

void LoginLayer::onNewUserRegisterFaild(const RegisterFailedArg& arg) {
  zge::log("用户注册失败！重新注册！");
  unschedule(schedule_selector(LoginLayer::onNewUserLoginFaild));
  // The count rises before the test: with a limit of 3, the first two refusals would each try
  // again with a newly generated account and the third would stop. It returns to zero here and on
  // success, so a later series has all its rounds.
  if (++m_quickRefusals >= kQuickRegisterRounds) {
    // The server keeps refusing: stop and say why, instead of registering for ever.
    removeWaiting();
    m_quickRefusals = 0;
    addPrompt(5, std::string(arg.text, strnlen(arg.text, sizeof arg.text)));
    return;
  }
  toRegiset(nullptr);
}

void LoginLayer::keyBackClicked() {
  // While a prompt is showing, the back key does nothing on this layer.
  if (PromptBox::isShowed) return;
  if (backKeyGoesToSdk(sSDKName)) {
    if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->systemKeyBack();
    return;
  }
  // Switched off before leaving so that further presses do not call exitApp again.
  setKeypadEnabled(false);
  exitApp();
}
