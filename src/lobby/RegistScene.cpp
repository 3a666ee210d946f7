/*
 * Runs the registration screen: it checks an account and password, sends them to the login server
 * and, on success, plays a reward animation before moving on. toRegiset() starts a request, which
 * ends in one of the two GBEvent handlers or in the scheduled time-out; all three stop the timer
 * and remove the spinner. A non-null m_waiting marks a pending request, and m_over stays true once
 * registration has succeeded; both block repeated input. After success showRegisterOver() builds
 * the reward stage, and the end of its progress bar calls progressOver(), which picks the next
 * screen or enters the game.
 */
#include "lobby/RegistScene.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "lobby/LoginLayer.h"
#include "lobby/LoginScreenKit.h"
#include "lobby/SelectButton.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/DoLoginWaitting.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/OwnUserData.h"
#include "zv_net/RoomFrame.h"

namespace {
const zge::Color3B kCaption{136, 36, 4};
const char* const kClick = "effect_kffk_gzsm.mp3";
// Marks the pulse among an icon's actions, because the fade-in runs on the same icon without this
// tag.
constexpr int kPulseTag = 777;

using loginkit::dispatcher;
using loginkit::frameNamed;
using loginkit::loginObject;
using loginkit::spriteNamed;

zge::EditBox* inputBox(int maxLength, const char* name) {
  zge::EditBox* box =
      zge::EditBox::create(zge::Size(260, 48), zge::Scale9Sprite::createWithSpriteFrameName("zv_shurk_chang.png"));
  box->setMaxLength(maxLength);
  box->setName(name);
  return box;
}

// Takes 1 s in all and expects a node that is already hidden with opacity 0; otherwise the fade
// has nothing to reveal.
zge::FiniteTimeAction* fadeInLater() {
  return zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Show::create(), zge::FadeTo::create(0.5f, 255));
}

// The constructor runs during static initialisation, so other screens can open this one through
// ScreenRegistry without knowing the class.
struct Registration {
  Registration() { ScreenRegistry::set(ScreenRegistry::RegisterScene, [] { return RegistScene::scene(); }); }
} g_registration;
}  // namespace

// Seeding a second time within the same second would restart the sequence and hand out the same
// account again, hence the static flag.
void RegistScene::seedOnce() {
  static bool seeded = false;
  if (seeded) return;
  seeded = true;
  srand48(static_cast<long>(std::time(nullptr)));
}

// The result has 10 characters: a head of n (2 to 5) and a tail that fills up the rest. With
// pattern 1 and n = 3 it may be "Kab" plus seven digits, the capital counting towards n. With
// pattern 0 and n = 3 it may be "407", a capital and six small letters.
std::string RegistScene::createAccount() {
  std::string out;
  const long pattern = lrand48() % 2;
  const int n = static_cast<int>(lrand48() % 4 + 2);
  if (pattern == 1) {
    if (lrand48() % 2 == 1) out += static_cast<char>('A' + lrand48() % 26);
    while (static_cast<int>(out.size()) < n) out += static_cast<char>('a' + lrand48() % 26);
    while (out.size() < 10) out += static_cast<char>('0' + lrand48() % 10);
  } else {
    while (static_cast<int>(out.size()) < n) out += static_cast<char>('0' + lrand48() % 10);
    if (lrand48() % 2 == 1) out += static_cast<char>('A' + lrand48() % 26);
    while (out.size() < 10) out += static_cast<char>('a' + lrand48() % 26);
  }
  return out;
}

// One small letter and five digits, 6 characters in all, which is inside the 4 to 12 that
// toRegiset() accepts.
std::string RegistScene::createPassword() {
  char first = static_cast<char>('a' + lrand48() % 26);
  if (first != 'i' && first != 'l' && first != 'o') first = 'd';
  std::string out(1, first);
  for (int i = 0; i < 5; ++i) out += static_cast<char>('0' + lrand48() % 10);
  return out;
}

// Measures UTF-8 text in display columns: an ASCII letter or digit counts 1, and three other bytes
// together count 2, the size of one common Chinese character. "ab" followed by one such character
// gives 1 + 1 + 2 = 4.
float RegistScene::checkLength(const std::string& text) {
  float length = 0;
  int others = 0;
  for (unsigned char c : text) {
    if (std::isdigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z' && c < 0x80)) {
      length += 1;
    } else if (++others == 3) {
      // The count of other bytes runs on across letters and digits, and one or two left over at
      // the end add nothing.
      others = 0;
      length += 2;
    }
  }
  return length;
}

