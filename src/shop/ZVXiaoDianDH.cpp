/*
 * Builds and runs the coupon exchange dialog. create() yields an empty layer; showLayer() must
 * follow, once, because it builds the panel, copies the coupon balance and threshold that later
 * decisions compare, and starts the pop-in. The three kind buttons go through setKind, which
 * redraws the shared hint, prize picture and pages, and m_kind together with the balance then
 * decides which controls ccTouchBegan offers a touch. An exchange runs through send, which closes
 * the dialog before handing the request to the dispatcher. Closing by button, back key, outside
 * tap, exchange or recharge meets in dismissLayer.
 */
#include "shop/ZVXiaoDianDH.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "shop/ShopDialogKit.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

// True from the start of initZVXiaoDianDH until onExit; create() alone does not set it.
bool ZVXiaoDianDH::isShowed = false;

namespace {
const char* const kBold = "HelveticaNeue-Bold";
const zge::Color3B kBrown{136, 36, 4};

// Constructed during static initialisation, so the class is tied to its name without any call from
// the dialog itself.
const shopdlg::ShowLayerRegistration<ZVXiaoDianDH> g_registration("ZVXiaoDianDH");

using shopdlg::frame;

using shopdlg::digits;

// Figures followed by a unit picture, as one node centred on its middle.
zge::Node* figureWithUnit(const std::string& text, const char* atlas, unsigned w, unsigned h, const char* unit) {
  // Both parts are anchored at their left edge and laid end to end from minus half the total
  // width. With figures 60 wide and a unit 40 wide, the figures start at -50 and the unit at 10,
  // so the pair spans -50 to 50.
  zge::Node* row = zge::Node::create();
  zge::Node* n = digits(text, atlas, w, h);
  zge::Sprite* u = frame(unit);
  const float width = n->getContentSize().width + u->getContentSize().width;
  n->setAnchorPoint({0, 0.5f});
  n->setPosition(-width / 2, 0);
  u->setAnchorPoint({0, 0.5f});
  u->setPosition(-width / 2 + n->getContentSize().width, 0);
  row->addChild(n);
  row->addChild(u);
  return row;
}

std::string comma(int64_t v) {
  // addCommaToNumber takes a long, which holds the 64-bit figure here.
  return addCommaToNumber(static_cast<long>(v));
}
}  // namespace

