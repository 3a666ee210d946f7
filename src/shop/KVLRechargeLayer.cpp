/*
 * Runs a recharge window of three pages: pages 0 and 2 list the options with a buy button each,
 * page 1 takes a card number and a password. buildPanel makes the whole window anew for m_page and
 * refills m_menus. The layer receives the touches itself and passes each one on to the menu or
 * edit box that claimed it in ccTouchBegan. A purchase goes to JavaPart, a card to MsgDispatch,
 * and both close the window through dismissLayer, whose animation ends with the layer's removal.
 */
#include "shop/KVLRechargeLayer.h"

#include <cstdio>
#include <cstring>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/java/JavaPart.h"
#include "shop/ShopDialogKit.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

bool KVLRechargeLayer::isShowed = false;

namespace {
const char* const kBold = "HelveticaNeue-Bold";
const zge::Color3B kBrown{136, 36, 4};

const shopdlg::ShowLayerRegistration<KVLRechargeLayer> g_registration("KVLRechargeLayer");

zge::Sprite* frame(const std::string& name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name.c_str())); }

// The length is bounded by the array, since a code that fills it may have no closing zero.
std::string codeOf(const tagRechargeConfigObj& o) { return std::string(o.rechargeCode, strnlen(o.rechargeCode, sizeof o.rechargeCode)); }
}  // namespace

// Gives an empty layer. The panel comes with showLayer, which must run before touches or
// dismissLayer, as these use m_panel unchecked.
KVLRechargeLayer* KVLRechargeLayer::create() {
  auto* d = new KVLRechargeLayer();
  if (!d->zge::Layer::init()) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

// The first option with this sort number, or null. The pointer leads into the given vector and is
// good only while that stays unchanged.
const tagRechargeConfigObj* KVLRechargeLayer::findOption(const std::vector<tagRechargeConfigObj>& options, int sort) {
  for (const tagRechargeConfigObj& o : options)
    if (o.sortNumber == sort) return &o;
  return nullptr;
}

// The picture for the level a purchase would lead to: from 3 to 6 with gender 1 gives
// "rech_sd6_n.png". An unchanged level has its own picture; a new level outside 1 to 7 gives an
// empty name, and the row goes without one.
std::string KVLRechargeLayer::getUserLevelLabel(int now, int after, int gender) {
  char buf[32];
  if (now == after) return "rech_sd_ss.png";
  if (after >= 1 && after <= 5) {
    std::snprintf(buf, sizeof buf, "rech_sd%d.png", after);
    return buf;
  }
  if (after == 6 || after == 7) {
    std::snprintf(buf, sizeof buf, "rech_sd%d%s.png", after, gender == 1 ? "_n" : "_v");
    return buf;
  }
  return "";
}

void KVLRechargeLayer::showLayer() {
  isShowed = true;
  m_page = 0;
  // Has to come before the animations, as it creates both m_panel and m_shade.
  buildPanel();
  setKeypadEnabled(true);
  m_panel->setScale(0.5f);
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.1f), zge::ScaleTo::create(0.2f, 1.0f)));
  m_shade->setOpacity(0);
  m_shade->runAction(zge::FadeTo::create(0.8f, 155));
}