zge::Scene* RegistScene::scene() {
  LoginLayer::s_isLogin = true;
  return loginkit::sceneOf(create(), "register");
}

RegistScene* RegistScene::create() { return zge::createAndInit<RegistScene>(); }

RegistScene::RegistScene() {
  // The events carry a raw pointer to this object, so each registration here needs its matching
  // unregist() in the destructor.
  GBEvent::instance()->regist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(RegistScene::onRegisterSucc));
  GBEvent::instance()->regist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(RegistScene::onRegisterFaild));
}

RegistScene::~RegistScene() {
  GBEvent::instance()->unregist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(RegistScene::onRegisterSucc));
  GBEvent::instance()->unregist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(RegistScene::onRegisterFaild));
  unscheduleAllSelectors();
  // Gives back the reference that loginkit::showWaiting() retained, for a screen that is destroyed
  // while a request is still pending.
  if (m_waiting) m_waiting->release();
}

bool RegistScene::init() {
  if (!BaseLayer::init()) return false;
  setName("RegistScene");
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  loginkit::addBackground(this, win);
  loginkit::addTitle(this, win, 1);
  loginkit::addBanner(this, win, 1);
  zge::Sprite* girl = spriteNamed("zv_girl.png");
  girl->setAnchorPoint(zge::Vec2(0, 0));
  addChild(girl, 1);
  // At z 2 the dark layer dims the background, title, banner and girl, while the panel at 3 and
  // the back button at 4 stay bright.
  addChild(zge::LayerColor::create(zge::Color4B{0, 0, 0, 170}), 2);

  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrameName("zv_register_back.png");
  panel->setContentSize(zge::Size(708, 404));
  panel->setAnchorPoint(zge::Vec2(1, 0));
  panel->setPosition(zge::Vec2(win.width * 0.95f, win.height * 0.07f));
  panel->setName("register-panel");
  addChild(panel, 3);
  m_panel = panel;
  const zge::Size ps(708, 404);

  const char* captions[3] = {"用  户  名:", "密      码:", "身  份  证:"};
  const float rowY[3] = {ps.height * 0.62f, ps.height * 0.45f, ps.height * 0.28f};
  m_account = inputBox(16, "register-account");
  m_password = inputBox(12, "register-password");
  m_password->setInputFlag(zge::EditBoxInputFlag::Password);
  m_card = inputBox(18, "register-card");
  m_card->setPlaceHolder("请输入身份证号");
  m_card->setInputMode(zge::EditBoxInputMode::Url);
  zge::EditBox* boxes[3] = {m_account, m_password, m_card};
  for (int i = 0; i < 3; ++i) {
    m_labels[i] = zge::LabelTTF::create(captions[i], "HelveticaNeue-Bold", 28);
    m_labels[i]->setColor(kCaption);
    m_labels[i]->setAnchorPoint(zge::Vec2(1, 0.5f));
    m_labels[i]->setPosition(zge::Vec2(ps.width * 0.32f, rowY[i]));
    panel->addChild(m_labels[i]);
    // Half of the 260-wide box is 130, so its left edge lies 20 to the right of the caption's
    // right edge.
    boxes[i]->setPosition(zge::Vec2(ps.width * 0.32f + 20 + 130, rowY[i]));
    panel->addChild(boxes[i]);
  }
  // While the stored count is below 3 the boxes come filled with a generated account and password;
  // from 3 on they only show hints.
  if (zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey, 0) < 3) {
    seedOnce();
    m_account->setText(createAccount());
    m_password->setText(createPassword());
  } else {
    m_account->setPlaceHolder("请输入用户名");
    m_password->setPlaceHolder("请输入密码");
  }

  m_agreement = MyMenuItem::createMyMenuItem("bt_chakyhxy0.png", "bt_chakyhxy0.png", this,
                                             menu_selector(RegistScene::toUserPortion));
  m_agreement->setName("register-agreement");
  m_register = MyMenuItem::createMyMenuItem("bt_tongyyhxybzc0.png", "bt_tongyyhxybzc0.png", this,
                                            menu_selector(RegistScene::toRegiset));
  m_register->setName("register-button");
  const float gap = ps.width * 0.08f;
  const float aw = m_agreement->getContentSize().width, rw = m_register->getContentSize().width;
  // Centres both buttons and the gap as one block. With widths of 200 each and a gap of about 57,
  // the block is 457 wide and starts near 354 - 228 = 126.
  const float left = ps.width / 2 - (aw + rw + gap) / 2;
  m_agreement->setPosition(zge::Vec2(left + aw / 2, ps.height * 0.11f));
  m_register->setPosition(zge::Vec2(left + aw + gap + rw / 2, ps.height * 0.11f));
  zge::Menu* menu = zge::Menu::create(m_agreement, m_register);
  menu->setPosition(zge::Vec2());
  panel->addChild(menu);

  m_select = SelectButton::SelectButtonWith(zge::Vec2(ps.width / 2, ps.height + 7), ps.width / 4);
  panel->addChild(m_select, 5);

  zge::MenuItemSprite* backItem =
      MyMenuItem::createMyMenuItem("zv_ui_back.png", "zv_ui_back.png", this, menu_selector(RegistScene::backPreScene));
  backItem->setName("register-back");
  const zge::Size bb = backItem->getContentSize();
  backItem->setPosition(zge::Vec2(bb.width / 2 + 10, win.height - bb.height / 2 - 10));
  zge::Menu* backMenu = zge::Menu::create(backItem);
  backMenu->setPosition(zge::Vec2());
  addChild(backMenu, 4);
  return true;
}

