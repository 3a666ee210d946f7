/*
 * Offers a player who is short of gold three ways on: a free claim, a coupon exchange or a
 * purchase. showDlg checks and retains the record, copies it into m_offer, and setContentView
 * draws from that copy and from the stored claim count. From then on update runs refreshClaim,
 * which alone decides whether the claim button may open. Claim and exchange leave the dialog up
 * and are answered through the two notifications, while purchase and close go through dissmiss,
 * where m_dismissed makes closing a one-time step.
 */
#include "shop/UILevelReliefDlg.h"

#include <cstdio>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/LocalConfig.h"
#include "core/ZV_Music.h"
#include "lobby/RoomLayer.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "shop/LevelDialogKit.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"

ShownCount UILevelReliefDlg::isShowed;
// Held in a replaceable function so that dissmiss does not depend on the lobby type. A parent that
// is not a RoomLayer, or no parent at all, fails the cast and nothing happens.
std::function<void(zge::Node*, bool)> UILevelReliefDlg::s_setChargeShow = [](zge::Node* parent, bool show) {
  if (auto* room = dynamic_cast<RoomLayer*>(parent)) room->setChargeShow(show);
};

namespace {
// A claim whose answer never comes frees the button with the screen lock's own time-out.
const double kClaimWait = 10.0;

// The constructor of the static object below registers the dialog at program start. A record of
// another type becomes null in the cast, showDlg refuses it, and the creator hands back null
// instead of an empty dialog.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "UILevelReliefDlg",
        [](const DialogArgs& a) -> zge::Node* {
          UILevelReliefDlg* d = UILevelReliefDlg::create();
          if (!d || !d->showDlg(dynamic_cast<tagGetCZinfoResultObj*>(a.record))) return nullptr;
          return d;
        },
        [] { return static_cast<bool>(UILevelReliefDlg::isShowed); });
  }
} g_registration;

using leveldlg::frameSprite;

int perDay() { return g_GlobalUnits.m_lReliefPerDay; }

void oneLineBox(const std::string& text) {
  if (UIMessageBox* box = UIMessageBox::create(text, "", true)) box->show();
}

// Lays the parts side by side from x, bottom-left anchored, and returns the x behind the last one
// so that a caller can go on from there. Parts 40 and 20 wide from x 0 land at 0 and 40, and 60 is
// returned. A null part takes no room, so a missing frame closes the gap.
float row(zge::Node* parent, float x, float y, std::initializer_list<zge::Node*> parts) {
  for (zge::Node* p : parts) {
    if (!p) continue;
    p->setAnchorPoint(zge::Vec2(0, 0));
    p->setPosition(x, y);
    parent->addChild(p);
    x += p->getContentSize().width;
  }
  return x;
}
}  // namespace

// The observers and the dialog count taken here are given back in the destructor. Both must stay
// paired: an observer left behind would let a late answer call into a destroyed dialog.
UILevelReliefDlg::UILevelReliefDlg() {
  zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(UILevelReliefDlg::notifyXiaodianChange), "MSG_UI_ANS_CHARGE");
  nc->addObserver(this, callfuncO_selector(UILevelReliefDlg::notifyRecevieTimesChange), "MSG_UI_ANS_LINGQU_INFOR");
  ModelDialog::dialogCreated();
}

UILevelReliefDlg::~UILevelReliefDlg() {
  ModelDialog::dialogDestroyed();
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  // Balances the retain in showDlg; m_record stays null when the offer was refused, so there is
  // nothing to release then.
  if (m_record) m_record->release();
}

UILevelReliefDlg* UILevelReliefDlg::create() { return zge::createAndInit<UILevelReliefDlg>(); }

bool UILevelReliefDlg::init() {
  if (!zge::Layer::init()) return false;
  return makeShade() != nullptr;
}

// The slot digit is appended straight to the user id, so user 1234 has the keys "12341" and
// "12342". Slot 1 holds the claims left, slot 2 the time of the last claim day.
std::string UILevelReliefDlg::counterKey(int slot) {
  char key[48];
  std::snprintf(key, sizeof key, "%ld%d", static_cast<long>(ownUserId()), slot);
  return key;
}