// Runs the base layer's init only, so the members stay null until showLayer. The result is
// autoreleased: a caller has to add it to a parent to keep it.
ZVXiaoDianDH* ZVXiaoDianDH::create() {
  auto* d = new ZVXiaoDianDH();
  if (!d->zge::Layer::init()) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

ZVXiaoDianDH::ZVXiaoDianDH() = default;
ZVXiaoDianDH::~ZVXiaoDianDH() = default;

// Tests run from the first box to the second and then to the length, so the user gets one message
// at a time, for the earliest problem. Sizes are in bytes: a phone number needs exactly 11, a QQ
// number at least 4. Any kind other than KIND_HUAFEI takes the QQ rules.
std::string ZVXiaoDianDH::checkInput(int kind, const std::string& a, const std::string& b) {
  if (kind == KIND_HUAFEI) {
    if (a.empty()) return "请输入手机号。";
    if (b.empty()) return "请再输入一次手机号。";
    if (a != b) return "两次输入的手机号不一致，请重新输入！";
    if (a.size() != 11) return "手机号码输入有误，请重新输入。";
    return {};
  }
  if (a.empty()) return "请输入QQ号。";
  if (b.empty()) return "请再输入一次QQ号。";
  if (a != b) return "两次输入的QQ号不一致，请重新输入！";
  if (a.size() <= 3) return "QQ号输入有误，请重新输入。";
  return {};
}

// Both factors are already 64 bits wide, so the product is too: 300,000 coupons at 10,000 gold
// each give 3,000,000,000, beyond the 2,147,483,647 a 32-bit int holds.
int64_t ZVXiaoDianDH::goldForCoupons(int64_t coupons, int64_t goldPerCoupon) { return coupons * goldPerCoupon; }

bool ZVXiaoDianDH::goldOnly() {
  static const char* const names[] = {"yingyongbao", "msdk", "360",   "sms360", "huawei",  "smshuawei",
                                      "gamebase",    "meizu", "smsmeizu", "oppo", "smsoppo", "mi"};
  // A zero flag switches the restriction off for every channel, before the name list is looked at.
  if (g_GlobalUnits.m_nlFlagInto == 0) return false;
  for (const char* n : names)
    if (sSDKName == n) return true;
  return false;
}

// The build comes first because popIn works on the panel, light and shade it creates.
void ZVXiaoDianDH::showLayer() {
  initZVXiaoDianDH();
  shopdlg::popIn(m_panel, m_light, m_shade);
}

void ZVXiaoDianDH::initZVXiaoDianDH() {
  isShowed = true;
  setKeypadEnabled(true);
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  // The balance is copied once here. Hints, pages and touch routing all compare this copy, so they
  // agree with each other while the dialog is open; without user data it counts as 0.
  m_coupons = u ? u->lCoupons : 0;
  m_threshold = g_GlobalUnits.m_lExchangeThreshold;
  m_amount = g_GlobalUnits.m_lExchangeAmount;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_shade = zge::LayerColor::create({0, 0, 0, 190}, win.width, win.height);
  // The shade, panel and light start hidden and are handed to popIn after the build.
  m_shade->setVisible(false);
  addChild(m_shade, -1);
  auto* panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("UIMessageBox_9_bg.png"));
  panel->setContentSize({708, 404});
  panel->setPosition(win.width / 2, win.height / 2);
  panel->setVisible(false);
  addChild(panel, 1);
  m_panel = panel;
  // The fractions below are of 718 by 414, while the panel measures 708 by 404, so W * 0.5 is 359,
  // five units right of the panel's own middle at 354.
  const float W = 718, H = 414;
  auto place = [&](zge::Node* parent, zge::Node* n, float x, float y, int z = 1) {
    n->setPosition(x, y);
    parent->addChild(n, z);
  };
  place(panel, frame("ro_xddh_titile.png"), W * 1.65f / 8, H * 7.25f / 8);
  // Wraps one picture button in a menu of its own, so the touch handlers can offer a touch to each
  // button separately. The optional out pointer gives the caller the item inside the menu.
  auto menuOf = [&](const char* pic, zge::SEL_MenuHandler sel, zge::MenuItem** item = nullptr) {
    zge::MenuItemSprite* it = MyMenuItem::createMyMenuItem(pic, pic, this, sel);
    if (item) *item = it;
    return zge::Menu::createWithItem(it);
  };
  // The slots are fixed: 0 close, 1 to 3 the kinds in enum order, 4 exchange, 5 gold. setKind and
  // the touch handlers index by these numbers.
  m_menus[0] = menuOf("ui_guanb0.png", menu_selector(ZVXiaoDianDH::onCloseOpera));
  place(panel, m_menus[0], W * 7.6f / 8, H * 7.35f / 8, 3);
  m_bar = frame("ro_tb_bg.png");
  place(panel, m_bar, W * 0.453f, H * 0.9175f);
  m_menus[1] = menuOf("ro_hhf.png", menu_selector(ZVXiaoDianDH::showGetHuaFei), &m_kindItems[0]);
  place(panel, m_menus[1], W * 0.453f, H * 0.9175f, 2);
  m_menus[2] = menuOf("ro_hqb.png", menu_selector(ZVXiaoDianDH::showGetQB), &m_kindItems[1]);
  place(panel, m_menus[2], W * 0.63f, H * 0.9175f, 2);
  m_menus[3] = menuOf("ro_hjb.png", menu_selector(ZVXiaoDianDH::showGetGold), &m_kindItems[2]);
  place(panel, m_menus[3], W * 0.8f, H * 0.9175f, 2);

  // Six copies of the ray are turned by 30, 60 and so on up to 180 degrees around one centre.
  m_light = zge::Node::create();
  for (int i = 1; i <= 6; ++i) {
    zge::Sprite* ray = frame("lm_light.png");
    ray->setRotation(30.0f * i);
    m_light->addChild(ray);
  }
  m_light->setScale(0.62f);
  m_light->setVisible(false);
  place(panel, m_light, W * 0.215f, H * 0.4f);
  m_prize = frame("ro_dhk.png");
  m_prize->setVisible(false);
  place(panel, m_prize, W * 0.215f, H * 0.4f, 2);

  {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%ld", m_amount);
    m_amountLabel = figureWithUnit(amount, "winnumber.png", 21, 34, "ro_yuan.png");
    const zge::Size ps = m_prize->getContentSize();
    m_amountLabel->setPosition(ps.width / 1.65f, ps.height * 0.6f);
    m_amountLabel->setScale(0.8f);
    m_amountLabel->setRotation(-45);
    // As a child of the prize picture, the amount is hidden and shown along with it.
    m_prize->addChild(m_amountLabel);
  }
  m_hint = zge::LabelTTF::create("", kBold, 28);
  m_hint->setColor(kBrown);
  place(panel, m_hint, W * 0.5f, H * 0.725f, 2);

  m_inputPage = zge::Node::create();
  panel->addChild(m_inputPage, 2);
  m_goldPage = zge::Node::create();
  m_goldPage->setVisible(false);
  panel->addChild(m_goldPage, 2);

  // This decides what gets built at all: below the threshold the input page stays empty, and
  // m_box1, m_box2, m_inputCaption and m_menus[4] remain null, which is why later code tests them.
  const bool shortOfCoupons = m_coupons < m_threshold;
  char buf[256];
  if (shortOfCoupons) {
    // With a threshold of 5,000 and 3,200 coupons the text names a shortage of 1,800.
    std::snprintf(buf, sizeof buf, "%s%ld%s%s%s", "兑换", m_amount, "元话费还差", comma(m_threshold - m_coupons).c_str(),
                  "礼券");
    m_hint->setString(buf);
  } else {
    std::snprintf(buf, sizeof buf, "%s%s%s%ld%s", "您现在拥有礼券", comma(m_coupons).c_str(), "点，可兑换", m_amount,
                  "元话费");
    m_hint->setString(buf);
    m_light->setVisible(true);
    m_prize->setVisible(true);
    m_inputCaption = zge::LabelTTF::create("话费充入", kBold, 28);
    m_inputCaption->setColor(kBrown);
    place(m_inputPage, m_inputCaption, W * 0.45f, H * 0.58f);
    auto box = [&](const char* placeholder, float y) {
      zge::EditBox* b =
          zge::EditBox::create({260, 48}, zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("zv_shurk_chang.png")));
      // One more than a phone number needs, so a twelfth digit can be typed and is then refused by
      // checkInput.
      b->setMaxLength(12);
      b->setInputMode(zge::EditBoxInputMode::PhoneNumber);
      b->setPlaceHolder(placeholder);
      b->setFontColor(kBrown);
      b->setDelegate(this);
      place(m_inputPage, b, W * 0.7f, y, 2);
      return b;
    };
    m_box1 = box("请输入手机号", H * 0.58f);
    auto* again = zge::LabelTTF::create("再次输入", kBold, 28);
    again->setColor(kBrown);
    place(m_inputPage, again, W * 0.45f, H * 0.44f);
    m_box2 = box("请确认手机号", H * 0.44f);
    char cost[32];
    std::snprintf(cost, sizeof cost, "%ld", static_cast<long>(m_threshold));
    zge::Node* costRow = figureWithUnit(cost, "zvwinnumber.png", 27, 35, "ro_xd.png");
    costRow->setScale(0.65f);
    place(m_inputPage, costRow, W * 0.45f, H * 0.25f);
    m_menus[4] = menuOf("ro_ljdh.png", menu_selector(ZVXiaoDianDH::getItNowOpera));
    place(m_inputPage, m_menus[4], W * 0.65f, H * 0.25f, 3);
  }
  // Also built when there are no coupons but the threshold is zero or less: the gold kind has
  // nothing to exchange then, and ccTouchBegan sends its touches to the recharge button.
  if (shortOfCoupons || m_coupons < 1) {
    zge::Sprite* block = frame("rech_btn_horizontal.png");
    const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
    // Strictly more than 300,000 gold selects the larger offer, 300 for 10; exactly 300,000 still
    // gets 150 for 5. The same flag picks text, figures, level and price, which keeps them
    // consistent.
    const bool richer = user && user->lGold > 300000;
    const char* text = richer ? (g_GlobalUnits.m_lCouponBonus >= 1 ? "推荐您购买300万金币另外还可获赠礼券哦!" : "推荐您购买300万金币")
                              : (g_GlobalUnits.m_lCouponBonus >= 1 ? "推荐您购买150万金币另外还可获赠礼券哦！" : "推荐您购买150万金币");
    auto* offer = zge::LabelTTF::create(text, kBold, 28, {W * 0.4f, 0}, zge::TextHAlignment::Left);
    offer->setColor(kBrown);
    const zge::Size bs = block->getContentSize();
    zge::Node* goldRow = figureWithUnit(richer ? "300" : "150", "winnumber.png", 21, 34, "rech_wan.png");
    goldRow->setPosition(bs.width * 0.4f, bs.height * 0.65f);
    block->addChild(goldRow);
    auto* level = zge::LabelTTF::create(richer ? "初级小资" : "直升小资", kBold, 17, {20, 0}, zge::TextHAlignment::Center);
    level->setColor({46, 12, 0});
    level->setPosition(bs.width * 0.85f, bs.height * 0.5f);
    block->addChild(level);
    zge::Node* priceRow = figureWithUnit(richer ? "10" : "5", "rech_money.png", 22, 27, "ro_yuan.png");
    priceRow->setPosition(bs.width * 0.4f, bs.height * 0.25f);
    block->addChild(priceRow);
    if (g_GlobalUnits.m_lCouponBonus > 0) {
      zge::Sprite* song = frame("ro_song.png");
      song->setPosition(bs.width, bs.height);
      // The bonus is multiplied by the price shown: at 200 per unit the larger offer displays
      // 2,000 and the smaller one 1,000.
      const long bonus = static_cast<long>(g_GlobalUnits.m_lCouponBonus) * (richer ? 10 : 5);
      zge::Node* b = digits(addCommaToNumber(bonus), "zvwinnumber.png", 27, 35);
      b->setScale(0.6f);
      b->setPosition(song->getContentSize().width / 2, song->getContentSize().height / 2);
      song->addChild(b);
      block->addChild(song);
    }
    place(panel, block, W * 0.275f, H * 0.5f);
    place(panel, offer, W * 0.664f, H * 0.5f);
    place(panel, frame("rech_line.png"), W * 0.5f, H * 0.3f);
    m_recharge = menuOf("lm_okBtn.png", menu_selector(ZVXiaoDianDH::jumpToRecharge));
    place(panel, m_recharge, W * 0.5f, H * 0.175f, 3);
  }
  // The gold page is filled whatever the balance; setKind leaves it hidden when there are no
  // coupons.
  std::snprintf(buf, sizeof buf, "%s%s%s%s%s", "您现在拥有礼券", comma(m_coupons).c_str(), "点，可兑换",
                comma(goldForCoupons(m_coupons, g_GlobalUnits.m_lGoldPerCoupon)).c_str(), "金币");
  auto* goldText = zge::LabelTTF::create(buf, kBold, 24, {W * 0.5f, 0}, zge::TextHAlignment::Center);
  goldText->setColor(kBrown);
  place(m_goldPage, goldText, W * 0.65f, H * 0.375f);
  zge::MenuItem* goldItem = nullptr;
  m_menus[5] = menuOf("ro_ljdh.png", menu_selector(ZVXiaoDianDH::receiveGoldOpera), &goldItem);
  goldItem->setName("ZVXiaoDianDH.gold");
  place(m_goldPage, m_menus[5], W * 0.65f, H * 0.25f, 3);

  // This has to stay last, because setKind touches the hint, prize and both pages. The gold button
  // is moved before that call, since setKind takes the bar's position from it.
  if (goldOnly()) {
    m_bar->setPositionX(W * 0.63f);
    m_menus[3]->setPositionX(W * 0.63f);
    m_menus[1]->setVisible(false);
    m_menus[2]->setVisible(false);
    setKind(KIND_GOLD);
  }
}