void RegistScene::onEnter() {
  BaseLayer::onEnter();
  LoginLayer::s_isLogin = true;
  setKeypadEnabled(true);
}

void RegistScene::onExit() {
  LoginLayer::s_isLogin = false;
  setKeypadEnabled(false);
  BaseLayer::onExit();
}

void RegistScene::addPrompt(int type, const std::string& text, int z) { loginkit::addPrompt(this, type, text, z); }

void RegistScene::removeWaiting() { loginkit::removeWaiting(m_waiting); }

void RegistScene::closeLogin() { loginkit::closeLogin(); }

void RegistScene::toRegiset(zge::Ref*) {
  ZV_Music::playEffect(kClick, false);
  // m_waiting is cleared by success, refusal and time-out alike, which is what makes the button
  // work again after a failure.
  if (m_over || m_waiting) return;  // one request at a time
  const std::string account = m_account->getText();
  const std::string password = m_password->getText();
  if (account.empty()) return addPrompt(14);
  if (password.empty()) return addPrompt(15);
  // The limits apply to columns, not bytes or characters: four Chinese characters measure 8 and
  // pass, seven measure 14 and are refused.
  const float al = checkLength(account), pl = checkLength(password);
  if (al < 4 || al > 12 || pl < 4 || pl > 12) return addPrompt(5);
  zjava::IJavaPart* java = zjava::JavaPart::get();
  // Without the Java part no account can be checked, so the request stops here; the password check
  // below relies on java being non-null.
  if (!java || java->isWithType(account, 14) == 0) return addPrompt(7);
  if (java->isWithType(password, 10) == 0) return addPrompt(7);
  const int gender = m_select->getSelect() == 1 ? 1 : 2;
  // The second gender's faces are numbered 20 higher, so getFace() 3 is sent as 23 with gender 2
  // and as 3 with gender 1.
  const int face = gender == 1 ? m_select->getFace() : m_select->getFace() + 20;
  MsgDispatch* d = dispatcher();
  Login* login = loginObject();
  // The connection is opened only after all local checks have passed, so a rejected entry never
  // touches the network.
  if (!d || !login || !d->connectLoginServer()) return addPrompt(2);
  // The account keeps its case and is converted to GB2312, while the password goes out in lower
  // case.
  login->setUserRegister(loginkit::wireAccount(account), loginkit::lowerAscii(password), face, gender);
  loginkit::showWaiting(this, m_waiting);
  scheduleOnce(schedule_selector(RegistScene::onLoginFaild), kRegisterSeconds);
}

