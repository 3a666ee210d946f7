/*
 * Builds a message box whose type number decides its text, its buttons and the effect of each
 * answer. PromptBoxWith runs initPrompt, which lays out the panel, then the texts, then either
 * buttons or customer-service lines. The box claims each touch and passes it on to its buttons by
 * hand; their callbacks, Back and a tap beside the panel end in closeAction, okAction or noAction.
 * These share the one-time latch in begin, then post a notification, replace the scene or just
 * remove the box.
 */
#include "zv_dialog/PromptBox.h"

#include <climits>

#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Transition.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"
#include "zv_myclass/ImageButton.h"

using zge::Director;
using zge::LabelTTF;
using zge::Size;
using zge::Vec2;

const char* const kServiceQQKey = "ZV_KEFU_QQ";
const char* const kServiceEmailKey = "ZV_KEFU_EMAIL";
const char* const kDefaultServiceQQ = "4006801370";
const char* const kDefaultServiceEmail = "kf@korvelund.com";

ShownCount PromptBox::isShowed;

namespace {
const float kPanelW = 708, kPanelH = 404;
const char kFont[] = "HelveticaNeue-Bold";
const zge::Color3B kTextColor(136, 36, 4);
const zge::Color3B kServiceColor(133, 114, 78);
const char kAccountCountKey[] = "KEY_ACCOUNT_COUNT";

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}
}  // namespace

// Types without a case, such as 10 or 25, give a single blank, so their label still exists and
// setPromptText can fill it. Type 21 does not come here, as buildTexts writes its two labels
// directly.
std::string PromptBox::getTheCharWithType(int type) {
  switch (type) {
    case 0: return "用户名不存在或密码输入有误，请重新输入！";
    case 1: return "用户名只支持4-12位数字、英文或2-6个汉字！";
    case 2: return "网络连接失败！";
    case 3: return "连接服务器失败！";
    case 4: return "两次输入的密码不一致，请重新输入！";
    case 5:
    case 7: return "用户名只支持4-12位数字、英文或2-6个汉字！密码只支持4-12位数字、英文";
    case 6: return "用户名或密码含有非法字符！";
    case 8: return "密码只支持4-12位数字、英文";
    case 9: return "此用户名已存在，请换一个用户名注册！";
    case 11: return "非常简单，您只需点击【注册】按钮就能拥有自己的游戏用户名了。";
    case 13: return "需要游戏用户名，请点击【确定】并注册即可马上游戏！";
    case 14: return "您忘记输入用户名啦！";
    case 15: return "您忘记输入密码啦！";
    case 16: return "请输入正确的QQ号码！";
    case 17: return "请输入11位正确的手机号码！";
    case 18: return "两次输入号码不一致！";
    case 19: return "网络连接失败！";
    case 20: return "您所使用的网络异常，请重新登陆！";
    case 22: return "网络连接不稳定，请重新登录游戏。";
    case 23: return "抱歉，该设备没有注册过用户！";
    case 24: return "中途退出游戏将会由系统代打，不保证输赢哦。\n您还确定退出吗？";
    case 26: return "您正在其他牌桌游戏，请重新登陆。";
    default: return " ";
  }
}

bool PromptBox::hasOkButton(int type) {
  return type == 11 || type == 13 || type == 20 || type == 22 || type == 23 || type == 26;
}
bool PromptBox::hasYesNoButtons(int type) { return type == 21 || type == 24 || type == 25; }
// The three button groups do not overlap, and this one takes whatever is left. An unknown type
// such as 99 therefore gets the service lines and has the close button as its only button.
bool PromptBox::hasServiceLines(int type) { return !hasOkButton(type) && !hasYesNoButtons(type); }
// For the types listed here m_mainLabel stays null, and setPromptText then does nothing.
bool PromptBox::hasReplaceableText(int type) {
  return !(type == 0 || type == 2 || type == 3 || type == 21 || type == 23 || type == 24);
}

PromptBox* PromptBox::PromptBoxWith(const Vec2& position, int type) {
  auto* box = new PromptBox();
  if (box->initPrompt(position, type)) {
    box->autorelease();
    return box;
  }
  delete box;
  return nullptr;
}

PromptBox::~PromptBox() {
  // A box whose initPrompt failed was not counted up, so it must not count down either.
  if (m_counted) isShowed.down();
}