void KVLRechargeLayer::buildPanel() {
  // This drops the old panel with all it holds, so the pointers into it are reset before anything
  // new is built.
  removeAllChildren();
  m_menus.clear();
  m_card = m_password = nullptr;
  m_list = nullptr;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_shade = zge::LayerColor::create({0, 0, 0, 190}, win.width, win.height);
  addChild(m_shade, -1);
  m_panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("box_red_back.png"));
  m_panel->setContentSize({812, 438});
  m_panel->setPosition(win.width / 2, win.height / 2);
  addChild(m_panel, 1);
  zge::Sprite* title = frame("rech_title.png");
  title->setPosition(406, 410);
  m_panel->addChild(title);
  // Each button gets a menu of its own, entered in m_menus; a menu left out of that list would get
  // no touches from this layer.
  auto addMenu = [&](zge::MenuItem* item, float x, float y) {
    zge::Menu* m = zge::Menu::createWithItem(item);
    m->setPosition(x, y);
    m_panel->addChild(m, 3);
    m_menus.push_back(m);
    return m;
  };
  addMenu(MyMenuItem::createMyMenuItem("ui_guanb0.png", "ui_guanb0.png", this, menu_selector(KVLRechargeLayer::dismissLayer)),
          790, 420);
  const char* pages[3][2] = {{"rech_duanxin1.png", "rech_duanxin2.png"}, {"rech_zvk1.png", "rech_zvk2.png"},
                             {"rech_zfb1.png", "rech_zfb2.png"}};
  zge::SEL_MenuHandler handlers[3] = {menu_selector(KVLRechargeLayer::showDuanXin),
                                      menu_selector(KVLRechargeLayer::showZeVanKa),
                                      menu_selector(KVLRechargeLayer::showZhifubao)};
  for (int i = 0; i < 3; ++i) {
    // The current page's button wears the second picture of its pair.
    const char* pic = pages[i][m_page == i ? 1 : 0];
    addMenu(MyMenuItem::createMyMenuItem(pic, pic, this, handlers[i]), 120 + 150.0f * i, 360);
  }
  if (m_page == 1) {
    auto* note = zge::LabelTTF::create("本页面充值泽万金币卡（10元、30元、50元、100元），网吧有售", kBold, 20,
                                       {700, 0}, zge::TextHAlignment::Left);
    note->setColor(kBrown);
    note->setPosition(406, 300);
    m_panel->addChild(note);
    auto bar = [&](const char* caption, const char* placeholder, float y) {
      auto* l = zge::LabelTTF::create(caption, kBold, 24);
      l->setColor(kBrown);
      l->setPosition(220, y);
      m_panel->addChild(l);
      zge::EditBox* b =
          zge::EditBox::create({260, 48}, zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("zv_shurk_chang.png")));
      b->setMaxLength(12);
      b->setPlaceHolder(placeholder);
      b->setDelegate(this);
      b->setPosition(420, y);
      m_panel->addChild(b, 2);
      return b;
    };
    m_card = bar("卡号", "请输入您的卡号", 230);
    m_password = bar("密码", "请确认用户名", 160);
    addMenu(MyMenuItem::createMyMenuItem("rech_qdcz.png", "rech_qdcz.png", this,
                                         menu_selector(KVLRechargeLayer::zvkConfirmOpera)),
            406, 80);
  } else {
    // The rows share one node, so that a drag moves them by shifting this node alone.
    m_list = zge::Node::create();
    m_panel->addChild(m_list, 2);
    const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
    MsgDispatch* d = EntityMgr::instance()->getDispatch();
    const int gold = u ? u->lGold : 0;
    float y = 290;
    int rows = 0;
    for (const tagRechargeConfigObj& o : g_GlobalUnits.m_rechargeConfigs) {
      // At most six options are listed, the rows running from y = 290 down to -80 in steps of 74.
      if (rows++ >= 6) break;
      char buf[96];
      std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(o.rechargeMoney));
      auto* money = zge::LabelTTF::create(buf, kBold, 26);
      money->setColor(kBrown);
      money->setPosition(80, y);
      m_list->addChild(money);
      zge::Sprite* yuan = frame("rech_yuan_fuhao.png");
      yuan->setPosition(115, y);
      m_list->addChild(yuan);
      std::snprintf(buf, sizeof buf, "%ld万", static_cast<long>(o.rechargeGold / 10000));
      auto* g = zge::LabelTTF::create(buf, kBold, 26);
      g->setColor(kBrown);
      g->setPosition(230, y);
      m_list->addChild(g);
      // One positive extra is enough for the line; the other then appears as 0.
      if (o.extraGold > 0 || o.extraCoupons > 0) {
        std::snprintf(buf, sizeof buf, "加送%ld万 %ld礼券", static_cast<long>(o.extraGold / 10000),
                      static_cast<long>(o.extraCoupons));
        auto* extra = zge::LabelTTF::create(buf, kBold, 20);
        extra->setColor(kBrown);
        extra->setPosition(400, y);
        m_list->addChild(extra);
      }
      // Compares the level at the present gold with that after adding the option's gold and extra
      // gold. Without a dispatcher both are 0, which picks the picture for an unchanged level.
      const int now = d ? d->getLevelbyScore(gold) : 0;
      const int after = d ? d->getLevelbyScore(gold + o.rechargeGold + o.extraGold) : 0;
      const std::string level = getUserLevelLabel(now, after, u ? u->cbGender : 1);
      if (!level.empty()) {
        zge::Sprite* l = frame(level);
        l->setPosition(560, y);
        m_list->addChild(l);
      }
      zge::MenuItemSprite* buy = MyMenuItem::createMyMenuItem("rec_btn_buy.png", "rec_btn_buy.png", this,
                                                              menu_selector(KVLRechargeLayer::onBtnOpera));
      buy->setTag(o.sortNumber);
      zge::Menu* m = zge::Menu::createWithItem(buy);
      m->setPosition(700, y);
      m_list->addChild(m, 3);
      m_menus.push_back(m);
      y -= 74;
    }
  }
  // m_took runs parallel to m_menus, index by index, so it is resized with every rebuild. Claims
  // on the old menus end here.
  m_took.assign(m_menus.size(), false);
}