// Time-out of a request: closing the connection abandons it, and removing the spinner lets the
// user try again.
void RegistScene::onLoginFaild(float) {
  unschedule(schedule_selector(RegistScene::onLoginFaild));
  closeLogin();
  removeWaiting();
  addPrompt(3);
}

void RegistScene::onRegisterFaild(const RegisterFailedArg& arg) {
  unschedule(schedule_selector(RegistScene::onLoginFaild));
  // After a time-out the spinner is gone and the connection already closed, so a refusal arriving
  // late only shows its text.
  if (m_waiting) {
    removeWaiting();
    closeLogin();
  }
  // strnlen() bounds the read to the array in case the text fills it without a terminator. An
  // empty text leaves the prompt with the wording of its type.
  addPrompt(5, std::string(arg.text, strnlen(arg.text, sizeof arg.text)));
}

void RegistScene::onRegisterSucc() {
  // A timer left running would close the connection and show the time-out prompt in the middle of
  // the reward animation.
  unschedule(schedule_selector(RegistScene::onLoginFaild));
  removeWaiting();
  if (m_over) return;
  // From here on the back button, the Back key, the register button and a repeated success event
  // are all ignored.
  m_over = true;
  m_select->doRegisterOverAnim(m_account->getText());
  zge::Node* fading[] = {m_labels[0], m_labels[1], m_labels[2], m_account, m_card, m_agreement, m_register};
  for (zge::Node* n : fading) n->runAction(zge::Sequence::create(zge::FadeOut::create(0.5f), zge::Hide::create()));
  zge::Node* shrinking[] = {m_account, m_password};
  for (zge::Node* n : shrinking)
    n->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.15f, 0),
                                       zge::Hide::create()));
  showRegisterOver();
  ZV_Music::playEffect("effect_reg_success.mp3", false);
}

// Drops one spinning coin from the top edge onto the icon. The coin is a child of the layer, not
// of the stage, so the stage's fade-in does not touch it.
void RegistScene::flyTo(zge::Node* icon, const char* frameFormat, float startX, int i) {
  zge::Animation* animation = zge::Animation::create();
  char name[40];
  for (int f = 0; f < 6; ++f) {
    std::snprintf(name, sizeof name, frameFormat, f);
    animation->addSpriteFrameWithName(name);
  }
  animation->setDelayPerUnit(0.1f);
  // Six frames of 0.1 s looped 100 times last 60 s, far longer than the 2.7 s a coin can live, so
  // it spins until it is removed.
  animation->setLoops(100);
  std::snprintf(name, sizeof name, frameFormat, 0);
  zge::Sprite* coin = spriteNamed(name);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The icon's position is relative to the stage, while the coin moves in the layer, so the target
  // is taken in world coordinates.
  const zge::Vec2 target = icon->getParent()->convertToWorldSpace(icon->getPosition());
  const zge::Vec2 start(startX + static_cast<float>(lrand48() % 31 - 15), win.height);
  coin->setPosition(start);
  coin->setVisible(false);
  // Only the first gold coin gets the name, because the coupon coins are passed i + 1 and never
  // reach 0.
  coin->setName(i == 0 ? "register-coin" : "");
  addChild(coin, 200);
  coin->runAction(zge::Animate::create(animation));
  zge::BezierConfig curve;
  curve.endPosition = target;
  // The first control point lies straight below the start and the second 40 above the icon's
  // height, so the coin falls first and then swings in from above.
  curve.controlPoint_1 = zge::Vec2(start.x, (start.y + target.y) / 2);
  curve.controlPoint_2 = zge::Vec2((start.x + target.x) / 2, target.y + 40);
  // The random delay is 0.5 to 2.0 s and the flight 0.7 s, so coins land between 1.2 and 2.7 s,
  // after the icons have faded in at 1 s. The callback may use this and icon because both outlive
  // the coin's actions as its parent layer and that layer's stage content.
  coin->runAction(zge::Sequence::create(
      zge::DelayTime::create(static_cast<float>(lrand48() % 16 + 5) / 10.0f), zge::Show::create(),
      zge::BezierTo::create(0.7f, curve), zge::CallFunc::create([this, icon] { bianDaAnimation(icon); }),
      zge::RemoveSelf::create()));
}

