/*
 * Runs the shop screen: it turns a tab into a payment way and a product list, fetches that list,
 * shows it as cells and hands a purchase to the Java bridge. A tab passes through the channel's
 * override and the feature bits, and is then built from the cache or requested. Records arrive one
 * by one as notifications, and a closing record completes the list. The caches are shared and
 * outlive the screen, so a complete list is not fetched again. A dimming layer on the scene blocks
 * input during requests and payments, and update() ends it by time. The channel flags must be set
 * before the tabs are laid out.
 */
#include "shop/RechargeLayer.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/HttpUrl.h"
#include "core/ZV_Music.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Storage.h"
#include "platform/java/JavaPart.h"
#include "shop/GiftItem.h"
#include "shop/RechargeCardDialog.h"
#include "shop/RechargeItem.h"
#include "shop/RechargeTipsDialog.h"
#include "shop/ShopDialogKit.h"
#include "zv_dialog/DoLoginWaitting.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/ImageButton.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

// Both flags are 0 until applyChannelName() runs, which init() does first. They steer tab choice,
// price caps, tab pictures and the lock after a purchase.
uint8_t is_SDK_Pay = 0;
uint8_t is_SMS_Fenfa = 0;
bool RechargeLayer::isShowed = false;

namespace {
// A digit atlas, or a plain label when its picture is missing.
zge::Node* digits(const std::string& text, const char* file, unsigned w, unsigned h) {
  if (zge::LabelAtlas* a = zge::LabelAtlas::create(text, file, w, h, '0')) return a;
  return zge::LabelTTF::create(text, "HelveticaNeue-Bold", static_cast<float>(h));
}
const char* const kBold = "HelveticaNeue-Bold";

// Holds one reference to each record in it and gives them back at destruction. Lists are indexed
// by shop type; the record of type 0 is the gift pack and has its own slot, so list 0 stays empty.
struct Caches {
  std::vector<tagCZCITYResult*> lists[RechargeLayer::kShopTypes];
  RechargeLayer::CacheState state[RechargeLayer::kShopTypes] = {};
  tagCZCITYResult* gift = nullptr;
  ~Caches() {
    for (auto& list : lists)
      for (tagCZCITYResult* r : list) r->release();
    if (gift) gift->release();
  }
};
Caches& caches() {
  // Built on first use, so it does not depend on the initialization order of other static objects.
  static Caches c;
  return c;
}

using shopdlg::frame;
// The packaged pictures of their own (the backgrounds), or the placeholder frame.
zge::Sprite* picture(const char* name) {
  if (zge::Sprite* s = zge::Sprite::create(name)) return s;
  return frame(name);
}

uint32_t ownUserId() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->dwUserID : 0;
}

uint32_t featureBits() { return static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord); }

bool nameIn(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

zge::Size winSize() { return zge::Director::getInstance()->getWinSize(); }

struct Registration {
  Registration() {
    DialogRegistry::set(
        "RechargeLayer",
        [](const DialogArgs& a) -> zge::Node* {
          RechargeLayer* shop = RechargeLayer::create();
          if (!shop) return nullptr;
          // The opener only adds it (the lobby at z 105): it opens its tab on entering, the
          // default one for kind 0.
          shop->openOnEnter(a.kind);
          return shop;
        },
        [] { return RechargeLayer::isShowed; });
  }
} g_registration;
}  // namespace

// ---------------------------------------------------------------- rules

void RechargeLayer::applyChannelName(const std::string& name) {
  // The name "0" matches neither branch and leaves is_SDK_Pay as it was. The second flag is only
  // set here, not cleared. A name from the second list ends with both flags at 1, one from the
  // first list with is_SDK_Pay at 0.
  if (nameIn(name, {"yingyongbao", "4399", "wangsu", "dangle", "jrtt"}))
    is_SDK_Pay = 0;
  else if (name != "0")
    is_SDK_Pay = 1;
  if (nameIn(name, {"smshuawei", "smsoppo", "sms360", "gamebase", "smsjinli", "smsmeizu"})) is_SMS_Fenfa = 1;
}

// The name test applies to the whole bracket, so that one channel is exempt even when
// iLevelNonGive is not 0.
bool RechargeLayer::giftRestricted() { return (is_SMS_Fenfa || iLevelNonGive != 0) && sSDKName != "smsoppo"; }

// Only the first matching rule applies, and the limit itself is allowed: with a cap of 3000, a
// price of 3000 stays and 3001 is zeroed. The record is emptied and not dropped, so its cell still
// appears, without an offer.
void RechargeLayer::applyPriceCap(tagCZCITYResult& r) {
  bool zero = false;
  if (sSDKName == "liantong")
    zero = r.lPrice > 3000;
  else if (r.lShopType == 1 && is_SMS_Fenfa)
    zero = r.lPrice > 2000;
  else if (sSDKName == "lenovo")
    zero = r.lPrice > 10000;
  if (zero) r.lPrice = r.lGold = r.lGiveGold = r.lCoupons = r.lExtraCount = 0;
}

// One pass down the chain 1, 2, 5, 4, so the order of the tests matters. With just
// FEATURE_SHOP_WECHAT set, tab 1 becomes 2 and then 5. It does not climb back: tab 5 with just
// FEATURE_SHOP_ALIPAY ends at 0, meaning no tab. Other numbers pass unchanged.
int RechargeLayer::resolveTab(int tab, uint32_t features) {
  if (tab == 1 && !(features & FEATURE_SHOP_SMS)) tab = 2;
  if (tab == 2 && !(features & FEATURE_SHOP_ALIPAY)) tab = 5;
  if (tab == 5 && !(features & FEATURE_SHOP_WECHAT)) tab = 4;
  if (tab == 4 && !(features & FEATURE_SHOP_CARD)) return 0;
  return tab;
}