void KVLRechargeLayer::showDuanXin(zge::Ref*) {
  m_page = 0;
  rebuildSoon();
}
void KVLRechargeLayer::showZeVanKa(zge::Ref*) {
  m_page = 1;
  rebuildSoon();
}
void KVLRechargeLayer::showZhifubao(zge::Ref*) {
  m_page = 2;
  rebuildSoon();
}

// The page buttons live in the panel being rebuilt: the rebuild waits until their touch is over.
void KVLRechargeLayer::rebuildSoon() {
  // buildPanel reads m_page only when it runs, so the page chosen last is the one built.
  scheduleOnce([this](float) { buildPanel(); }, 0, "kvl-rebuild");
}

void KVLRechargeLayer::prompt(int type, const std::string& text) {
  if (PromptBox* box = shopdlg::centredPrompt(type, &text)) addChild(box, 100);
}

// Card number, password and connection are tested in this order. A failed test leaves the window
// open with the entries kept; it closes only once the packet has been handed over.
void KVLRechargeLayer::zvkConfirmOpera(zge::Ref*) {
  ZV_Music::playButtonSound();
  if (!m_card || m_card->getText().empty()) return prompt(14, "请输入卡号。");
  if (!m_password || m_password->getText().empty()) return prompt(14, "请输入密码。");
  MsgDispatch* d = shopdlg::connectedDispatch();
  if (!d) return;
  d->sendZeVanKaPacket(m_card->getText().c_str(), m_password->getText().c_str());
  dismissLayer();
}

void KVLRechargeLayer::onBtnOpera(zge::Ref* sender) {
  auto* item = dynamic_cast<zge::Node*>(sender);
  // A sender that is no node gets -1 and goes through the same lookup.
  const int tag = item ? item->getTag() : -1;
  zge::log("点击充值：第%d个按钮被按下！", tag);
  // The button carries the sort number, not a position: the option is looked up by it.
  const tagRechargeConfigObj* o = findOption(g_GlobalUnits.m_rechargeConfigs, tag);
  if (!o) {
    zge::log("recharge option %d not in the options; nothing bought", tag);
    return;
  }
  zge::log("排序序号 = %ld", static_cast<long>(o->sortNumber));
  zge::log("充值钱数 = %ld", static_cast<long>(o->rechargeMoney));
  zge::log("充值金币 = %ld", static_cast<long>(o->rechargeGold));
  zge::log("附加金币 = %ld", static_cast<long>(o->extraGold));
  zge::log("附加礼券 = %ld", static_cast<long>(o->extraCoupons));
  zge::log("充值说明 = %s", matchText(o->description).c_str());
  const std::string code = codeOf(*o);
  zge::log("充值字段 = %s", code.c_str());
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  // Buy buttons exist on pages 0 and 2 only: page 0 pays with kind 1, page 2 with kind 0.
  const int payKind = m_page == 0 ? 1 : 0;
  const float money = static_cast<float>(o->rechargeMoney);
  // This only starts the closing animation, so the layer still exists during the call below.
  // Without user data the user id is passed as 0.
  dismissLayer();
  zjava::JavaPart::get()->recharge(payKind, 370, u ? static_cast<int>(u->dwUserID) : 0, money, code);
}

