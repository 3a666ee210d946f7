/*
 * Shows one recharge offer as a modal layer: a shade over the window and a panel with the price,
 * the gold, a fee line, a close button and a buy button. SoonRechageDlgWith(), reached directly or
 * through the registration, copies the offer and builds the whole panel at once. The layer claims
 * the touches itself and passes them to the menu that accepted them, or closes on a tap outside
 * the panel. Buying, closing and Back all end in dissmiss().
 */
#include "shop/SoonRechageDlg.h"

#include <climits>
#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/java/JavaPart.h"
#include "shop/ShopDialogKit.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/NotifyRecords.h"

bool SoonRechageDlg::isShowed = false;

namespace {
const char* const kBold = "HelveticaNeue-Bold";
using shopdlg::frame;

struct Registration {
  Registration() {
    // A missing record, or one of another type, comes out of the dynamic_cast as null, and
    // SoonRechageDlgWith() then opens nothing.
    DialogRegistry::set(
        "SoonRechageDlg",
        [](const DialogArgs& a) -> zge::Node* {
          const zge::Size win = zge::Director::getInstance()->getWinSize();
          return SoonRechageDlg::SoonRechageDlgWith({win.width / 2, win.height / 2},
                                                    dynamic_cast<tagGetCZinfoResultObj*>(a.record));
        },
        [] { return SoonRechageDlg::isShowed; });
  }
} g_registration;
}  // namespace

SoonRechageDlg* SoonRechageDlg::SoonRechageDlgWith(const zge::Vec2& position, tagGetCZinfoResultObj* offer) {
  if (!offer) return nullptr;
  auto* d = new SoonRechageDlg();
  // initWith() can fail only before it sets isShowed, so deleting the layer here leaves the flag
  // as it was.
  if (!d->initWith(position, *offer)) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

bool SoonRechageDlg::initWith(const zge::Vec2& position, const tagGetCZinfoResultObj& offer) {
  if (!zge::Layer::init()) return false;
  m_offer = OfferCopy::of(offer);
  isShowed = true;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  addChild(zge::LayerColor::create({0, 0, 0, 180}, win.width, win.height), -1);
  m_panel = zge::Node::create();
  m_panel->setPosition(position);
  addChild(m_panel, 1);
  m_back = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("box_red_back.png"));
  m_back->setContentSize({468, 300});
  m_panel->addChild(m_back);
  zge::Sprite* title = frame("kc_kssjlb_title.png");
  title->setPosition(0, 130);
  m_panel->addChild(title, 1);
  m_close = zge::Menu::createWithItem(
      MyMenuItem::createMyMenuItem("ui_guanb0.png", "ui_guanb0.png", this, menu_selector(SoonRechageDlg::closeBox)));
  m_close->setPosition(210, 120);
  m_panel->addChild(m_close, 2);
  auto* text = zge::LabelTTF::create(m_offer.firstText, kBold, 20, {420, 0}, zge::TextHAlignment::Center);
  text->setPosition(0, 70);
  m_panel->addChild(text, 1);
  char buf[160];
  std::snprintf(buf, sizeof buf, "现价：%ld元 = ", static_cast<long>(m_offer.price));
  auto* price = zge::LabelTTF::create(buf, kBold, 20);
  // Anchored on its right edge, so a longer price grows to the left, away from the gold figure at
  // x 0.
  price->setAnchorPoint({1, 0.5f});
  price->setPosition(-40, 20);
  m_panel->addChild(price, 1);
  // Counted in units of ten thousand, rounded down: 125000 gold shows as 12.
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(m_offer.gold / 10000));
  auto* gold = zge::LabelTTF::create(buf, kBold, 20);
  gold->setPosition(0, 20);
  m_panel->addChild(gold, 1);
  zge::Sprite* wan = frame("box_wan.png");
  wan->setPosition(25, 20);
  m_panel->addChild(wan, 1);
  zge::Sprite* jinbi = frame("box_jinbi.png");
  jinbi->setPosition(60, 20);
  m_panel->addChild(jinbi, 1);
  zge::Sprite* line = frame("kc_line.png");
  line->setPosition(0, -10);
  m_panel->addChild(line, 1);
  std::snprintf(buf, sizeof buf, "礼包资费%ld元，如有疑问请联系: ", static_cast<long>(m_offer.price));
  auto* fee = zge::LabelTTF::create(std::string(buf) + servicePhone(), kBold, 16);
  fee->setPosition(0, -40);
  m_panel->addChild(fee, 1);
  m_buy = zge::Menu::createWithItem(
      MyMenuItem::createMyMenuItem("box_ok_btn.png", "box_ok_btn.png", this, menu_selector(SoonRechageDlg::mslingqu)));
  m_buy->setPosition(0, -100);
  m_panel->addChild(m_buy, 2);
  setKeypadEnabled(true);
  return true;
}

void SoonRechageDlg::mslingqu(zge::Ref*) {
  zge::log("马上领取，按钮！");
  // A price that payableYuan() turns down starts no recharge, but the dialog closes all the same.
  if (OfferCopy::payableYuan(m_offer.price, "SoonRechageDlg")) {
    const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
    zjava::JavaPart::get()->recharge(1, 370, u ? static_cast<int>(u->dwUserID) : 0, static_cast<float>(m_offer.price),
                                     m_offer.productText());
  }
  dissmiss();
}

void SoonRechageDlg::closeBox(zge::Ref*) {
  ZV_Music::playButtonSound();
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  dissmiss();
}

void SoonRechageDlg::dissmiss() {
  // A button, Back and an outside tap can all ask to close; m_done lets the first one through.
  if (m_done) return;
  m_done = true;
  setKeypadEnabled(false);
  isShowed = false;
  removeFromParentAndCleanup(true);
}

void SoonRechageDlg::onEnter() { shopdlg::enterTakingTouches(this); }

void SoonRechageDlg::onExit() {
  // Covers the layer leaving together with its scene or parent, when dissmiss() has not run.
  isShowed = false;
  shopdlg::exitTakingTouches(this);
}

bool SoonRechageDlg::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  // Close is asked first, and buy only if close refused, so a touch belongs to one menu at most.
  // Returning true even when both refuse keeps the moved and ended calls coming, which the outside
  // tap needs.
  m_tookClose = m_close->ccTouchBegan(touch, event);
  m_tookBuy = !m_tookClose && m_buy->ccTouchBegan(touch, event);
  return true;
}

void SoonRechageDlg::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  if (m_tookClose) m_close->ccTouchMoved(touch, event);
  if (m_tookBuy) m_buy->ccTouchMoved(touch, event);
}

void SoonRechageDlg::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  // Copied and cleared before forwarding, because a menu's callback may dismiss the layer. If
  // either is set, the outside test below stops before it reads a member.
  const bool c = m_tookClose, b = m_tookBuy;
  m_tookClose = m_tookBuy = false;
  if (c) m_close->ccTouchEnded(touch, event);
  if (b) m_buy->ccTouchEnded(touch, event);
  // m_back is a child of m_panel, so its box is in panel coordinates and the touch has to be
  // converted to them first.
  if (!c && !b && !m_done && !m_back->getBoundingBox().containsPoint(m_panel->convertToNodeSpace(touch->getLocation())))
    closeBox(nullptr);
}

void SoonRechageDlg::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  if (m_tookClose) m_close->ccTouchCancelled(touch, event);
  if (m_tookBuy) m_buy->ccTouchCancelled(touch, event);
  m_tookClose = m_tookBuy = false;
}