// Compares local dates as year * 10000 + month * 100 + day. 31 January 2024 gives 20240131 and 1
// February 20240201, so the month change counts as later. Two times on the same date are equal and
// give false, as does a clock set back to an earlier date.
bool UILevelReliefDlg::isLaterDay(int64_t stored, int64_t now) {
  auto dayNumber = [](int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return (static_cast<long>(tm.tm_year) + 1900) * 10000L + (tm.tm_mon + 1) * 100L + tm.tm_mday;
  };
  // One value for the whole date: a later day of an earlier month is not a new day.
  return dayNumber(now) > dayNumber(stored);
}

int UILevelReliefDlg::claimsLeftToday() {
  zge::UserDefault* s = zge::UserDefault::getInstance();
  int left = s->getIntegerForKey(counterKey(1).c_str(), perDay());
  // A user without a stored time gets 0, a date around the start of 1970. That is earlier than
  // today, so the first call gives the full daily number.
  const int64_t last = static_cast<int64_t>(s->getDoubleForKey(counterKey(2).c_str(), 0));
  if (isLaterDay(last, zge::Clock::now())) {
    left = perDay();
    s->setIntegerForKey(counterKey(1).c_str(), left);
  }
  return left;
}

// The menu has the parent's size and sits at its origin, so item positions can be given in the
// parent's own coordinates. It must also be added as a touch target of this modal layer. A null
// item gives null, and the parent stays unchanged.
zge::Menu* UILevelReliefDlg::menuWith(zge::MenuItemSprite* item, zge::Node* parent) {
  if (!item) return nullptr;
  zge::Menu* m = zge::Menu::createWithItem(item);
  m->setContentSize(parent->getContentSize());
  m->setPosition(0, 0);
  parent->addChild(m, 5);
  addTouchTarget(m);
  return m;
}

bool UILevelReliefDlg::showDlg(tagGetCZinfoResultObj* record) {
  if (!record || record->valid != 1) {
    zge::log("UILevelReliefDlg: no valid offer, nothing shown");
    return false;
  }
  // All refusals come before the first change of state, so a refused dialog has built nothing and
  // holds no record. The next check also refuses a second call on the same dialog, which would
  // overwrite the retained record and stack a second scene on the first.
  if (!OfferCopy::payableYuan(record->price, "UILevelReliefDlg")) return false;
  if (m_record) return false;
  m_record = record;
  m_record->retain();
  // Must be filled before setContentView, which takes the price, gold, bonus and coupon figures
  // from it.
  m_offer = OfferCopy::of(*record);
  m_text = sSDKName == "daiding" ? "满血复活使用联通计费" : m_offer.firstText;
  setContentView();
  runStageEntrance();
  // The rays wait 0.6 seconds, appear at scale 0 and grow to full size in one second. Only then
  // does the endless turn start, at 90 degrees per 5 seconds, a full round in 20. The callbacks
  // can hold the bare pointer because the actions run on that same node.
  if (m_rays)
    m_rays->runAction(zge::Sequence::create(
        zge::DelayTime::create(0.6f), zge::CallFunc::create([r = m_rays] {
          r->setVisible(true);
          r->setScale(0);
        }),
        zge::ScaleTo::create(1.0f, 1.0f),
        zge::CallFunc::create([r = m_rays] { r->runAction(zge::RepeatForever::create(zge::RotateBy::create(5.0f, 90))); })));
  scheduleUpdate();
  return true;
}

