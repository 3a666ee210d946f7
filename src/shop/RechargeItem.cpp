/*
 * Turns one product record into a shop cell, choosing pictures, texts and button state from its
 * price in fen and its amounts. The record's pointer is kept and also attached to the buy button,
 * which is how the shop's click handler learns what was tapped. The layout happens once in
 * initItem(); a changed record needs a new cell.
 */
#include "shop/RechargeItem.h"

#include <cstdio>
#include <cstring>

#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Label.h"
#include "shop/RechargeLayer.h"
#include "shop/ShopDialogKit.h"
#include "zv_myclass/MyMenuItem.h"

namespace {
// A digit atlas, or a plain label when its picture is missing.
zge::Node* digits(const std::string& text, const char* file, unsigned w, unsigned h) {
  if (zge::LabelAtlas* a = zge::LabelAtlas::create(text, file, w, h, '0')) return a;
  return zge::LabelTTF::create(text, "HelveticaNeue-Bold", static_cast<float>(h));
}
using shopdlg::frame;
const char* const kBold = "HelveticaNeue-Bold";
}  // namespace

RechargeItem* RechargeItem::create(tagCZCITYResult* record, int rechargeType, bool flipped, zge::Ref* target,
                                   zge::SEL_MenuHandler selector, int cardType) {
  if (!record) return nullptr;
  auto* item = new RechargeItem();
  if (!item->initItem(record, rechargeType, flipped, target, selector, cardType)) {
    delete item;
    return nullptr;
  }
  item->autorelease();
  return item;
}

// 100 fen make a yuan, so 100 passes and 99 does not, even when the record is marked buyable.
bool RechargeItem::offersPurchase(const tagCZCITYResult& r) { return r.lCanBuy != 0 && r.lPrice >= 100; }

// The cents keep their place value: 1200 gives "12", 150 gives "1=5" and 105 gives "1=05". Without
// the two-digit form 105 would read like 150. Below 100 the number is in jiao, so 50 gives "5". A
// null unitFrame is allowed.
std::string RechargeItem::priceText(int32_t fen, std::string* unitFrame) {
  char buf[32];
  if (fen > 99) {
    if (unitFrame) *unitFrame = "rec_img_yuan.png";
    const long yuan = fen / 100, rest = fen % 100;
    if (rest == 0)
      std::snprintf(buf, sizeof buf, "%ld", yuan);
    else if (rest % 10 == 0)
      std::snprintf(buf, sizeof buf, "%ld=%ld", yuan, rest / 10);
    else
      std::snprintf(buf, sizeof buf, "%ld=%02ld", yuan, rest);
    return buf;
  }
  if (unitFrame) *unitFrame = "rec_img_jiao.png";
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(fen / 10));
  return buf;
}

// The first match wins, so the thresholds must stay in falling order: 2500 fails the 3000 test and
// takes the picture for 2000. Anything under 10 fen, including a record zeroed by the price cap,
// gets the unavailable picture.
const char* RechargeItem::goldPicture(int32_t fen) {
  if (fen >= 3000) return "rec_gold_500.png";
  if (fen >= 2000) return "rec_gold_100.png";
  if (fen >= 1000) return "rec_gold_50.png";
  if (fen >= 500) return "rec_gold_30.png";
  if (fen >= 200) return "rec_gold_10.png";
  if (fen >= 10) return "rec_gold_5.png";
  return "rec_img_zanque.png";
}