void RegistScene::bianDaAnimation(zge::Node* icon) {
  // Coins that land during the 0.2 s pulse add neither a second pulse nor another sound.
  if (icon->getActionByTag(kPulseTag)) return;
  ZV_Music::playEffect("yingqujinbichongfu.mp3", false);
  // Tag 7 is the gold icon, resting at scale 1.5, and the other rests at 2.0. The pulse must end
  // on the scale set in showRegisterOver(), or the icon would change size for good.
  const bool seven = icon->getTag() == 7;
  zge::Action* pulse = zge::Sequence::create(zge::ScaleTo::create(0.1f, seven ? 1.7f : 2.2f),
                                             zge::ScaleTo::create(0.1f, seven ? 1.5f : 2.0f));
  pulse->setTag(kPulseTag);
  icon->runAction(pulse);
}

void RegistScene::showRegisterOver() {
  ZV_Music::playRegisterSuccSound();
  // The order is panel 100, stage 150, coins 200: the panel rises above the dark layer but stays
  // behind the rewards.
  m_panel->getParent()->reorderChild(m_panel, 100);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Node* stage = zge::Node::create();
  stage->setName("register-over");
  addChild(stage, 150);

  m_message = zge::LabelTTF::create("拿好本钱，开始您的大杀四方，牌场大神之路吧！", "HelveticaNeue-Bold", 24);
  m_message->setColor(kCaption);
  m_message->setPosition(zge::Vec2(win.width * 0.6f, win.height * 0.62f));
  stage->addChild(m_message);

  const float iconY = win.height * 0.5f;
  const float goldX = win.width * 0.45f, couponX = win.width * 0.72f;
  zge::Node* icons[2] = {};
  const char* iconFrames[2] = {"taa_img_dh_jb0.png", "taa_img_dh_xd0.png"};
  const float iconX[2] = {goldX, couponX};
  for (int i = 0; i < 2; ++i) {
    zge::Sprite* ring = spriteNamed("regist_over_light.png");
    ring->setPosition(zge::Vec2(iconX[i], iconY));
    ring->runAction(zge::RepeatForever::create(zge::RotateBy::create(4, 360)));
    stage->addChild(ring);
    zge::Sprite* icon = spriteNamed(iconFrames[i]);
    icon->setPosition(zge::Vec2(iconX[i], iconY));
    icon->setScale(i == 0 ? 1.5f : 2.0f);
    icon->setTag(i == 0 ? 7 : 8);
    stage->addChild(icon, 1);
    icons[i] = icon;
  }
  char digits[24];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(g_GlobalUnits.m_lRegisterReward));
  zge::LabelAtlas* gold = zge::LabelAtlas::create(digits, "share_number.png", 41, 49, '0');
  gold->setName("register-gold");
  // Subtracting 25, about half of the 49-high digits, centres the number on the icon's row.
  gold->setPosition(zge::Vec2(goldX + 50, iconY - 25));
  stage->addChild(gold);
  zge::Sprite* goldCaption = spriteNamed("share_font_jb.png");
  goldCaption->setAnchorPoint(zge::Vec2(0, 0.5f));
  // The caption starts where the digits end, so it moves right as the reward gets longer.
  goldCaption->setPosition(zge::Vec2(goldX + 50 + gold->getContentSize().width, iconY));
  stage->addChild(goldCaption);
  // ':' follows '9' in ASCII, so the atlas draws it as the eleventh glyph of the strip that starts
  // at '0'.
  zge::LabelAtlas* colon = zge::LabelAtlas::create(":", "share_number.png", 41, 49, '0');
  colon->setPosition(zge::Vec2(goldCaption->getPosition().x + goldCaption->getContentSize().width + 40, iconY - 25));
  stage->addChild(colon);
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(g_GlobalUnits.m_lRegisterCoupons));
  zge::LabelAtlas* coupons = zge::LabelAtlas::create(digits, "share_number.png", 41, 49, '0');
  coupons->setName("register-coupons");
  coupons->setPosition(zge::Vec2(couponX + 50 + 40, iconY - 25));
  stage->addChild(coupons);
  zge::Sprite* couponCaption = spriteNamed("reg_font_jiangquan.png");
  couponCaption->setAnchorPoint(zge::Vec2(0, 0.5f));
  couponCaption->setPosition(zge::Vec2(couponX + 90 + coupons->getContentSize().width, iconY));
  stage->addChild(couponCaption);

  for (int i = 0; i < kCoins; ++i) {
    flyTo(icons[0], "taa_img_dh_jb%d.png", goldX + 100, i);
    flyTo(icons[1], "taa_img_dh_xd%d.png", couponX + 100, i + 1);
  }

  m_line = spriteNamed("regist_over_line.png");
  m_line->setPosition(zge::Vec2(win.width * 0.6f, win.height * 0.3f));
  stage->addChild(m_line);
  zge::LabelTTF* entering = zge::LabelTTF::create("进入游戏中......", "HelveticaNeue-Bold", 26);
  entering->setPosition(zge::Vec2(win.width * 0.6f, win.height * 0.25f));
  stage->addChild(entering);
  zge::Sprite* barBack = spriteNamed("regist_over_jinduback.png");
  barBack->setPosition(zge::Vec2(win.width * 0.6f, win.height * 0.18f));
  stage->addChild(barBack);
  m_progress = zge::ProgressTimer::create(spriteNamed("regist_over_jindutiao.png"));
  m_progress->setName("register-progress");
  m_progress->setType(zge::ProgressTimerType::Bar);
  m_progress->setMidpoint(zge::Vec2(0, 0.5f));
  m_progress->setBarChangeRate(zge::Vec2(1, 0));
  m_progress->setPercentage(0);
  m_progress->setPosition(barBack->getPosition());
  m_progress->setVisible(false);
  stage->addChild(m_progress, 1);

  // This has to run after everything has been added to the stage, since it hides and fades in just
  // the children present now. The progress bar is left out because its own sequence shows it.
  for (zge::Node* n : stage->getChildren()) {
    if (n == m_progress) continue;
    n->setOpacity(0);
    n->setVisible(false);
    n->runAction(fadeInLater());
  }
  // The bar fills from 0.75 to 3.25 s, so the last coin has landed by 2.7 s before progressOver()
  // leaves the screen.
  m_progress->runAction(zge::Sequence::create(zge::DelayTime::create(0.75f), zge::Show::create(),
                                              zge::ProgressTo::create(2.5f, 100),
                                              zge::CallFunc::create([this] { progressOver(); })));
}