// Taps on the tab bar also come through here, so on a channel with a forced tab a tap on another
// one still leads to the forced one.
int RechargeLayer::forcedTab(int tab) {
  if (sSDKName == "liantong" || sSDKName == "gamebase") return RT_SANWANG;
  if (is_SDK_Pay && !is_SMS_Fenfa) return RT_ALIPAY;
  return tab;
}

int RechargeLayer::defaultTab() { return forcedTab(RT_SMS); }

// Tab numbers and shop types are different scales: tab 5 uses list 6 and tab 6 uses list 7. The
// card lists 4 and 5 are not reached from here but through currentShopType().
int RechargeLayer::shopTypeForTab(int tab) {
  switch (tab) {
    case 2: return 2;
    case 3: return 3;
    case 5: return 6;
    case 6: return 7;
    default: return 1;
  }
}

int RechargeLayer::payKindForTab(int tab) {
  switch (tab) {
    case 1: case 6: return 1;
    case 5: return 2;
    default: return 0;
  }
}

bool RechargeLayer::channelNeedsWholeYuan() { return sSDKName == "liantong" || is_SMS_Fenfa; }

// The bridge gets the price in yuan, so a channel limited to whole yuan must refuse the rest: 150
// fen passes without that limit and fails with it, and 99 fails both ways.
bool RechargeLayer::payableFen(int32_t priceFen, bool wholeYuanOnly) {
  if (priceFen < 100) return false;
  return !wholeYuanOnly || priceFen % 100 == 0;
}

std::string RechargeLayer::tipsKey(uint32_t userId) {
  char key[48];
  std::snprintf(key, sizeof key, "rechargetips_%lu", static_cast<unsigned long>(userId));
  return key;
}

const std::vector<tagCZCITYResult*>& RechargeLayer::cache(int shopType) {
  // A type out of range gets this shared empty list, so the returned reference is valid for any
  // argument.
  static const std::vector<tagCZCITYResult*> none;
  return shopType >= 1 && shopType < kShopTypes ? caches().lists[shopType] : none;
}

RechargeLayer::CacheState RechargeLayer::cacheState(int shopType) {
  return shopType >= 1 && shopType < kShopTypes ? caches().state[shopType] : CacheState::Empty;
}

// Borrowed from the cache and null until a gift record has come; the next gift record releases it.
tagCZCITYResult* RechargeLayer::giftRecord() { return caches().gift; }

// Each list goes back to Empty together with its records, so opening its tab afterwards sends a
// new request.
void RechargeLayer::resetCaches() {
  Caches& c = caches();
  for (int t = 0; t < kShopTypes; ++t) {
    for (tagCZCITYResult* r : c.lists[t]) r->release();
    c.lists[t].clear();
    c.state[t] = CacheState::Empty;
  }
  if (c.gift) c.gift->release();
  c.gift = nullptr;
}

// ---------------------------------------------------------------- life

RechargeLayer* RechargeLayer::create() { return zge::createAndInit<RechargeLayer>(); }

// Listens from construction on, before the layer enters a scene. The ModelDialog count raised here
// is lowered by the destructor.
RechargeLayer::RechargeLayer() {
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(RechargeLayer::stopLockScreen), "MSG_UI_SMSUPLOAD_FINISH");
  nc->addObserver(this, callfuncO_selector(RechargeLayer::recvShopMsg), "MSG_UI_LOGIN_SHOP");
  ModelDialog::dialogCreated();
}

RechargeLayer::~RechargeLayer() {
  ModelDialog::dialogDestroyed();
  // The banner's download observer goes with the screen: a late reply calls no one.
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  // The path is set only once a banner has loaded, and it is also the texture's key in the cache.
  if (!m_holidayPath.empty()) zge::TextureCache::getInstance()->removeTextureForKey(m_holidayPath);
}