// Switches the dialog to a kind by changing nodes that already exist. The early return for the
// current kind also means the phone state, where m_kind starts, is drawn by initZVXiaoDianDH and
// not here.
void ZVXiaoDianDH::setKind(int kind) {
  if (kind == m_kind) return;
  m_kind = kind;
  // The enum values are consecutive, so KIND_GOLD gives 103 - 101 = 2 and the bar moves to
  // m_menus[3].
  const int i = kind - KIND_HUAFEI;
  if (m_menus[1 + i]) m_bar->setPositionX(m_menus[1 + i]->getPositionX());
  const bool shortOfCoupons = m_coupons < m_threshold;
  char buf[256];
  if (kind == KIND_GOLD) {
    m_amountLabel->setVisible(false);
    // With nothing to exchange the gold page is not opened, but m_kind is already KIND_GOLD, so
    // touches go to the recharge button.
    if (m_coupons < 1) {
      m_hint->setString("您现在的礼券为0，不足以兑换金币");
      return;
    }
    m_prize->setDisplayFrame(spriteFrame("ro_ljb.png"));
    m_light->setVisible(true);
    m_prize->setVisible(true);
    m_inputPage->setVisible(false);
    m_goldPage->setVisible(true);
    m_hint->setString("");
    return;
  }
  const bool qq = kind == KIND_QB;
  // Undoes the hiding done by the gold kind. The amount lies slanted and smaller on the phone
  // picture, upright and full size on the QQ one.
  m_amountLabel->setVisible(true);
  m_amountLabel->setRotation(qq ? 0 : -45);
  m_amountLabel->setScale(qq ? 1.0f : 0.8f);
  m_amountLabel->setPosition(qq ? m_prize->getContentSize().width * 0.5f : m_prize->getContentSize().width / 1.65f,
                             m_prize->getContentSize().height * (qq ? 0.3f : 0.6f));
  if (shortOfCoupons) {
    std::snprintf(buf, sizeof buf, "%s%ld%s%s%s", "兑换", m_amount, qq ? "Q币还差" : "元话费还差",
                  comma(m_threshold - m_coupons).c_str(), "礼券");
    m_light->setVisible(false);
    m_prize->setVisible(false);
  } else {
    std::snprintf(buf, sizeof buf, "%s%s%s%ld%s", "您现在拥有礼券", comma(m_coupons).c_str(), "点，可兑换", m_amount,
                  qq ? "Q币" : "元话费");
    m_prize->setDisplayFrame(spriteFrame(qq ? "ro_qb.png" : "ro_dhk.png"));
    // The two input kinds share the same boxes, so only captions and placeholders change; text
    // already typed is not cleared here.
    if (m_box1) m_box1->setPlaceHolder(qq ? "请输入QQ号" : "请输入手机号");
    if (m_box2) m_box2->setPlaceHolder(qq ? "请确认QQ号" : "请确认手机号");
    if (m_inputCaption) m_inputCaption->setString(qq ? "Q币充入" : "话费充入");
    m_light->setVisible(true);
    m_prize->setVisible(true);
  }
  m_hint->setString(buf);
  m_inputPage->setVisible(true);
  m_goldPage->setVisible(false);
}