// Only the panel and its children, the service lines, follow position. The icon, the buttons and
// the texts are placed from the window centre.
bool PromptBox::initPrompt(const Vec2& position, int type) {
  mPromptType = type;
  Size win = Director::getInstance()->getWinSize();
  m_shade = zge::LayerColor::create(zge::Color4B(0, 0, 0, 190), win.width, win.height);
  m_panel = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  if (!m_shade || !m_panel) return false;
  addChild(m_shade);
  m_panel->setContentSize(Size(kPanelW, kPanelH));
  m_panel->setPosition(position);
  addChild(m_panel);

  zge::Sprite* icon = frameSprite("match_tipsicon.png");
  Size is = icon->getContentSize();
  // Measured from the panel's upper left corner, with 10 added to each panel dimension. In a 1136
  // by 640 window x is 568 - 359 = 209 plus 0.6 of the icon's width, and y is 320 + 207 = 527 less
  // 0.4 of its height.
  icon->setPosition(win.width / 2 - (kPanelW + 10) / 2 + 0.6f * is.width,
                    win.height / 2 + (kPanelH + 10) / 2 - 0.4f * is.height);
  addChild(icon);

  m_closeButton = ImageButton::create("ui_guanb0.png", "ui_guanb0.png", this, menu_selector(PromptBox::closeAction));
  if (!m_closeButton) return false;
  Size cs = m_closeButton->getContentSize();
  m_closeButton->setPosition(win.width / 2 + (kPanelW + 20) / 2 - cs.width,
                             win.height / 2 + (kPanelH + 20) / 2 - cs.height);
  addChild(m_closeButton);

  buildTexts(win);
  if (hasServiceLines(type))
    buildServiceLines(win);
  else
    buildButtons(win);

  // Opening.
  m_shade->setScale(1.25f);
  // The shade is a child and shrinks with the box: 0.8 times its own 1.25 is 1, so it covers the
  // window from the first frame of the opening.
  setScale(0.8f);
  runAction(zge::ScaleTo::create(0.2f, 1.0f));
  setKeypadEnabled(true);
  setTouchEnabled(true);
  // Counted only after the early failure returns; m_counted tells the destructor to undo it.
  isShowed.up();
  m_counted = true;
  return true;
}

void PromptBox::buildTexts(const Size& win) {
  const int type = mPromptType;
  if (type == 21) {
    LabelTTF* title = LabelTTF::create("霜月令推出最新版本", kFont, 22, Size(280, 200), zge::TextHAlignment::Left,
                                       zge::TextVAlignment::Center);
    title->setColor(kTextColor);
    title->setPosition(win.width / 2, 0.65f * win.height);
    addChild(title);
    LabelTTF* list = LabelTTF::create("1.解决若干重大bug。\n2.更流畅，更简单，更省流量\n3.请您务必下载。", kFont, 20,
                                      Size(200, 90), zge::TextHAlignment::Left, zge::TextVAlignment::Center);
    list->setColor(kTextColor);
    list->setPosition(win.width / 2, win.height / 2);
    addChild(list);
    return;
  }
  float size = 24;
  Size box(500, 150);
  // The narrower box makes these texts wrap at 360 instead of 500.
  if (type == 0 || type == 2 || type == 3 || type == 23 || type == 24) {
    box = Size(360, 150);
  } else if (type == 25) {
    size = 28;
  }
  LabelTTF* label = LabelTTF::create(getTheCharWithType(type), kFont, size, box, zge::TextHAlignment::Center,
                                     zge::TextVAlignment::Center);
  label->setColor(kTextColor);
  label->setPosition(win.width / 2, 0.55f * win.height);
  addChild(label);
  if (hasReplaceableText(type)) m_mainLabel = label;
}

void PromptBox::buildButtons(const Size& win) {
  // In a window 640 high this is 320 - 0.3 * 414 = 195.8, in the lower part of a centred panel.
  // The yes and no buttons sit 100 to either side of the middle.
  const float y = win.height / 2 - 0.3f * (kPanelH + 10);
  if (hasOkButton(mPromptType)) {
    m_okButton = ImageButton::create("lm_okBtn.png", "lm_okBtn.png", this, menu_selector(PromptBox::okAction));
    m_okButton->setPosition(win.width / 2, y);
    addChild(m_okButton);
    return;
  }
  m_okButton = ImageButton::create("match_yes0.png", "match_yes0.png", this, menu_selector(PromptBox::okAction));
  m_okButton->setPosition(win.width / 2 - 100, y);
  addChild(m_okButton);
  m_noButton = ImageButton::create("match_no0.png", "match_no0.png", this, menu_selector(PromptBox::noAction));
  m_noButton->setPosition(win.width / 2 + 100, y);
  addChild(m_noButton);
}