void UILevelReliefDlg::setContentView() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_mainLayer = leveldlg::makeStage(this);
  m_rays = leveldlg::makeRays(m_mainLayer);
  zge::Sprite* title = leveldlg::makeTitle(m_mainLayer, "UIPochan_title.png", 390);
  m_title = title;
  makeChairAndFace(m_mainLayer, title, false);
  makeBubble(zge::Color3B(121, 35, 1), false, 15, 170);
  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrameName("UIPochan_9_bg.png");
  panel->setContentSize(zge::Size(604, 360));
  panel->setAnchorPoint(zge::Vec2(0.5f, 1));
  panel->setPosition(win.width / 2, win.height * 380 / 640);
  panel->setVisible(false);
  m_mainLayer->addChild(panel, 1);
  m_panel = panel;
  const zge::Size ps(604, 360);

  m_closeItem = MyMenuItem::createMyMenuItem("UIPochan_x.png", "UIPochan_x.png", this,
                                             menu_selector(UILevelReliefDlg::onMenuCloseClicked));
  if (m_closeItem) {
    m_closeItem->setName("close");
    m_closeItem->setPosition(ps.width - m_closeItem->getContentSize().width / 2, ps.height - m_closeItem->getContentSize().height / 2);
    menuWith(m_closeItem, panel);
  }
  if (zge::Sprite* tip = frameSprite("UIPochan_bottom_tip.png")) {
    tip->setPosition(ps.width / 2, ps.height - 45);
    panel->addChild(tip, 1);
  }
  zge::Scale9Sprite* band = zge::Scale9Sprite::createWithSpriteFrameName("UILevelDlg_9_bg02.png");
  band->setContentSize(zge::Size(574, 90));
  band->setPosition(ps.width / 2, 190 + 45);
  panel->addChild(band, 1);
  char text[96];
  std::snprintf(text, sizeof text, "您拥有礼券\n%ld点", static_cast<long>(ownCoupons()));
  m_couponLabel = zge::LabelTTF::create(text, "Helvetica", 20, zge::Size(148, 90), zge::TextHAlignment::Center,
                                        zge::TextVAlignment::Center);
  m_couponLabel->setName("coupons");
  m_couponLabel->setColor(zge::Color3B(174, 61, 0));
  m_couponLabel->setPosition(74, 45);
  band->addChild(m_couponLabel, 1);
  m_exchangeItem = MyMenuItem::createMyMenuItem("UIPochan_btn_duihuan.png", "UIPochan_btn_duihuan.png", this,
                                                menu_selector(UILevelReliefDlg::onMenuExchangeClicked));
  if (m_exchangeItem) {
    m_exchangeItem->setName("exchange");
    m_exchangeItem->setPosition(148 + m_exchangeItem->getContentSize().width / 2 - 20, 45);
    menuWith(m_exchangeItem, band);
  }
  // Runs the daily reset before anything reads the count. refreshClaim at the end of this method
  // and on each frame reads the stored value directly and relies on this call.
  const int left = claimsLeftToday();
  if (left == perDay())
    std::snprintf(text, sizeof text, "每日可领取救济%ld次", static_cast<long>(left));
  else
    std::snprintf(text, sizeof text, "您本日还有%d次机会", left);
  m_claimsLabel = zge::LabelTTF::create(text, "Helvetica", 20, zge::Size(100, 100), zge::TextHAlignment::Center,
                                        zge::TextVAlignment::Center);
  m_claimsLabel->setName("claims");
  m_claimsLabel->setColor(zge::Color3B(174, 61, 0));
  m_claimsLabel->setPosition(287 + 74, 45 - 20 + 20);
  band->addChild(m_claimsLabel, 1);
  m_claimItem = MyMenuItem::createMyMenuItem("UIPochan_btn_jiuji.png", "UIPochan_btn_jiuji.png", this,
                                             menu_selector(UILevelReliefDlg::onMenuReliefClicked));
  if (m_claimItem) {
    m_claimItem->setName("claim");
    m_claimItem->setPosition(287 + 148 + m_claimItem->getContentSize().width / 2 - 10, 45);
    menuWith(m_claimItem, band);
  }

  zge::Node* block = zge::Node::create();
  block->setContentSize(zge::Size(420, 160));
  block->setPosition(25, 20);
  panel->addChild(block, 2);
  std::string second = m_offer.secondText;
  if (sSDKName == "lenovo") second = "如您有任何疑问, 请拨打免费客服电话: " + servicePhone();
  if (zge::LabelTTF* t = zge::LabelTTF::create(second, "Helvetica", 18, zge::Size(380, 0), zge::TextHAlignment::Left)) {
    t->setName("second-text");
    t->setColor(zge::Color3B(174, 61, 0));
    t->setAnchorPoint(zge::Vec2(0, 0));
    t->setPosition(0, -15);
    block->addChild(t);
  }
  if (zge::Sprite* gift = frameSprite("UIPochan_gift.png")) {
    gift->setAnchorPoint(zge::Vec2(0, 0));
    gift->setPosition(0, 40);
    block->addChild(gift);
  }
  zge::Sprite* give = frameSprite("UIRecharge_give.png");
  if (give) {
    give->setPosition(210, 80);
    block->addChild(give);
  }
  // Without gifts the bonus rows and the give picture drop out, and the price and gold row moves
  // down from y 120 to 75 to fill the space.
  const bool noGive = iLevelNonGive != 0;
  zge::Node* rows = zge::Node::create();
  rows->setPosition(420 - 20 - 170, 0);
  block->addChild(rows);
  zge::LabelAtlas* price = zge::LabelAtlas::create(std::to_string(m_offer.price), "num_pochan.png", 20, 23, '0');
  if (price) price->setName("price");
  // The end of the price row is the start of the gold row, with a gap of 5. Gold is shown in units
  // of 10000 by whole division, so 128000 appears as 12.
  const float px = row(rows, 0, noGive ? 75 : 120, {price, frameSprite("UIRecharge_yuan1.png")});
  row(rows, px + 5, noGive ? 75 : 120,
      {zge::LabelAtlas::create(std::to_string(m_offer.gold / 10000), "num_pochan.png", 20, 23, '0'),
       frameSprite("UIRecharge_w2.png"), frameSprite("UIRecharge_lab_gold2.png")});
  if (!noGive) {
    // The colon is not shown as punctuation. The atlas starts at '0', so ':' picks the glyph right
    // behind the '9', at index 10 of the number image.
    const float bx = row(rows, 0, 80,
                         {zge::LabelAtlas::create(":" + std::to_string(m_offer.bonusGold / 10000), "UILevelDlg_num_01.png", 20, 25, '0'),
                          frameSprite("UIRecharge_w1.png")});
    row(rows, bx + 15, 80, {frameSprite("UIRecharge_lab_gold1.png")});
    row(rows, 0, 50,
        {zge::LabelAtlas::create(":" + std::to_string(m_offer.coupons), "UILevelDlg_num_01.png", 20, 25, '0'),
         frameSprite("UIRecharge_xiaodian.png")});
  } else if (give) {
    give->setVisible(false);
  }
  zge::Node* buy = zge::Node::create();
  buy->setContentSize(zge::Size(150, 180));
  buy->setPosition(ps.width - 150 - (noGive ? 15 : 20), noGive ? 15 : 0);
  panel->addChild(buy, 2);
  m_buyItem = MyMenuItem::createMyMenuItem("UIPochan_btn_recevie.png", "UIPochan_btn_recevie.png", this,
                                           menu_selector(UILevelReliefDlg::onMenuRecevieClicked));
  if (m_buyItem) {
    m_buyItem->setName("buy");
    m_buyItem->setPosition(75, 90);
    menuWith(m_buyItem, buy);
  }
  if (ownCoupons() <= 0 && m_exchangeItem) m_exchangeItem->setEnabled(false);
  refreshClaim();
}