bool RechargeLayer::init() {
  if (!zge::Layer::init()) return false;
  // Comes before any layout, because the tabs, their pictures and the notice below depend on the
  // flags it sets.
  applyChannelName(sSDKName);
  const zge::Size win = winSize();
  // Children are placed on a 960 by 640 plane that is stretched to the window, each axis on its
  // own: a 1280 by 720 window gives 1.333 and 1.125.
  setScale(win.width / 960.0f, win.height / 640.0f);
  setContentSize({960, 640});
  setAnchorPoint({0, 0});
  ignoreAnchorPointForPosition(true);

  zge::Sprite* bg = picture("rec_img_gz_bg.jpg");
  bg->setAnchorPoint({0, 0});
  addChild(bg, -2);
  zge::Sprite* right = picture("rec_left_bg.jpg");
  right->setAnchorPoint({1, 0});
  right->setPosition(960, 0);
  addChild(right, -1);
  zge::Sprite* left = frame("rec_img_gz_left.png");
  left->setAnchorPoint({0, 0});
  addChild(left, 0);
  zge::Sprite* di = frame("rec_img_gz_di.png");
  di->setAnchorPoint({0, 0});
  addChild(di, 0);
  zge::Sprite* wd = frame("rec_img_wd.png");
  wd->setAnchorPoint({0, 1});
  wd->setPosition(0, 640);
  addChild(wd, 0);

  m_itemContainer = zge::LayerColor::create({0, 0, 0, 0}, 610, 530);
  m_scrollView = zge::ScrollView::create({610, 530}, m_itemContainer);
  m_scrollView->setDirection(zge::ScrollViewDirection::Vertical);
  m_scrollView->setPosition(10, 15);
  m_scrollView->setTouchPriority(-201);
  addChild(m_scrollView, 1);

  // The gift title sits with the buy-now button at -201: above every dialog host it would
  // take taps meant for a message box over the shop.
  m_buyNow = MyMenuItem::createMyMenuItem("rec_btn_ljgm.png", "rec_btn_ljgm.png", this,
                                          menu_selector(RechargeLayer::immediatelyBuyClickCallBack));
  zge::Menu* buyMenu = zge::Menu::createWithItem(m_buyNow);
  buyMenu->setPosition(792, 80);
  buyMenu->setHandlerPriority(-201);
  addChild(buyMenu, 5);
  m_giftTitle = ImageButton::create("rec_gift_font.png", "rec_gift_font.png", this,
                                    menu_selector(RechargeLayer::immediatelyBuyClickCallBack), -201);
  m_giftTitle->setPosition(792, 460);
  addChild(m_giftTitle, 5);
  zge::Sprite* lid = frame("rec_gaizi.png");
  lid->setPosition(792, 570);
  lid->runAction(zge::RepeatForever::create(
      zge::Sequence::create(zge::MoveBy::create(0.5f, {0, -10}), zge::MoveBy::create(0.5f, {0, 10}))));
  addChild(lid, 4);
  zge::ParticleSystemQuad* sparkle = zge::ParticleSystemQuad::create("xiaoshanguang.plist");
  if (sparkle) {
    sparkle->setPosition(792, 530);
    addChild(sparkle, 4);
  }
  // Gift contents live under a node of their own, so a new gift record can clear them without
  // touching the lid, the title or the buy button.
  m_giftPanel = zge::Node::create();
  addChild(m_giftPanel, 3);

  m_notice = picture("rec_img_ggt.jpg");
  m_notice->setAnchorPoint({0, 0});
  m_notice->setPosition(7, 0);
  addChild(m_notice, 10);
  {
    const zge::Size ns = m_notice->getContentSize();
    auto* l1 = zge::LabelTTF::create("购买金币使用短信计费，不成功不扣费，如有疑问请拨打", kBold, 15);
    l1->setColor({73, 16, 5});
    l1->setAnchorPoint({0.5f, 1});
    l1->setPosition(ns.width / 2, ns.height - 10);
    m_notice->addChild(l1);
    auto* l2 = zge::LabelTTF::create("客服电话：" + servicePhone(), kBold, 18);
    l2->setColor({73, 16, 5});
    l2->setAnchorPoint({0.5f, 1});
    l2->setPosition(ns.width / 2, ns.height - 32);
    m_notice->addChild(l2);
  }

  zge::MenuItemSprite* back =
      MyMenuItem::createMyMenuItem("zv_ui_back.png", "zv_ui_back.png", this, menu_selector(RechargeLayer::dissmiss));
  zge::Menu* backMenu = zge::Menu::createWithItem(back);
  backMenu->setPosition(35, 590);
  backMenu->setHandlerPriority(-201);
  addChild(backMenu, 6);
  zge::Sprite* title = frame("rec_img_shop.png");
  title->setAnchorPoint({0, 0.5f});
  title->setPosition(70, 590);
  addChild(title, 6);

  // A tab is built only for a feature bit that is set, and its tag is the tab number that the
  // click handler and the picture changes use.
  const uint32_t f = featureBits();
  std::vector<zge::MenuItem*> tabs;
  auto tab = [&](int tag, const char* normal, const char* selected) {
    zge::MenuItemSprite* item = zge::MenuItemSprite::create(frame(normal), frame(selected), this,
                                                            menu_selector(RechargeLayer::topMeneClickCallBack));
    item->setTag(tag);
    return item;
  };
  // The vector's order is the order on screen, so this item is made early but placed first or last
  // depending on the channel.
  zge::MenuItem* sms = (f & FEATURE_SHOP_SMS) ? tab(1, "rec_btn_dx1.png", "rec_btn_dx2.png") : nullptr;
  if (sms && sSDKName != "smsoppo") tabs.push_back(sms);
  if (f & FEATURE_SHOP_ALIPAY)
    tabs.push_back(is_SMS_Fenfa ? tab(2, "rec_btn_fenfa1.png", "rec_btn_fenfa2.png")
                                : tab(2, "rec_btn_zfb1.png", "rec_btn_zfb2.png"));
  if (f & FEATURE_SHOP_CARD) tabs.push_back(tab(4, "rec_btn_czk1.png", "rec_btn_czk2.png"));
  if (f & FEATURE_SHOP_WECHAT) tabs.push_back(tab(5, "rec_btn_wx1.png", "rec_btn_wx2.png"));
  if (sms && sSDKName == "smsoppo") tabs.push_back(sms);
  m_tabMenu = zge::Menu::createWithArray(tabs);
  // Centres the row on the menu's position. Two tabs of 100 and 140 make 240, so their centres lie
  // at -70 and 50. The menu is then moved right by half the width, which starts the row where the
  // title ends.
  float width = 0, x = 0;
  for (zge::MenuItem* it : tabs) width += it->getContentSize().width;
  for (zge::MenuItem* it : tabs) {
    it->setPosition(x + it->getContentSize().width / 2 - width / 2, 0);
    x += it->getContentSize().width;
  }
  m_tabMenu->setPosition(70 + title->getContentSize().width + width / 2, 600);
  m_tabMenu->setHandlerPriority(-201);
  addChild(m_tabMenu, 6);

  scheduleUpdate();

  // A hidden tab keeps its item and the others keep their places. A tag that was not built is
  // skipped.
  auto hideTab = [&](int tag) {
    if (zge::Node* n = m_tabMenu->getChildByTag(tag)) n->setVisible(false);
  };
  // With is_SDK_Pay set, the notice and card tab disappear on each channel that has it, while tabs
  // 1 and 2 stay where is_SMS_Fenfa is also set, with one named exception.
  if (is_SDK_Pay) {
    if (!(is_SMS_Fenfa && sSDKName != "gamebase")) {
      hideTab(1);
      hideTab(2);
    }
    m_notice->setVisible(false);
    hideTab(4);
    m_tabMenu->setPositionX(500);
  } else if (sSDKName == "dangle" && g_GlobalUnits.m_nlFlagInto != 0) {
    hideTab(2);
    hideTab(4);
  }
  if (iWeiXinConfigType == 1 || iWeiXinConfigType == 2) hideTab(5);
  return true;
}