// These items are children of the panel, so x is taken from the panel's width, while y is a share
// of the window's height. With a height of 640 the line is at 76.8 and the icons and labels at 48.
void PromptBox::buildServiceLines(const Size& win) {
  zge::UserDefault* ud = zge::UserDefault::getInstance();
  const std::string qq = ud->getStringForKey(kServiceQQKey, kDefaultServiceQQ);
  const std::string mail = ud->getStringForKey(kServiceEmailKey, kDefaultServiceEmail);

  zge::Sprite* line = frameSprite("rech_line.png");
  line->setPosition((kPanelW + 10) / 2, 0.12f * win.height);
  m_panel->addChild(line);

  zge::Sprite* qqIcon = frameSprite("qq_icon.png");
  qqIcon->setPosition((kPanelW + 10) * 0.088f, 0.075f * win.height);
  m_panel->addChild(qqIcon);
  const float y = qqIcon->getPositionY();

  LabelTTF* qqLabel = LabelTTF::create("客服QQ: " + qq, kFont, 24);
  qqLabel->setColor(kServiceColor);
  qqLabel->setAnchorPoint(Vec2(0, 0.5f));
  // The row is chained from left to right, each item starting from the position and width of the
  // one before, so a longer number pushes the mail part along. The factor is 0.6 after the centred
  // icon, half its width plus a gap, and 1.1 after items anchored at their left edge.
  qqLabel->setPosition(qqIcon->getPositionX() + 0.6f * qqIcon->getContentSize().width, y);
  m_panel->addChild(qqLabel);

  zge::Sprite* mailIcon = frameSprite("mail_icon.png");
  mailIcon->setAnchorPoint(Vec2(0, 0.5f));
  mailIcon->setPosition(qqLabel->getPositionX() + 1.1f * qqLabel->getContentSize().width, y);
  m_panel->addChild(mailIcon);

  LabelTTF* mailLabel = LabelTTF::create("客服邮箱: " + mail, kFont, 24);
  mailLabel->setColor(kServiceColor);
  mailLabel->setAnchorPoint(Vec2(0, 0.5f));
  mailLabel->setPosition(mailIcon->getPositionX() + 1.1f * mailIcon->getContentSize().width, y);
  m_panel->addChild(mailLabel);
}

void PromptBox::setPromptText(const std::string& text) {
  if (m_mainLabel) m_mainLabel->setString(text);
}

void PromptBox::registerWithTouchDispatcher() {
  // INT_MIN is the lowest priority number there is, so no handler can be ahead of the box; true
  // makes it swallow the touches it claims.
  Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, INT_MIN, true);
}

bool PromptBox::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  // Each button is asked in turn, and the flags record which of them took the touch. Later events
  // go only to those, so a flag that is set also means that its button pointer is not null.
  m_closePressed = m_closeButton && m_closeButton->ccTouchBegan(touch, event);
  m_okPressed = m_okButton && m_okButton->ccTouchBegan(touch, event);
  m_noPressed = m_noButton && m_noButton->ccTouchBegan(touch, event);
  return true;
}

void PromptBox::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  if (m_closePressed) m_closeButton->ccTouchMoved(touch, event);
  if (mPromptType == 22) return;
  if (m_okPressed) m_okButton->ccTouchMoved(touch, event);
  if (m_noPressed) m_noButton->ccTouchMoved(touch, event);
}

void PromptBox::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  // A button's callback may remove the box during this call, and the members are still read
  // afterwards.
  retain();
  // The end point counts as a last move, so a finger that jumped off a button does not press it.
  ccTouchMoved(touch, event);
  if (m_closePressed) m_closeButton->ccTouchEnded(touch, event);
  if (m_okPressed) m_okButton->ccTouchEnded(touch, event);
  if (m_noPressed) m_noButton->ccTouchEnded(touch, event);
  m_closePressed = m_okPressed = m_noPressed = false;
  zge::Vec2 p = convertToNodeSpace(touch->getLocation());
  // Lifting the finger beside the panel closes the box wherever the touch began. If a button has
  // already answered during this same touch, begin turns this second close away.
  if (!m_panel->getBoundingBox().containsPoint(p)) closeAction(nullptr);
  autorelease();
}

void PromptBox::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  if (m_closePressed) m_closeButton->ccTouchCancelled(touch, event);
  if (m_okPressed) m_okButton->ccTouchCancelled(touch, event);
  if (m_noPressed) m_noButton->ccTouchCancelled(touch, event);
  // A cancelled touch only drops the presses; unlike an ended one it does not close the box, even
  // beside the panel.
  m_closePressed = m_okPressed = m_noPressed = false;
}

void PromptBox::keyBackClicked() {
  // Switched off first, so that Back is not handled again while the box is going away.
  setKeypadEnabled(false);
  closeAction(nullptr);
}

// A box that starts a scene change is not removed by its action and may still get taps. The latch
// makes those later answers return without a second effect.
bool PromptBox::begin() {
  if (m_answered) return false;
  m_answered = true;
  return true;
}

void PromptBox::removeBox() {
  // The parent may hold the last reference. This one keeps the box alive until the callers further
  // up have returned, and autorelease gives it back later.
  retain();
  removeFromParentAndCleanup(true);
  autorelease();
}

