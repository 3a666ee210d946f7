#include "shop/CanTongJiangJiDialog.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/NotifyRecords.h"

ShownCount CanTongJiangJiDialog::isShowed;

namespace {
const char* const kFont = "Helvetica";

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

int ownGender() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->cbGender : 1;
}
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
  layer->removeAllChildren();
  const zge::Size s = layer->getContentSize();
  const int gender = ownGender();
  const int level = ownLevel();
  if (GraySprite* bg = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_bg.png"))) {
    bg->setGray(1);
    bg->setScale(1.3f);
    bg->setPosition(s.width / 2, s.height / 2);
    layer->addChild(bg);
  }
  if (GraySprite* sd = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_sd.png"))) {
    sd->setGray(1);
    sd->setPosition(s.width / 2, s.height - 90);
    layer->addChild(sd, 10);
  }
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
    for (int i = 1; i <= 7; ++i) {
      const std::string name = CGlobalMath::getUserLevel(i, gender);
      GraySprite* b = GraySprite::createWithSpriteFrame(spriteFrame(name.c_str()));
      if (!b) continue;
      b->setGray(1);
      b->setScale(0.5f);
      b->setColor(zge::Color3B(100, 100, 100));
      const float x = i <= 5 ? w * i / 8 - w / 25 : i == 6 ? w * 6 / 8 : w * 7 / 8 + w / 30;
      b->setPosition(x, 35);
      strip->addChild(b);
      m_badges[i - 1] = b;
    }
    const int shown = level < 1 ? 1 : level;
    if (m_badges[shown - 1]) m_badges[shown - 1]->setScale(0.8f);
  }
  if (zge::Scale9Sprite* box = zge::Scale9Sprite::createWithSpriteFrameName("ctpc_img_wzd.png")) {
    box->setContentSize(zge::Size(480, 80));
    box->setColor(zge::Color3B(100, 100, 100));
    box->setPosition(s.width / 2, titleBottom - 55 - 40);
    layer->addChild(box, 10);
    char text[512];
    std::snprintf(text, sizeof text, "您的金币不足，降到%s级，底分下降！礼券减少%s%s", levelTitle(level, gender).c_str(),
                  m_offer.firstText.c_str(), m_offer.secondText.c_str());
    if (zge::LabelTTF* label =
            zge::LabelTTF::create(text, kFont, 18, zge::Size(480, 80), zge::TextHAlignment::Left, zge::TextVAlignment::Center)) {
      label->setName("offer-text");
      label->setColor(zge::Color3B(76, 76, 76));
      label->setPosition(240, 40);
      box->addChild(label, 100);
    }
  }
  if (ImageButton* go = ImageButton::create("cpjj_btn_jjyx.png", "cpjj_btn_jjyx.png", this,
                                            menu_selector(PainfulBankruptcyDialog::dismiss), -2)) {
    go->setName("continue");
    go->setPosition(s.width / 2 - 140, -60);
    layer->addChild(go, 30);
  }
  if (ImageButton* buy = ImageButton::create("ctjj_btn_jbhf.png", "ctjj_btn_jbhf.png", this,
                                             menu_selector(PainfulBankruptcyDialog::onManXueFuHuo), -2)) {
    buy->setName("buy");
    buy->setPosition(s.width / 2 + 140, -60);
    layer->addChild(buy, 30);
  }
  addGoods(layer, 35);
  ZV_Music::playJiangjiSound(gender);
}
