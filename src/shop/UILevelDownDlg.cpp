#include "shop/UILevelDownDlg.h"

#include <cstdio>
#include <cstring>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/RoomFrame.h"

ShownCount UILevelDownDlg::isShowed;

namespace {
struct Registration {
  Registration() {
    DialogRegistry::set(
        "UILevelDownDlg",
        [](const DialogArgs& a) -> zge::Node* {
          auto* r = dynamic_cast<tagPCLevelReusltObj*>(a.record);
          if (!r) return nullptr;
          UILevelDownDlg* d = UILevelDownDlg::create();
          if (d) d->showDlg(*r);
          return d;
        },
        [] { return static_cast<bool>(UILevelDownDlg::isShowed); });
  }
} g_registration;

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }
}  // namespace

UILevelDownDlg* UILevelDownDlg::create() { return zge::createAndInit<UILevelDownDlg>(); }

bool UILevelDownDlg::init() {
  if (!zge::Layer::init()) return false;
  return makeShade() != nullptr;
}

void UILevelDownDlg::fillFromTable(tagPCLevelReusltObj& r, int before, int local) {
  r.kind = 1;
  r.value148 = local - before;
  if (before <= 2)
    r.value144 = 80;
  else if (before == 3)
    r.value144 = 75;
  else if (before == 4)
    r.value144 = 70;
  else if (before == 5)
    r.value144 = 60;
  else if (before == 6)
    r.value144 = 55;
  else if (before == 7)
    r.value144 = 50;
}

std::string UILevelDownDlg::getUserLevelLab(int level, int gender) {
  char name[64];
  std::snprintf(name, sizeof name, "UILevelDlg_lab_level%d%s_1.png", level,
                level > 5 ? (gender == 1 ? "_nan" : "_nv") : "");
  return name;
}

void UILevelDownDlg::showDlg(const tagPCLevelReusltObj& record) {
  m_record.result = record.result;
  m_record.value4 = record.value4;
  m_record.kind = record.kind;
  std::memcpy(m_record.text, record.text, sizeof m_record.text);
  m_record.text[sizeof m_record.text - 1] = 0;
  m_record.value140 = record.value140;
  m_record.value144 = record.value144;
  m_record.value148 = record.value148;
  ZV_Music::pauseBGM();
  m_musicPaused = true;
  ZV_Music::playJiangjiSound(ownGender());
  fillFromTable(m_record, RoomFrame::s_beforeLevel, RoomFrame::s_localLevel);
  m_text = m_record.text;
  buildScene();
  runStageEntrance();
  const int before = RoomFrame::s_beforeLevel, now = RoomFrame::s_localLevel;
  if (before >= 1 && before <= 7 && now >= 1 && now <= 7) {
    if (GraySprite* old = m_badges[before - 1])
      old->runAction(zge::Sequence::create(zge::DelayTime::create(0.6f), zge::TintTo::create(0.4f, 255, 255, 255),
                                           zge::TintTo::create(0.4f, 100, 100, 100)));
    if (GraySprite* fresh = m_badges[now - 1])
      fresh->runAction(zge::Sequence::create(
          zge::DelayTime::create(0.6f),
          zge::Spawn::create(zge::ScaleTo::create(0.5f, 1.2f), zge::TintTo::create(0.5f, 255, 255, 255)),
          zge::ScaleTo::create(0.5f, 1.0f), zge::CallFunc::create([fresh] { fresh->setGray(1); })));
  }
}