// Open only while the gold is under the line, a claim is left today and none is on its way:
// re-opening it every frame let a player with no claims left (or just refused) tap again.
void UILevelReliefDlg::refreshClaim() {
  if (!m_claimItem) return;
  // The deadline is -1 when no claim is open. A claim sent at clock 100 waits until 110; from 110
  // on the comparison fails, the deadline goes back to -1 and the button may open again without an
  // answer.
  const bool waiting = m_claimWaitingUntil >= 0 && zge::Clock::monotonic() < m_claimWaitingUntil;
  if (!waiting) m_claimWaitingUntil = -1;
  const zge::UserDefault* s = zge::UserDefault::getInstance();
  const int left = const_cast<zge::UserDefault*>(s)->getIntegerForKey(counterKey(1).c_str(), perDay());
  m_claimItem->setEnabled(ownGold() < g_GlobalUnits.m_lBankruptcyLine && left > 0 && !waiting);
}

void UILevelReliefDlg::update(float) { refreshClaim(); }

void UILevelReliefDlg::onMenuReliefClicked(zge::Ref*) {
  // A deadline of 0 or more means a claim is still on its way, so a second tap cannot send
  // another.
  if (m_dismissed || m_claimWaitingUntil >= 0) return;
  ZV_Music::playButtonSound();
  LockSceneLayer::instance()->LockScene(10);
  if (!reconnectLogin()) {
    zge::log("UILevelReliefDlg: login server unreachable, no claim sent");
    return;
  }
  // Set only after the login succeeded, so that an unreachable server does not start the wait. The
  // refreshClaim call below then closes the button at once instead of on the next frame.
  m_claimWaitingUntil = zge::Clock::monotonic() + kClaimWait;
  EntityMgr::instance()->getDispatch()->sendGetPCConfigPacket();
  refreshClaim();
}