void ZVXiaoDianDH::showGetHuaFei(zge::Ref*) { setKind(KIND_HUAFEI); }
void ZVXiaoDianDH::showGetQB(zge::Ref*) { setKind(KIND_QB); }
void ZVXiaoDianDH::showGetGold(zge::Ref*) { setKind(KIND_GOLD); }

void ZVXiaoDianDH::prompt(int type, const std::string& text) {
  if (PromptBox* box = shopdlg::centredPrompt(type, &text)) addChild(box, 100);
}

// Without a connected dispatcher nothing happens and the dialog stays open, so the user can try
// again. The text is the account for an input kind and empty for gold.
bool ZVXiaoDianDH::send(int kind, const std::string& text) {
  MsgDispatch* d = shopdlg::connectedDispatch();
  if (!d) return false;
  dismissLayer();
  d->sendChargePacket(kind, text.c_str());
  ZV_Music::playButtonSound();
  return true;
}

void ZVXiaoDianDH::getItNowOpera(zge::Ref*) {
  // The boxes exist only when the balance reached the threshold as the dialog was built.
  if (!m_box1 || !m_box2) return;
  const std::string failure = checkInput(m_kind, m_box1->getText(), m_box2->getText());
  if (!failure.empty()) {
    prompt(14, failure);
    return;
  }
  // The request numbers differ from the Kind values: 0 for phone credit, 1 for gold (see
  // receiveGoldOpera), 2 for QQ.
  send(m_kind == KIND_QB ? 2 : 0, m_box1->getText());
}