void UILevelDownDlg::buildScene() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const int gender = ownGender();
  m_mainLayer = zge::Layer::create();
  m_mainLayer->setVisible(false);
  addChild(m_mainLayer, 1);
  zge::Sprite* title = frameSprite("lm_jj_title.png");
  title->setPosition(win.width / 2, win.height * 400 / 640);
  title->setVisible(false);
  m_mainLayer->addChild(title, 3);
  m_title = title;
  makeChairAndFace(m_mainLayer, title, true);
  makeBubble(zge::Color3B(255, 255, 255), true, 10, 170);

  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrameName("UILevelDlg_9_bg01.png");
  panel->setContentSize(zge::Size(500, 310));
  panel->setAnchorPoint(zge::Vec2(0.5f, 1));
  panel->setPosition(win.width / 2, win.height * 355 / 640);
  panel->setVisible(false);
  m_mainLayer->addChild(panel, 1);
  m_panel = panel;
  const zge::Size ps = panel->getContentSize();
  zge::Scale9Sprite* strip = zge::Scale9Sprite::createWithSpriteFrameName("UILevelDown_9_bg03.png");
  const float sw = ps.width + 10;
  strip->setContentSize(zge::Size(sw, 70));
  strip->setPosition(ps.width / 2, ps.height - 10 - 35);
  panel->addChild(strip, 1);
  for (int i = 1; i <= 7; ++i) {
    const std::string name = CGlobalMath::getUserLevel(i, gender);
    GraySprite* b = GraySprite::createWithSpriteFrame(spriteFrame(name.c_str()));
    if (!b) continue;
    b->setGray(1);
    b->setScale(0.5f);
    b->setColor(zge::Color3B(100, 100, 100));
    const float x = i <= 5 ? sw * i / 8 - sw / 25 : i == 6 ? sw * 6 / 8 : sw * 7 / 8 + sw / 30;
    b->setPosition(x, 35);
    strip->addChild(b);
    m_badges[i - 1] = b;
  }
  zge::Node* content = zge::Node::create();
  content->setContentSize(zge::Size(470, 140));
  content->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  content->ignoreAnchorPointForPosition(false);
  content->setPosition(ps.width / 2, ps.height / 2 + 20);
  panel->addChild(content, 2);
  if (zge::Scale9Sprite* back = zge::Scale9Sprite::createWithSpriteFrameName("UILevelDown_9_bg02.png")) {
    back->setContentSize(zge::Size(470, 140));
    back->setPosition(235, 70);
    content->addChild(back);
  }
  if (zge::Sprite* icon = frameSprite("UILevelDown_jiangji_icon.png")) {
    icon->setPosition(80, 78);
    content->addChild(icon, 1);
  }
  zge::Sprite* pre = frameSprite("UILevelDown_lab_jiangji_pre.png");
  const std::string labName = getUserLevelLab(ownLevel(), gender);
  zge::Sprite* lab = frameSprite(labName.c_str());
  if (pre && lab) {
    const float w = pre->getContentSize().width + lab->getContentSize().width;
    pre->setAnchorPoint(zge::Vec2(0, 0));
    pre->setPosition(80 - w / 2, 15);
    lab->setAnchorPoint(zge::Vec2(0, 0));
    lab->setPosition(80 - w / 2 + pre->getContentSize().width, 15);
    lab->setName("level-label");
    content->addChild(pre, 1);
    content->addChild(lab, 1);
  }
  if (zge::Sprite* line = frameSprite("UILevelDown_line.png")) {
    line->setPosition(160, 70);
    content->addChild(line, 1);
  }
  if (zge::Sprite* score = frameSprite("UILevelDown_lab_score.png")) {
    score->setAnchorPoint(zge::Vec2(0, 0.5f));
    score->setPosition(190, 90);
    content->addChild(score, 1);
    if (zge::Sprite* cry = frameSprite("UILevelDlg_lab_cry.png")) {
      cry->setAnchorPoint(zge::Vec2(0, 0.5f));
      cry->setPosition(190 + score->getContentSize().width + 8, 90);
      content->addChild(cry, 1);
    }
  }
  if (zge::Sprite* coupons = frameSprite("UILevelDown_lab_xiaodian.png")) {
    coupons->setAnchorPoint(zge::Vec2(0, 0.5f));
    coupons->setPosition(190, 40);
    content->addChild(coupons, 1);
    const std::string text = ":" + std::to_string(m_record.value144) + "<";
    if (zge::LabelAtlas* n = zge::LabelAtlas::create(text, "UILevelDown_num_01.png", 20, 25, '0')) {
      n->setName("second-figure");
      n->setAnchorPoint(zge::Vec2(0, 0.5f));
      n->setPosition(190 + coupons->getContentSize().width + 8, 35);
      content->addChild(n, 1);
    }
  }
  if (zge::LabelTTF* hint = zge::LabelTTF::create("手气不好？没关系！商城可以快速获取金币，继续战斗", "Helvetica", 15)) {
    hint->setColor(zge::Color3B(174, 61, 0));
    hint->setPosition(ps.width / 2, 80);
    panel->addChild(hint, 2);
  }
  m_ok = MyMenuItem::createMyMenuItem("UILevelDown_btn_know.png", "UILevelDown_btn_know.png", this,
                                      menu_selector(UILevelDownDlg::onMenuOkClicked));
  if (m_ok) {
    m_ok->setName("ok");
    m_menu = zge::Menu::createWithItem(m_ok);
    m_menu->setContentSize(ps);
    m_menu->setPosition(0, 0);
    m_ok->setPosition(ps.width / 2, 10 + m_ok->getContentSize().height / 2);
    panel->addChild(m_menu, 3);
    addTouchTarget(m_menu);
  }
}

void UILevelDownDlg::onMenuOkClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dismissLevelDlg();
}

void UILevelDownDlg::dismissLevelDlg() {
  if (m_closing) return;
  m_closing = true;
  if (!m_mainLayer) return dissmiss();
  if (zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher()) td->removeDelegate(this);
  LockSceneLayer::instance()->UnLockScene();
  ZV_Music::stopAllSound();
  stopAllActions();
  m_mainLayer->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.25f), zge::ScaleTo::create(0.25f, 0.0f),
                                               zge::CallFunc::create([this] { dissmiss(); })));
}

void UILevelDownDlg::keyBackClicked() { dissmiss(); }

void UILevelDownDlg::onOutsideTap() {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
}

void UILevelDownDlg::dissmiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  LockSceneLayer::instance()->UnLockScene();
  // Paused on entering: every way out gives the lobby its music back, not the button's alone.
  if (m_musicPaused && ZV_Music::getCanPlay()) ZV_Music::resumeBGM("roomback.mp3");
  m_musicPaused = false;
  zge::RefPtr<zge::Node> self(this);
  removeFromParentAndCleanup(true);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_SHOP_ZHIFUBAO", nullptr);
}