void RechargeLayer::onEnter() {
  zge::Layer::onEnter();
  m_alive = true;
  setKeypadEnabled(true);
  isShowed = true;
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -200, true);
  // Must follow the registration above, since it moves handlers the dispatcher already knows, both
  // the layer's own and those of its children.
  liftAboveDialogs();
  // The tab stored by openOnEnter() is used once and reset to -1, so entering again does not
  // reopen it. A tab that is already open wins over it.
  if (m_openTab >= 0 && m_currentTab == 0) {
    const int tab = m_openTab;
    m_openTab = -1;
    tab == 0 ? showLayer() : showLayer(tab);
  }
}

void RechargeLayer::onExit() {
  // Cleared before unLockScene(), which would otherwise turn the keypad back on for a screen that
  // is leaving. The unlocking is needed because the lock belongs to the scene and would outlast
  // the shop.
  m_alive = false;
  isShowed = false;
  setKeypadEnabled(false);
  unLockScene();
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}

// Opened over a framed dialog (the halls' hosts take every touch above -200), the shop moves its
// own handlers above the topmost one instead of lying dead under it.
void RechargeLayer::liftAboveDialogs() {
  zge::TouchDispatcher* d = zge::Director::getInstance()->getTouchDispatcher();
  std::vector<zge::TouchHandler*> mine;
  ModelDialog::traverseTouchHandler(this, &mine);
  // Looks for the smallest priority among handlers that are not the shop's, because smaller
  // numbers are asked first.
  int lowest = 0;
  for (zge::TouchHandler* h : d->handlers()) {
    bool own = h->getDelegate() == static_cast<zge::TouchDelegate*>(this);
    for (zge::TouchHandler* m : mine) own = own || m == h;
    if (!own && h->getPriority() < lowest) lowest = h->getPriority();
  }
  // Nothing moves when no foreign handler is ahead of the shop's -201. Values near the integer
  // minimum are left on top, which also keeps the subtraction below from overflowing.
  if (lowest >= -201 || lowest <= INT_MIN / 2) return;
  // With a foreign handler at -1024 the shift is -825: the layer goes from -200 to -1025 and its
  // buttons from -201 to -1026. Shifting all by the same amount keeps the buttons ahead of the
  // layer.
  const int delta = lowest - 2 + 201;  // -201 lands just above the lowest
  d->setPriority(zge::addPriority(-200, delta), this);
  for (zge::TouchHandler* m : mine) d->setPriority(zge::addPriority(m->getPriority(), delta), m->getDelegate());
}

void RechargeLayer::keyBackClicked() {
  // While a message box or the tips dialog is up, the back key must not close the shop beneath it.
  if (UIMessageBox::isShowed || RechargeTipsDialog::isShowed) return;
  dissmiss(nullptr);
}

// Claims each touch, so with swallowing on nothing under the shop reacts, and passes it on to the
// scroll view for dragging.
bool RechargeLayer::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  m_scrollView->ccTouchBegan(touch, event);
  return true;
}
void RechargeLayer::ccTouchMoved(zge::Touch* touch, zge::Event* event) { m_scrollView->ccTouchMoved(touch, event); }
void RechargeLayer::ccTouchEnded(zge::Touch* touch, zge::Event* event) { m_scrollView->ccTouchEnded(touch, event); }
void RechargeLayer::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  m_scrollView->ccTouchCancelled(touch, event);
}