void PromptBox::postAnswer(const char* name, int answer) {
  // The object lives on the stack, so an observer must copy m_answer and not keep the pointer.
  tagUpdateObj obj(answer);
  zge::NotificationCenter::getInstance()->postNotification(name, &obj);
}

namespace {
// False when the screen could not be built: the running scene stays, and the caller closes the box
// so that the player is not left before buttons that no longer answer.
bool replaceWith(ScreenRegistry::Slot slot, bool slide = false) {
  zge::Scene* next = ScreenRegistry::create(slot);
  if (!next) return false;
  if (slide) {
    // When the transition cannot be made, next is still the plain scene, and the change goes ahead
    // without the slide.
    if (zge::Scene* t = zge::TransitionSlideInL::create(0.35f, next)) next = t;
  }
  Director::getInstance()->replaceScene(next);
  return true;
}
}  // namespace

void PromptBox::closeAction(zge::Ref* sender) {
  // Back, a tap beside the panel and okAction pass null, for which the cast gives null and no
  // button is disabled.
  if (auto* b = dynamic_cast<ImageButton*>(sender)) b->setEnable(false);
  if (!begin()) return;
  switch (mPromptType) {
    case 2:
      removeBox();
      return;
    case 20:
    case 22:
      if (!replaceWith(ScreenRegistry::LobbyScene, true)) removeBox();
      return;
    case 21:
      // Closing counts as a no for the two offers, types 21 and 25, so whoever waits for the
      // answer gets one either way.
      postAnswer("MSG_UI_ANS_VERUPDATE", 0);
      removeBox();
      return;
    case 25:
      postAnswer("MSG_UI_ANS_DOWNLOADOTHERS", 0);
      removeBox();
      return;
    case 26:
      if (!replaceWith(ScreenRegistry::LoginScene)) removeBox();
      return;
    // Type 24 lands here too: closing the leave-the-game question just removes the box and the
    // game goes on.
    default:
      ZV_Music::playCloseDialog();
      removeBox();
      return;
  }
}

void PromptBox::okAction(zge::Ref* sender) {
  if (auto* b = dynamic_cast<ImageButton*>(sender)) b->setEnable(false);
  // begin is called inside the cases and not up here, because type 11 hands over to closeAction,
  // which calls begin itself. With the latch already taken, closeAction would return and the box
  // would stay.
  switch (mPromptType) {
    case 11:
      closeAction(nullptr);
      return;
    case 13:
    case 23: {
      if (!begin()) return;
      zge::UserDefault* ud = zge::UserDefault::getInstance();
      // A missing key reads as 0, so the first run stores 1. The count is written before the scene
      // is tried and stays raised even if that scene cannot be built.
      ud->setIntegerForKey(kAccountCountKey, ud->getIntegerForKey(kAccountCountKey, 0) + 1);
      ud->flush();
      ZV_Music::playButtonSound();
      if (!replaceWith(ScreenRegistry::RegisterScene)) removeBox();
      return;
    }
    case 20:
    case 22:
      if (!begin()) return;
      if (!replaceWith(ScreenRegistry::LobbyScene)) removeBox();
      return;
    case 21:
      if (!begin()) return;
      postAnswer("MSG_UI_ANS_VERUPDATE", 1);
      removeBox();
      return;
    case 24: {
      if (!begin()) return;
      // The scene comes first: if the lobby cannot be built, the box goes and the player stays in
      // the game with the socket and room state untouched.
      if (!replaceWith(ScreenRegistry::LobbyScene)) {
        removeBox();
        return;
      }
      if (EntityMgr::exists()) {
        EntityMgr* mgr = EntityMgr::instance();
        // The socket and the actor's room frame are handled separately, so a missing dispatch does
        // not keep the room frame from being reset.
        if (mgr->dispatch) mgr->dispatch->closeCurrentSocket();
        if (mgr->getActor() && mgr->getActor()->m_roomFrame) mgr->getActor()->m_roomFrame->reset();
      }
      return;
    }
    case 25:
      if (!begin()) return;
      postAnswer("MSG_UI_ANS_DOWNLOADOTHERS", 1);
      removeBox();
      return;
    case 26:
      if (!begin()) return;
      if (!replaceWith(ScreenRegistry::LoginScene)) removeBox();
      return;
    default:
      return;
  }
}

void PromptBox::noAction(zge::Ref* sender) {
  if (auto* b = dynamic_cast<ImageButton*>(sender)) b->setEnable(false);
  if (!begin()) return;
  switch (mPromptType) {
    case 21:
      postAnswer("MSG_UI_ANS_VERUPDATE", 0);
      break;
    case 25:
      postAnswer("MSG_UI_ANS_DOWNLOADOTHERS", 0);
      break;
    // For type 24 a no needs no message; removing the box below is the whole answer.
    default:
      break;
  }
  removeBox();
}