void ZVXiaoDianDH::receiveGoldOpera(zge::Ref*) { send(1, ""); }

void ZVXiaoDianDH::jumpToRecharge(zge::Ref*) {
  // The parent is read before closing, so opening the shop does not depend on the dialog still
  // being attached afterwards.
  zge::Node* parent = getParent();
  dismissLayer();
  if (!parent) return;
  if (zge::Node* shop = DialogRegistry::create("RechargeLayer")) parent->addChild(shop, 105);
}

void ZVXiaoDianDH::onCloseOpera(zge::Ref*) { dismissLayer(); }

void ZVXiaoDianDH::dismissLayer() {
  // Several paths can ask to close during one touch; the flag lets popOut start once and makes the
  // touch handlers ignore what follows.
  if (m_closing) return;
  m_closing = true;
  shopdlg::popOut(this, m_panel, m_shade, m_light);
}

void ZVXiaoDianDH::onEnter() { shopdlg::enterTakingTouches(this); }

void ZVXiaoDianDH::onExit() {
  isShowed = false;
  shopdlg::exitTakingTouches(this);
}

void ZVXiaoDianDH::keyBackClicked() { dismissLayer(); }

// Returns true on every path, so the dialog claims each touch it is offered. m_took records who
// accepted it, so later events go to the same control: 0 to 5 follow m_menus, 6 and 7 are the
// boxes, 8 is recharge.
bool ZVXiaoDianDH::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  // Cleared first because ccTouchEnded can return early while closing and leave old marks behind.
  for (bool& t : m_took) t = false;
  if (m_wait || m_closing) return true;
  for (int i = 0; i < 4; ++i)
    if (m_menus[i] && m_menus[i]->ccTouchBegan(touch, event)) {
      m_took[i] = true;
      return true;
    }
  // With a threshold of 5,000 and 3,000 coupons, the phone and QQ kinds lead to recharge while the
  // gold kind still offers its exchange button.
  const bool enough = m_coupons >= m_threshold;
  if (m_kind != KIND_GOLD && enough) {
    if (m_menus[4] && m_menus[4]->ccTouchBegan(touch, event)) m_took[4] = true;
    if (!m_took[4] && m_box1 && m_box1->ccTouchBegan(touch, event)) m_took[6] = true;
    if (!m_took[4] && !m_took[6] && m_box2 && m_box2->ccTouchBegan(touch, event)) m_took[7] = true;
  } else if (m_kind == KIND_GOLD && m_coupons >= 1) {
    if (m_menus[5] && m_menus[5]->ccTouchBegan(touch, event)) m_took[5] = true;
  } else if (m_recharge && m_recharge->ccTouchBegan(touch, event)) {
    m_took[8] = true;
  }
  return true;
}