void RechargeLayer::dissmiss(zge::Ref*) {
  ZV_Music::playButtonSound();
  unLockScene();
  setKeypadEnabled(false);
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  // Stays last: it takes the layer out of its parent and may destroy it.
  removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- tabs

void RechargeLayer::showLayer() { initZVRechargeLayer(defaultTab()); }

void RechargeLayer::showLayer(int tab) { initZVRechargeLayer(forcedTab(tab)); }

void RechargeLayer::topMeneClickCallBack(zge::Ref* sender) {
  ZV_Music::playEffect("effect_switch_recharge.mp3", false);
  auto* item = dynamic_cast<zge::Node*>(sender);
  const int tag = item ? item->getTag() : 0;
  if (tag >= 1 && tag <= 5) showLayer(tag);
}

void RechargeLayer::setTabPicture(int tag, const char* name) {
  auto* item = m_tabMenu ? dynamic_cast<zge::MenuItemSprite*>(m_tabMenu->getChildByTag(tag)) : nullptr;
  if (item) item->setNormalImage(frame(name));
}

void RechargeLayer::initZVRechargeLayer(int asked) {
  const int tab = resolveTab(asked, featureBits());
  // Tab 0 means that no feature allows the request. Tapping the open tab also ends here, so its
  // list is neither rebuilt nor scrolled back.
  if (tab == 0 || tab == m_currentTab) return;
  // The card tab opens a web page and returns before m_currentTab changes, so the list on screen
  // stays and the tab can be tapped again.
  if (tab == RT_CARD) {
    lockSceneFor(nullptr, 5.0f);
    const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
    char path[256];
    std::snprintf(path, sizeof path, "/shenzhoufu/shenzhoufu.asp?userid=%lu&username=%s",
                  static_cast<unsigned long>(u ? u->dwUserID : 0),
                  zvhttp::encodeQueryValue(u ? matchText(u->szAccount) : std::string()).c_str());
    zjava::JavaPart::get()->openHttpWeb(CGlobalUnits::serviceUrl(kPayHostKey, path));
    return;
  }
  m_scrollView->setContentOffset({0, 0});
  if (m_cardPopup) {
    m_cardPopup->removeFromParent();
    m_cardPopup = nullptr;
  }
  m_currentTab = tab;
  m_itemContainer->removeAllChildren();
  // All tabs go back to their normal picture here; buildList() marks the open one.
  setTabPicture(1, "rec_btn_dx1.png");
  setTabPicture(2, is_SMS_Fenfa ? "rec_btn_fenfa1.png" : "rec_btn_zfb1.png");
  setTabPicture(4, "rec_btn_czk1.png");
  setTabPicture(5, "rec_btn_wx1.png");
  m_notice->setVisible(false);
  if (tab >= 1 && tab <= 6) {
    const int type = shopTypeForTab(tab);
    // A list in state Requested is neither built nor asked for again: its closing record will
    // build it.
    if (caches().state[type] == CacheState::Complete)
      buildList(type);
    else if (caches().state[type] == CacheState::Empty)
      requestRechargeData(type);
  }
  isShowed = true;
  if (caches().gift) initGiftItem(nullptr);
}

// ---------------------------------------------------------------- requests and records

void RechargeLayer::requestRechargeData(int type) {
  lockScene(nullptr);
  MsgDispatch* dispatch = EntityMgr::instance()->getDispatch();
  if (dispatch && dispatch->connectLoginServer()) {
    // The state changes before the packet is sent, because recvShopMsg() drops records of a list
    // that is not marked as requested.
    caches().state[type] = CacheState::Requested;
    m_requestedType = type;
    m_requestClock = kRequestTimeout;
    dispatch->sendGetShopInfoPacket(static_cast<unsigned long>(type));
    return;
  }
  // Without a connection the cache state stays Empty, so a later visit to the tab can ask again.
  // The lock set above is lifted at once, as no reply will come to do it.
  const zge::Size win = winSize();
  PromptBox* box = PromptBox::PromptBoxWith({win.width / 2, win.height / 2}, 2);
  if (box) addChild(box, 100);
  unLockScene();
}

// With discard set, a half-received list is released and set back to Empty, so the next request
// does not append to it. A complete list is kept in both cases.
void RechargeLayer::endRequest(bool discard) {
  if (m_requestedType >= 1 && m_requestedType < kShopTypes && discard) {
    Caches& c = caches();
    if (c.state[m_requestedType] != CacheState::Complete) {
      for (tagCZCITYResult* r : c.lists[m_requestedType]) r->release();
      c.lists[m_requestedType].clear();
      c.state[m_requestedType] = CacheState::Empty;
    }
  }
  m_requestedType = -1;
  m_requestClock = 0;
  unLockScene();
}

void RechargeLayer::recvShopMsg(zge::Ref* object) {
  auto* in = dynamic_cast<tagCZCITYResult*>(object);
  if (!in) return;
  // The copy starts with one reference of its own. Each path below either hands it to a cache or
  // releases it.
  auto* r = new tagCZCITYResult(*in);
  applyPriceCap(*r);
  const int type = r->lShopType;
  Caches& c = caches();
  if (type == 0) {
    if (r->lResultCode == -1) {
      r->release();
      return;
    }
    if (giftRestricted()) {
      // The restricted pack has fixed contents: 2000 fen, and gold that reads as 600 units of ten
      // thousand. The price has to agree with the title in initGiftItem(), which names 20 yuan.
      // The assignment comes after the price cap and so replaces a zeroed price.
      r->lPrice = 2000;
      r->lGold = 6000000;
      r->lExtraCount = 1;
      r->lGiveGold = 0;
      r->lCoupons = 0;
      std::memset(r->szProductCode, 0, sizeof r->szProductCode);
      r->szProductCode[0] = 'b';
    }
    if (c.gift) c.gift->release();
    c.gift = r;
    // While a list is awaited the lock belongs to that request, so a gift record arriving in
    // between must not lift it.
    if (m_requestedType == -1) unLockScene();
    initGiftItem(nullptr);
    return;
  }
  if (type < 1 || type >= kShopTypes) {
    zge::log("shop: a record of shop type %d dropped", type);
    r->release();
    return;
  }
  if (r->lResultCode != -1) {
    // Only a list asked for grows; a record of another list or after its end is dropped.
    if (c.state[type] == CacheState::Requested)
      c.lists[type].push_back(r);
    else
      r->release();
    return;
  }
  r->release();
  // A closing record counts once; a repeated or unasked one changes nothing. A list that closes
  // without products is complete too and is not requested again.
  if (c.state[type] != CacheState::Requested) return;
  c.state[type] = CacheState::Complete;
  if (type == m_requestedType) endRequest(false);
  // A list that does not belong to the open tab is only cached and is built when its tab is
  // opened.
  if (type == currentShopType()) buildList(type);
}

void RechargeLayer::buildList(int type) {
  static const char* const logs[] = {"", "短信支付", "支付宝支付", "银行卡支付", "话费卡", "游戏卡", "微信支付", "三网支付"};
  // The type is used as an index without a test, so callers must pass 1 to 7.
  const char* line = logs[type];
  switch (type) {
    case 1:
      setTabPicture(1, "rec_btn_dx2.png");
      if (is_SDK_Pay) line = "SDK支付";
      break;
    case 2:
      setTabPicture(2, is_SMS_Fenfa ? "rec_btn_fenfa2.png" : "rec_btn_zfb2.png");
      if (is_SDK_Pay) line = "SDK支付";
      break;
    case 3: setTabPicture(3, "rec_btn_yhk2.png"); break;
    case 6: setTabPicture(5, "rec_btn_wx2.png"); break;
    case 4: setCardPicture(1, "rec_btn_hfk2.png"); break;
    case 5: setCardPicture(2, "rec_btn_yxk2.png"); break;
    default: break;
  }
  zge::log("%s", line);
  const std::vector<tagCZCITYResult*>& list = caches().lists[type];
  // By now the tab is marked as open, but the scroll area is left as it was.
  if (list.empty()) return;
  if (type == 1 && !is_SDK_Pay) m_notice->setVisible(true);
  m_itemContainer->removeAllChildren();
  const int n = static_cast<int>(list.size());
  // An odd last product still takes a row: 5 products need 3 rows, which makes 3 * 230 + 30 = 720
  // high.
  const int rows = (n + 1) / 2;
  const float height = rows * 230.0f + 30;
  m_scrollView->setContentSize({610, height});
  const int cellType = type == 7 ? 6 : 1;
  for (int i = 0; i < n; ++i) {
    const bool flipped = i % 2 == 1;
    RechargeItem* cell = RechargeItem::create(list[i], cellType, flipped, this,
                                              menu_selector(RechargeLayer::buyClickCallBack));
    if (!cell) continue;
    const float x = flipped ? 610 - cell->getItemWidth() / 2 : 152.5f;
    // The y axis points up, so rows are counted down from the top. At height 720 the first row's
    // centre is at 615 and the third's at 155.
    cell->setPosition(x, height - (i / 2 + 1) * 230.0f + 115 + 10);
    // Earlier cells are drawn over later ones.
    m_itemContainer->addChild(cell, n - i);
  }
  // Puts the top of the list at the top of the 530-high view: a height of 720 needs an offset of
  // -190. A single row of 260 gets +270 and hangs from the top as well.
  m_scrollView->setContentOffset({0, m_scrollView->getViewSize().height - height});
}

void RechargeLayer::update(float dt) {
  // The countdown runs all the time but matters only while m_timedLock is set, so it cannot end a
  // lock that belongs to a request. The request has its own clock below, and running out discards
  // the partial list.
  m_lockCountdown -= dt;
  if (m_lockCountdown <= 0 && m_timedLock != 0) {
    unLockScene();
    m_timedLock = 0;
  }
  if (m_requestedType != -1) {
    m_requestClock -= dt;
    if (m_requestClock <= 0) {
      zge::log("shop: the list of type %d did not end within %.0f s; it is asked again next time", m_requestedType,
               kRequestTimeout);
      endRequest(true);
    }
  }
}

void RechargeLayer::stopLockScreen(zge::Ref*) {
  m_lockCountdown = 0;
  unLockScene();
  m_timedLock = 0;
}

// ---------------------------------------------------------------- gift panel

void RechargeLayer::initGiftItem(tagCZCITYResult* record) {
  // The argument is just a filter: a record of another type is ignored, and null means redraw. The
  // contents come from the cached gift in both cases.
  if (record) {
    if (record->lShopType != 0) return;
  }
  tagCZCITYResult* gift = caches().gift;
  if (!gift) return;
  // Each gift record sets the button both ways.
  m_buyNow->setEnabled(gift->lCanBuy != 0);
  m_giftPanel->removeAllChildren();
  const zge::Size win = winSize();
  // Undoes the layer's stretching for single nodes. On a 1280-wide window the layer scales by
  // 1.333 and this by 0.75, which together give 1, so text keeps its proportions.
  const float sx = 960.0f / win.width, sy = 640.0f / win.height;
  const bool restricted = giftRestricted();
  auto add = [&](zge::Node* n, float x, float y) {
    n->setPosition(x, y);
    m_giftPanel->addChild(n);
  };
  auto* title = zge::LabelTTF::create(restricted ? "礼包使用20元短信计费, 首次金币充值翻倍" : matchText(gift->szName),
                                      kBold, 20);
  title->setColor({255, 130, 81});
  title->setScale(sx, sy);
  add(title, 787, 357);
  zge::Sprite* bubble = frame("rec_img_paopao.png");
  bubble->setScale(sx, sy);
  {
    char t[32];
    std::snprintf(t, sizeof t, "%ld", static_cast<long>(gift->lPrice / 100));
    auto* price = digits(t, "rec_left_gold_number.png", 20, 25);
    price->setAnchorPoint({0, 0.5f});
    price->setPosition(5, 40);
    price->setScale(0.7f);
    bubble->addChild(price);
    zge::Sprite* yuan = frame("rec_img_price_yuan.png");
    yuan->setAnchorPoint({0, 0.5f});
    // The content size does not include the node's own scale, so the width is multiplied by the
    // same 0.7.
    yuan->setPosition(5 + price->getContentSize().width * 0.7f, 40);
    bubble->addChild(yuan);
  }
  add(bubble, 920, 400);
  auto icon = [&](int kind, int32_t value, float x, float y) {
    GiftItem* g = GiftItem::create({value, kind});
    if (g) add(g, x, y);
  };
  if (gift->lGold >= 1) restricted ? icon(2, gift->lGold, 730, 245) : icon(2, gift->lGold, 850, 280);
  if (gift->lCoupons >= 1 && !restricted) icon(1, gift->lCoupons, 720, 280);
  if (gift->lExtraCount >= 1) {
    if (restricted) {
      icon(4, 1, 860, 240);
    } else {
      icon(3, gift->lExtraCount, 700, 200);
      icon(4, 1, 900, 200);
    }
  }
  if (gift->lGiveGold >= 1 && !restricted) icon(5, gift->lGiveGold, 792, 200);

  renewTipsRecord();

  const std::string url = matchText(gift->szText);
  // The flag limits the banner to one request per screen, although gift records can arrive
  // repeatedly. A file on disk and a finished download end in the same callback, which expects the
  // address and not the path.
  if (!url.empty() && !m_bannerRequested) {
    m_bannerRequested = true;
    if (zge::FileUtils::getInstance()->isFileExist(cachePathForUrl(url)))
      showHolidayImg(zge::String::create(url));
    else
      DownLoadFileManager::instance()->downLoadFile(url, this, callfuncO_selector(RechargeLayer::showHolidayImg));
  }
}

void RechargeLayer::renewTipsRecord() {
  zge::UserDefault* s = zge::UserDefault::getInstance();
  const std::string key = tipsKey(ownUserId());
  const bool seen = s->getBoolForKey(key.c_str(), false);
  const double last = s->getDoubleForKey("rechargetips_dialog_show_time", 0);
  const std::time_t now = std::time(nullptr);
  std::tm nowTm{}, lastTm{};
  localtime_r(&now, &nowTm);
  const std::time_t lastT = static_cast<std::time_t>(last);
  localtime_r(&lastT, &lastTm);
  // Any larger field is enough: 31 January to 1 February passes on the month, 31 December to 1
  // January on the year. With no stored time the last date is in 1970 and counts as an earlier
  // day.
  const bool newDay = nowTm.tm_mday > lastTm.tm_mday || nowTm.tm_mon > lastTm.tm_mon || nowTm.tm_year > lastTm.tm_year;
  // The first visit of a user is recorded at any hour. Later the time is renewed only if
  // m_tipsPending is set, the day is new and it is at least six in the morning.
  if (!seen || (m_tipsPending && newDay && nowTm.tm_hour >= 6)) {
    s->setDoubleForKey("rechargetips_dialog_show_time", static_cast<double>(now));
    s->setBoolForKey(key.c_str(), true);
    m_tipsPending = false;
  }
}

void RechargeLayer::showHolidayImg(zge::Ref* object) {
  // A download can finish after the screen has left the scene; the banner is then not built.
  if (!m_alive) return;
  auto* s = dynamic_cast<zge::String*>(object);
  if (!s) return;
  const std::string path = cachePathForUrl(s->getCString());
  zge::Texture2D* tex = zge::TextureCache::getInstance()->addImage(path);
  if (!tex) {
    zge::log("shop: the holiday banner could not be read");
    return;
  }
  // The previous sprite is taken out before its pointer is overwritten, so two banners do not lie
  // on top of each other.
  if (m_holidaySprite) m_holidaySprite->removeFromParent();
  m_holidayPath = path;
  m_holidaySprite = zge::Sprite::createWithTexture(tex);
  m_holidaySprite->setAnchorPoint({1, 1});
  m_holidaySprite->setPosition(960, 640);
  addChild(m_holidaySprite, 3);
}

// ---------------------------------------------------------------- buying

void RechargeLayer::buyClickCallBack(zge::Ref* sender) {
  ZV_Music::playEffect("effect_show_recharge.mp3", false);
  auto* item = dynamic_cast<zge::Node*>(sender);
  auto* r = item ? dynamic_cast<tagCZCITYResult*>(item->getUserObject()) : nullptr;
  if (!r) return;
  if (r->lCanBuy == 0) {
    zge::log("不可购买！！！");
    return;
  }
  // Tested before anything is charged, because the price leaves here as yuan in a float: 1250 fen
  // go out as 12.5.
  if (!payableFen(r->lPrice, channelNeedsWholeYuan())) {
    zge::log("shop: %ld fen cannot be charged exactly on this channel; not bought", static_cast<long>(r->lPrice));
    return;
  }
  if (m_currentTab == RT_CARD) {
    // A card is paid by its form; nothing is charged before the card is typed.
    static const RCDT_TYPE forms[] = {RCDT_PHONE, RCDT_PHONE, RCDT_GAME, RCDT_ZEVAN};
    if (RechargeCardDialog* form = RechargeCardDialog::create(forms[m_cardType >= 1 && m_cardType <= 3 ? m_cardType : 1]))
      form->show();
    return;
  }
  const uint32_t uid = ownUserId();
  CGlobalUnits::m_smsDwUserID = static_cast<int>(uid);
  zjava::JavaPart::get()->recharge(payKindForTab(m_currentTab), kGameKind, static_cast<int>(uid),
                                   static_cast<float>(r->lPrice / 100.0), matchText(r->szProductCode));
  // The lock keeps further taps away while the payment starts. It lasts 10 s with a text when tab
  // 1 pays through a known operator without is_SDK_Pay, otherwise 2 s.
  switch (m_currentTab) {
    case 1:
      if (zjava::JavaPart::get()->getYunYingShang() != 0 && !is_SDK_Pay)
        lockSceneFor("支付进行中，请耐心等待!", 10.0f);
      else
        lockSceneFor(nullptr, 2.0f);
      break;
    case 2: case 3: case 5: case 6:
      lockSceneFor(nullptr, 2.0f);
      break;
    default:
      break;
  }
}

// Shared by the button and the gift title, so it works on the cached gift and ignores the sender.
// initGiftItem() disables the button alone, which is why lCanBuy is tested again here.
void RechargeLayer::immediatelyBuyClickCallBack(zge::Ref*) {
  ZV_Music::playButtonSound();
  tagCZCITYResult* gift = caches().gift;
  if (!gift) return;
  const std::string code = matchText(gift->szProductCode);
  zge::log("立即购买点击回调:%s", code.c_str());
  if (gift->lCanBuy == 0) {
    zge::log("不能购买！！！");
    return;
  }
  if (!payableFen(gift->lPrice, channelNeedsWholeYuan())) {
    zge::log("shop: the gift pack's %ld fen cannot be charged exactly; not bought", static_cast<long>(gift->lPrice));
    return;
  }
  const uint32_t uid = ownUserId();
  CGlobalUnits::m_smsDwUserID = static_cast<int>(uid);
  zjava::JavaPart::get()->recharge(sSDKName == "liantong" ? 4 : 1, kGameKind, static_cast<int>(uid),
                                   static_cast<float>(gift->lPrice / 100.0), code);
  lockSceneFor(nullptr, 2.0f);
}

// ---------------------------------------------------------------- lock

void RechargeLayer::lockScene(const char* text) {
  // There is one lock at a time: a second call keeps the first layer and its text.
  if (m_lockLayer) return;
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  if (!scene) return;
  const zge::Size win = winSize();
  m_lockLayer = zge::LayerColor::create({0, 0, 0, 150}, win.width, win.height);
  m_lockLayer->setName("RechargeLayer.lock");
  if (DoLoginWaitting* spinner = DoLoginWaitting::DoLoginWaittingWith()) m_lockLayer->addChild(spinner);
  if (text) {
    auto* l = zge::LabelTTF::create(text, kBold, 25);
    l->setPosition(win.width / 2, win.height / 2 + 100);
    m_lockLayer->addChild(l);
  }
  // With the keypad off the back key cannot close the shop behind the lock.
  setKeypadEnabled(false);
  // An extra reference beside the scene's, so the pointer stays valid even if the scene drops its
  // children first. unLockScene() gives it back.
  m_lockLayer->retain();
  scene->addChild(m_lockLayer, 20000);
}

void RechargeLayer::lockSceneFor(const char* text, float seconds) {
  const bool was = m_lockLayer != nullptr;
  lockScene(text);
  // Over an earlier timed lock the countdown starts anew with the given seconds.
  if (was && m_timedLock == 0) return;  // a request lock keeps its own end
  m_lockCountdown = seconds;
  m_timedLock = 1.0f;
}

void RechargeLayer::unLockScene() {
  if (!m_lockLayer) return;
  m_lockLayer->removeFromParentAndCleanup(true);
  m_lockLayer->release();
  m_lockLayer = nullptr;
  if (m_alive) setKeypadEnabled(true);
}

// ---------------------------------------------------------------- prepaid cards (nothing calls it)

int RechargeLayer::currentShopType() const {
  if (m_currentTab == RT_CARD) return m_cardType == RCT_YOUXI ? 5 : m_cardType == RCT_HUAFEI ? 4 : -1;
  return m_currentTab == 0 ? -1 : shopTypeForTab(m_currentTab);
}

void RechargeLayer::setCardPicture(int tag, const char* name) {
  // Without the popup or without that item this does nothing, so buildList() may call it at any
  // time.
  auto* menu = m_cardPopup ? dynamic_cast<zge::Menu*>(m_cardPopup->getChildByTag(kCardMenuTag)) : nullptr;
  auto* item = menu ? dynamic_cast<zge::MenuItemSprite*>(menu->getChildByTag(tag)) : nullptr;
  if (item) item->setNormalImage(frame(name));
}

void RechargeLayer::initChongZhiKa(tagCZCITYResult*, int) {
  setTabPicture(4, "rec_btn_czk2.png");
  if (m_cardPopup) m_cardPopup->removeFromParent();
  m_cardPopup = frame("rec_czk_pop.png");
  zge::Node* cardTab = m_tabMenu->getChildByTag(4);
  // The tab's position is relative to its menu, so the two are added to place the popup below it.
  // Without a card tab the popup goes under the menu's centre.
  m_cardPopup->setPosition(m_tabMenu->getPositionX() + (cardTab ? cardTab->getPositionX() : 0),
                           m_tabMenu->getPositionY() - 70);
  addChild(m_cardPopup, 8);
  const char* pics[3][2] = {{"rec_btn_hfk1.png", "rec_btn_hfk2.png"}, {"rec_btn_yxk1.png", "rec_btn_yxk2.png"},
                            {"rec_btn_zvk1.png", "rec_btn_zvk2.png"}};
  std::vector<zge::MenuItem*> items;
  for (int i = 0; i < 3; ++i) {
    zge::MenuItemSprite* it = zge::MenuItemSprite::create(frame(pics[i][0]), frame(pics[i][1]), this,
                                                          menu_selector(RechargeLayer::rechargeCardClickCallBack));
    it->setTag(i + 1);
    items.push_back(it);
  }
  zge::Menu* menu = zge::Menu::createWithArray(items);
  menu->alignItemsHorizontallyWithPadding(15);
  const zge::Size ps = m_cardPopup->getContentSize();
  menu->setPosition(ps.width / 2, ps.height / 2 + 5);
  menu->setHandlerPriority(-201);
  // The tag is how setCardPicture() finds this menu, so the popup must be complete before a list
  // is shown and its item marked.
  m_cardPopup->addChild(menu, 1, kCardMenuTag);
  m_cardPopup->setScale(0.1f);
  m_cardPopup->runAction(zge::Sequence::create(zge::ScaleTo::create(0.1f, 1.1f), zge::ScaleTo::create(0.1f, 1.0f)));
  m_currentTab = RT_CARD;
  m_scrollView->setContentOffset({0, 0});
  m_itemContainer->removeAllChildren();
  if (m_cardType == RCT_ZEVAN) {
    zeVanCard();
    return;
  }
  // Any kind other than RCT_YOUXI becomes RCT_HUAFEI here, so a list can be chosen on the first
  // opening too.
  if (m_cardType != RCT_YOUXI) m_cardType = RCT_HUAFEI;
  showCardList(m_cardType == RCT_YOUXI ? 5 : 4);
}

// The list of a card type from its cache; asked for only while the cache holds no whole list.
void RechargeLayer::showCardList(int type) {
  if (caches().state[type] == CacheState::Complete)
    buildList(type);
  else if (caches().state[type] == CacheState::Empty)
    requestRechargeData(type);
}

void RechargeLayer::zeVanCard() {
  zge::log("泽万金币卡");
  setCardPicture(3, "rec_btn_zvk2.png");
}

void RechargeLayer::rechargeCardClickCallBack(zge::Ref* sender) {
  ZV_Music::playButtonSound();
  auto* item = dynamic_cast<zge::Node*>(sender);
  const int tag = item ? item->getTag() : 0;
  if (tag < 1 || tag > 3 || tag == m_cardType) return;
  m_scrollView->setContentOffset({0, 0});
  m_itemContainer->removeAllChildren();
  // Set before the list is shown, because currentShopType() reads it to decide whether an arriving
  // list belongs on screen. The three pictures are reset first, since building the list marks the
  // chosen one.
  m_cardType = tag;
  setCardPicture(1, "rec_btn_hfk1.png");
  setCardPicture(2, "rec_btn_yxk1.png");
  setCardPicture(3, "rec_btn_zvk1.png");
  if (tag == RCT_ZEVAN) {
    zeVanCard();
    return;
  }
  showCardList(tag == RCT_HUAFEI ? 4 : 5);
}