void RegistScene::progressOver() {
  const int count = zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey, 0);
  // Going straight into the game needs both a stored count of exactly 1 and a non-zero
  // m_nNewPlayerToTable. In other cases m_nlFlagInto chooses the lobby when non-zero and the hall
  // when 0.
  if (count != 1 || g_GlobalUnits.m_nNewPlayerToTable == 0) {
    zge::Director::getInstance()->replaceScene(ScreenRegistry::create(
        g_GlobalUnits.m_nlFlagInto != 0 ? ScreenRegistry::LobbyScene : ScreenRegistry::HallScene));
    return;
  }
  MsgDispatch* d = dispatcher();
  if (!d || !d->connectGameServer()) {
    // The z of 10000 puts the prompt above the stage and the coins.
    addPrompt(19, std::string(), 10000);
    return;
  }
  tagUserData me;
  buildOwnUserData(me, OwnLocation::AfterRegister);
  // A non-null dispatcher above already proves that the entity manager exists, so only the actor
  // needs a check. The user's own data is set before GOTO_GAME is posted.
  if (Actor* actor = EntityMgr::instance()->getActor()) actor->getRoomFrame()->setMeUserItem(&me);
  ZV_Music::stopBGM();
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
}

void RegistScene::toUserPortion(zge::Ref*) {
  ZV_Music::playEffect(kClick, false);
  if (zjava::IJavaPart* java = zjava::JavaPart::get())
    java->openHttpWeb(CGlobalUnits::serviceUrl(kWebHostKey, "/doc/agreement.html"));
}

void RegistScene::backPreScene(zge::Ref*) {
  if (m_over) return;
  ZV_Music::playEffect(kClick, false);
  // Leaving drops a request that is still pending; its timer and spinner reference are cleaned up
  // by the destructor.
  closeLogin();
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LoginScene));
}

void RegistScene::keyBackClicked() {
  // While a prompt is showing, the Back key must not also leave the screen behind it.
  if (PromptBox::isShowed || m_over) return;
  backPreScene(nullptr);
}