void KVLRechargeLayer::dismissLayer(zge::Ref*) {
  // A second call during the animation would queue a second removal.
  if (m_closing) return;
  m_closing = true;
  setKeypadEnabled(false);
  // Keys and touches are cut off at once, not after the 0.45 s the animation takes.
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.1f), zge::ScaleTo::create(0.2f, 1.0f),
                                           zge::Hide::create(), zge::CallFunc::create([this] { dissmiss(); })));
}

void KVLRechargeLayer::dissmiss() { removeFromParentAndCleanup(true); }

void KVLRechargeLayer::onEnter() { shopdlg::enterTakingTouches(this); }

void KVLRechargeLayer::onExit() {
  // Cleared on leaving the scene, so the flag falls whichever way the layer is removed.
  isShowed = false;
  shopdlg::exitTakingTouches(this);
}

// At most one control claims a touch: the menus are asked in order, then the card box, then the
// password box. The result is true even when none claims it or the window is closing, so the layer
// keeps the touch.
bool KVLRechargeLayer::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  m_took.assign(m_menus.size(), false);
  m_tookCard = m_tookPassword = false;
  if (m_closing) return true;
  bool any = false;
  for (size_t i = 0; i < m_menus.size() && !any; ++i) any = m_took[i] = m_menus[i]->ccTouchBegan(touch, event);
  if (!any && m_card) any = m_tookCard = m_card->ccTouchBegan(touch, event);
  if (!any && m_password) any = m_tookPassword = m_password->ccTouchBegan(touch, event);
  const zge::Vec2 p = m_panel->getParent()->convertToNodeSpace(touch->getLocation());
  // Remembered for ccTouchEnded: only a touch that no control took and that began off the panel
  // can close the window.
  m_beganOutside = !any && !m_panel->getBoundingBox().containsPoint(p);
  m_lastY = touch->getLocation().y;
  return true;
}

void KVLRechargeLayer::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  for (size_t i = 0; i < m_menus.size(); ++i)
    if (m_took[i]) m_menus[i]->ccTouchMoved(touch, event);
  if (m_list) {
    // The list follows the finger by the change since the last event: from 300 to 320 it rises by
    // 20. This happens even when a button holds the touch.
    m_list->setPositionY(m_list->getPositionY() + touch->getLocation().y - m_lastY);
    m_lastY = touch->getLocation().y;
  }
}

void KVLRechargeLayer::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  // The loop works on copies and the claims are cleared first, so a button handler that changes
  // the members cannot disturb it.
  const std::vector<bool> took = m_took;
  const std::vector<zge::Menu*> menus = m_menus;
  m_took.assign(m_menus.size(), false);
  for (size_t i = 0; i < menus.size() && i < took.size(); ++i)
    if (took[i]) menus[i]->ccTouchEnded(touch, event);
  if (m_tookCard && m_card) m_card->ccTouchEnded(touch, event);
  if (m_tookPassword && m_password) m_password->ccTouchEnded(touch, event);
  if (m_list) {
    // The list rests between -150 and 0. Dragged beyond, it slides back to the nearer end: 40
    // returns to 0, -200 to -150.
    const float y = m_list->getPositionY();
    if (y > 0) m_list->runAction(zge::MoveTo::create(0.1f, {m_list->getPositionX(), 0}));
    if (y < -150) m_list->runAction(zge::MoveTo::create(0.1f, {m_list->getPositionX(), -150}));
  }
  // Press and release must both lie off the panel, so a drag that starts on it and ends outside
  // closes nothing. m_closing is tested because a button above may just have closed the window.
  if (m_beganOutside && !m_closing) {
    const zge::Vec2 p = m_panel->getParent()->convertToNodeSpace(touch->getLocation());
    if (!m_panel->getBoundingBox().containsPoint(p)) dismissLayer();
  }
}

// A cancelled touch only releases the claimed menus; it neither closes the window nor slides the
// list back.
void KVLRechargeLayer::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  for (size_t i = 0; i < m_menus.size(); ++i)
    if (m_took[i]) m_menus[i]->ccTouchCancelled(touch, event);
  m_took.assign(m_menus.size(), false);
}