void ZVXiaoDianDH::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  for (int i = 0; i < 6; ++i)
    if (m_took[i] && m_menus[i]) m_menus[i]->ccTouchMoved(touch, event);
  // No null test is needed: mark 8 is set only after m_recharge itself accepted the touch.
  if (m_took[8]) m_recharge->ccTouchMoved(touch, event);
}

void ZVXiaoDianDH::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  if (m_wait || m_closing) return;
  for (int i = 0; i < 6; ++i)
    if (m_took[i] && m_menus[i]) m_menus[i]->ccTouchEnded(touch, event);
  if (m_took[6]) m_box1->ccTouchEnded(touch, event);
  if (m_took[7]) m_box2->ccTouchEnded(touch, event);
  if (m_took[8] && m_recharge) m_recharge->ccTouchEnded(touch, event);
  for (bool& t : m_took) t = false;
  // A button handled above may already have closed the dialog, hence the m_closing test. Otherwise
  // the point of release decides, not where the touch began: letting go outside the panel closes.
  // The point is converted to this layer's space because the panel's bounding box is in its
  // parent's coordinates.
  if (!m_closing && m_panel && !m_panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
    dismissLayer();
}

void ZVXiaoDianDH::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  for (int i = 0; i < 6; ++i)
    if (m_took[i] && m_menus[i]) m_menus[i]->ccTouchCancelled(touch, event);
  if (m_took[8] && m_recharge) m_recharge->ccTouchCancelled(touch, event);
  // Clearing the marks keeps a cancelled touch from reaching a control later.
  for (bool& t : m_took) t = false;
}