void UILevelReliefDlg::onMenuExchangeClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  LockSceneLayer::instance()->LockScene(10);
  if (!reconnectLogin()) {
    zge::log("UILevelReliefDlg: login server unreachable, no exchange sent");
    return;
  }
  // The dialog stays open; notifyXiaodianChange brings the coupon label up to date when the answer
  // arrives.
  EntityMgr::instance()->getDispatch()->sendChargePacket(1, "兑换金币");
}

void UILevelReliefDlg::onMenuRecevieClicked(zge::Ref*) {
  if (m_bought || m_dismissed) return;
  // Set before the payment call, so a second tap cannot start the same purchase twice. dissmiss
  // comes last because the call still needs m_offer.
  m_bought = true;
  ZV_Music::playButtonSound();
  LockSceneLayer::instance()->LockScene(1);
  zjava::recharge(1, 370, static_cast<int>(ownUserId()), static_cast<float>(m_offer.price), m_offer.productText().c_str());
  dissmiss();
}

void UILevelReliefDlg::onMenuCloseClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
}

void UILevelReliefDlg::keyBackClicked() { onMenuCloseClicked(nullptr); }
void UILevelReliefDlg::onOutsideTap() { onMenuCloseClicked(nullptr); }

// Swells the scene to 1.25 and shrinks it to nothing, half a second in all, and then closes
// through dissmiss. If the dialog was closed by another way in between, the flag there makes the
// late call harmless. Without a scene it closes directly.
void UILevelReliefDlg::levelDismiss() {
  if (!m_mainLayer) return dissmiss();
  m_mainLayer->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.25f), zge::ScaleTo::create(0.25f, 0.0f),
                                               zge::CallFunc::create([this] { dissmiss(); })));
}

void UILevelReliefDlg::dissmiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  LockSceneLayer::instance()->UnLockScene();
  // Needs the parent, so it has to come before the removal. The local reference below keeps the
  // object alive until the method returns, even if the parent held the last one.
  if (s_setChargeShow) s_setChargeShow(getParent(), true);
  zge::RefPtr<zge::Node> self(this);
  removeFromParentAndCleanup(true);
}

void UILevelReliefDlg::notifyRecevieTimesChange(zge::Ref* object) {
  auto* r = dynamic_cast<tagGetPCinfoResultObj*>(object);
  if (!r) return;
  // Any answer ends the wait, whether the claim was granted or refused. The button is closed here,
  // and the next update decides afresh from the gold and the stored count.
  m_claimWaitingUntil = -1;
  char first[sizeof r->text1];
  std::snprintf(first, sizeof first, "%s", r->text1);
  if (m_claimsLabel) m_claimsLabel->setString(first);
  if (m_claimItem) m_claimItem->setEnabled(false);
  // Code 1 means the claim was granted. It adds one to a tally kept per user in the local config,
  // which is separate from the daily count under counterKey. With any other code the server's text
  // is shown in a box as well as in the label.
  if (r->lErrCode == 1) {
    const std::string key = localConfigKey(static_cast<long>(ownUserId()), 8);
    const int claims = readLocalConfigInt(key, 0);
    writeLocalConfigValue(key, std::to_string(claims + 1));
    oneLineBox("领取救济成功!");
  } else {
    oneLineBox(first);
  }
}

void UILevelReliefDlg::notifyXiaodianChange(zge::Ref* object) {
  auto* r = dynamic_cast<tagChargeObj*>(object);
  if (!r) return;
  char text[96];
  // The number comes from ownCoupons(), not from the answer, so the user's own figure has to be
  // current before this notification is posted. The label is renewed for every result, but only
  // result 0 brings up the success box.
  std::snprintf(text, sizeof text, "您拥有礼券\n%ld点", static_cast<long>(ownCoupons()));
  if (m_couponLabel) m_couponLabel->setString(text);
  if (ownCoupons() <= 0 && m_exchangeItem) m_exchangeItem->setEnabled(false);
  if (r->result == 0) oneLineBox("兑换礼券成功!");
}