bool RechargeItem::initItem(tagCZCITYResult* record, int rechargeType, bool flipped, zge::Ref* target,
                            zge::SEL_MenuHandler selector, int cardType) {
  if (!record || !zge::Layer::init()) return false;
  m_record = record;
  m_rechargeType = rechargeType;
  m_background = frame("rec_img_gz.png");
  m_background->setFlipX(flipped);
  addChild(m_background);
  setContentSize(m_background->getContentSize());

  // A product under a yuan or not for sale is shown but never offered: the bridge would round it.
  const bool offered = offersPurchase(*record);
  if (offered) {
    m_buy = MyMenuItem::createMyMenuItem("rec_btn_buy.png", "rec_btn_buy.png", target, selector);
  } else {
    m_buy = MyMenuItem::createMyMenuItem("rec_btn_zanque.png", "rec_btn_zanque.png", target, selector);
    // The button is disabled but still built, so the code below can use it in both cases.
    m_buy->setEnabled(false);
  }
  // The shop's click handler receives just the button and reads the record back from here.
  m_buy->setUserObject(record);
  m_buy->setName(std::string("buy:") + matchText(record->szName));
  zge::Menu* menu = zge::Menu::createWithItem(m_buy);
  // The shop layer claims touches at -200, so the button has to be asked before it or it would not
  // get its tap.
  menu->setHandlerPriority(-201);
  menu->setPosition(flipped ? 5 : -5, -99);
  addChild(menu, 2);

  zge::Sprite* gold = frame(goldPicture(record->lPrice));
  gold->setAnchorPoint({0.5f, 0});
  gold->setPosition(0, -75);
  addChild(gold, 1);

  // A price of zero leaves out both the amount and the price, so a capped product shows its
  // pictures and a disabled button.
  if (record->lPrice > 0) {
    char text[32];
    // Gold is shown in units of ten thousand: 60000 becomes "6", and the remainder is dropped.
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(record->lGold / 10000));
    auto* amount = digits(text, "rec_left_gold_number.png", 20, 25);
    zge::Sprite* wan = frame("rec_font_w.png");
    zge::Sprite* jinbi = frame("rec_font_jinbi.png");
    const float w = amount->getContentSize().width + wan->getContentSize().width + jinbi->getContentSize().width;
    // Centres three pieces as one row. With widths 40, 20 and 60 the row is 120 wide, and the
    // pieces start at -60, -20 and 0.
    float x = -w / 2;
    for (zge::Node* n : {static_cast<zge::Node*>(amount), static_cast<zge::Node*>(wan), static_cast<zge::Node*>(jinbi)}) {
      n->setAnchorPoint({0, 0.5f});
      n->setPosition(x, -45);
      x += n->getContentSize().width;
      addChild(n, 3);
    }
    std::string unit;
    const std::string price = priceText(record->lPrice, &unit);
    auto* priceLabel = digits(price, "rec_price_number.png", 20, 25);
    zge::Sprite* unitSprite = frame(unit.c_str());
    const float pw = priceLabel->getContentSize().width + unitSprite->getContentSize().width;
    priceLabel->setAnchorPoint({0, 0.5f});
    priceLabel->setPosition(-pw / 2, 60);
    unitSprite->setAnchorPoint({0, 0.5f});
    unitSprite->setPosition(-pw / 2 + priceLabel->getContentSize().width, 60);
    addChild(priceLabel, 3);
    addChild(unitSprite, 3);
  }

  if (record->lGiveGold > 0 || record->lCoupons != 0) {
    const bool oppo = sSDKName == "smsoppo";
    zge::Sprite* badge = frame("rec_img_jiasong.png");
    badge->setPosition(95, oppo ? -7 : -15);
    addChild(badge, 4);
    const zge::Size bs = badge->getContentSize();
    // Lines are stacked downwards from 65 percent of the badge's height. The step of 22 is taken
    // only after a gold line, so coupons alone move up into the first place.
    float y = bs.height * 0.65f;
    if (record->lGiveGold >= 1) {
      char t[48];
      std::snprintf(t, sizeof t, "+%ldW金币", static_cast<long>(record->lGiveGold / 10000));
      auto* l = zge::LabelTTF::create(t, kBold, oppo ? 19 : 18);
      l->setPosition(bs.width / 2, y);
      badge->addChild(l);
      y -= 22;
    }
    if (record->lCoupons > 0) {
      char t[48];
      std::snprintf(t, sizeof t, "+%ld礼券", static_cast<long>(record->lCoupons));
      auto* l = zge::LabelTTF::create(t, kBold, oppo ? 19 : 18);
      l->setPosition(bs.width / 2, y);
      badge->addChild(l);
    }
  }

  // The test keeps cardType within the table, whose entry 0 is a filler that is not used.
  if (rechargeType == 4 && (cardType == 1 || cardType == 2 || cardType == 3)) {
    static const char* const badges[] = {"", "rec_img_dh.png", "rec_img_yx.png", "rec_img_zvk.png"};
    zge::Sprite* card = frame(badges[cardType]);
    card->setPosition(flipped ? -80 : -90, -55);
    addChild(card, 4);
  }
  return true;
}

float RechargeItem::getItemWidth() const { return m_background ? m_background->getContentSize().width : 0; }

void RechargeItem::setClickCallBack(zge::Ref* target, zge::SEL_MenuHandler selector) {
  // Replaces the handler only; a disabled button stays disabled.
  if (m_buy) m_buy->setTarget(target, selector);
}
