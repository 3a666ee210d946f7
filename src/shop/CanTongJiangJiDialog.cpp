/*
 * Draws the level-down offer inside the box inherited from PainfulBankruptcyDialog. create hands
 * the record to the base's initWithRecord, and show opens the box at its fixed size. content then
 * builds the picture, title, badge strip, sentence, buttons and goods, using the player's own
 * gender and level and the texts in m_offer.
 */
#include "shop/CanTongJiangJiDialog.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "shop/LevelDialogKit.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/NotifyRecords.h"

ShownCount CanTongJiangJiDialog::isShowed;

namespace {
struct Registration {
  Registration() {
    DialogRegistry::set(
        "CanTongJiangJiDialog",
        [](const DialogArgs& a) -> zge::Node* {
          CanTongJiangJiDialog* d = CanTongJiangJiDialog::create(dynamic_cast<tagGetCZinfoResultObj*>(a.record));
          if (d) d->show();
          return d;
        },
        [] { return static_cast<bool>(CanTongJiangJiDialog::isShowed); });
  }
} g_registration;

// Without user data the gender counts as 1.
int ownGender() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->cbGender : 1;
}
// The level follows from the gold held, measured against the thresholds; without user data the
// gold counts as 0.
int ownLevel() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return levelByScore(g_GlobalUnits.levelThresholds(), u ? u->lGold : 0);
}
}  // namespace

CanTongJiangJiDialog* CanTongJiangJiDialog::create(tagGetCZinfoResultObj* record) {
  auto* d = new CanTongJiangJiDialog();
  if (!d->initWithRecord(record, "CanTongJiangJiDialog")) {
    d->m_noPurchase = false;
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

// Only levels 6 and 7 differ by gender, where any value but 1 takes the second title. Levels 0, 1
// and those outside the range share the default.
std::string CanTongJiangJiDialog::levelTitle(int level, int gender) {
  const bool male = gender == 1;
  switch (level) {
    case 2: return "屌丝";
    case 3: return "凤凰";
    case 4: return "小资";
    case 5: return "土豪";
    case 6: return male ? "高富帅" : "白富美";
    case 7: return male ? "男神" : "女神";
    default: return "小白";
  }
}

void CanTongJiangJiDialog::show() { showIn(zge::Size(543, 350)); }

void CanTongJiangJiDialog::content(zge::Node* layer) {
  // Emptying the layer first lets the content be built again without doubling.
  layer->removeAllChildren();
  const zge::Size s = layer->getContentSize();
  const int gender = ownGender();
  const int level = ownLevel();
  addBackdrop(layer);
  if (GraySprite* sd = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_sd.png"))) {
    sd->setGray(1);
    sd->setPosition(s.width / 2, s.height - 90);
    layer->addChild(sd, 10);
  }
  // The text hangs from the title's lower edge. With a layer 350 high and a title 40 high this
  // goes from 220 to 200, and the text is placed at 105; without the picture it stays at 220.
  float titleBottom = s.height - 130;
  if (GraySprite* title = GraySprite::createWithSpriteFrame(spriteFrame("ctjj_img_kljj.png"))) {
    title->setGray(1);
    title->setPosition(s.width / 2, s.height - 130);
    layer->addChild(title, 10);
    titleBottom -= title->getContentSize().height / 2;
  }
  if (zge::Scale9Sprite* strip = zge::Scale9Sprite::createWithSpriteFrameName("UILevelDown_9_bg03.png")) {
    const float w = s.width - 30;
    strip->setContentSize(zge::Size(w, 70));
    strip->setColor(zge::Color3B(100, 100, 100));
    strip->setPosition(s.width / 2, s.height - 35);
    layer->addChild(strip, 10);
    leveldlg::addBadges(strip, w, gender, m_badges, leveldlg::grayBadge);
    // Level 0 marks the first badge, as level 1 does; otherwise the index would be -1.
    const int shown = level < 1 ? 1 : level;
    if (m_badges[shown - 1]) m_badges[shown - 1]->setScale(0.8f);
  }
  char text[512];
  std::snprintf(text, sizeof text, "您的金币不足，降到%s级，底分下降！礼券减少%s%s", levelTitle(level, gender).c_str(),
                m_offer.firstText.c_str(), m_offer.secondText.c_str());
  addOfferText(layer, text, 18, 80, titleBottom - 55 - 40);
  addButtons(layer, "cpjj_btn_jjyx.png", "ctjj_btn_jbhf.png");
  addGoods(layer, 35);
  ZV_Music::playJiangjiSound(gender);
}
