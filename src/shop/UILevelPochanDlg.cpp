#include "shop/UILevelPochanDlg.h"

#include <cstring>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

ShownCount UILevelPochanDlg::isShowed;

namespace {
struct Registration {
  Registration() {
    DialogRegistry::set(
        "UILevelPochanDlg",
        [](const DialogArgs& a) -> zge::Node* {
          auto* r = dynamic_cast<tagPCLevelReusltObj*>(a.record);
          if (!r) return nullptr;
          UILevelPochanDlg* d = UILevelPochanDlg::create();
          if (d) d->showDlg(*r);
          return d;
        },
        [] { return static_cast<bool>(UILevelPochanDlg::isShowed); });
  }
} g_registration;

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }
}  // namespace

UILevelPochanDlg* UILevelPochanDlg::create() { return zge::createAndInit<UILevelPochanDlg>(); }

bool UILevelPochanDlg::init() {
  if (!zge::Layer::init()) return false;
  return makeShade() != nullptr;
}

void UILevelPochanDlg::showDlg(const tagPCLevelReusltObj& record) {
  ZV_Music::playPochanSound();
  char text[sizeof record.text];
  std::memcpy(text, record.text, sizeof text);
  text[sizeof text - 1] = 0;
  m_text = text;
  buildScene();
  runStageEntrance();
}

void UILevelPochanDlg::buildScene() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_mainLayer = zge::Layer::create();
  m_mainLayer->setVisible(false);
  addChild(m_mainLayer, 1);
  zge::Sprite* title = frameSprite("lm_pc_title.png");
  title->setPosition(win.width / 2, win.height * 370 / 640);
  title->setVisible(false);
  m_mainLayer->addChild(title, 3);
  m_title = title;
  makeChairAndFace(m_mainLayer, title, true);
  makeBubble(zge::Color3B(255, 255, 255), true, 10, 170);
  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrameName("UILevelPochan_9_bg.png");
  panel->setContentSize(zge::Size(500, 310));
  panel->setAnchorPoint(zge::Vec2(0.5f, 1));
  panel->setPosition(win.width / 2, win.height * 355 / 640);
  panel->setVisible(false);
  m_mainLayer->addChild(panel, 1);
  m_panel = panel;
  const zge::Size ps = panel->getContentSize();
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
  if (zge::Sprite* icon = frameSprite("UILevelPochan_icon.png")) {
    icon->setPosition(80, 70);
    content->addChild(icon, 1);
  }
  if (zge::Sprite* line = frameSprite("UILevelDown_line.png")) {
    line->setPosition(160, 70);
    content->addChild(line, 1);
  }
  if (zge::Sprite* lab = frameSprite("UILevelPochan_lab_01.png")) {
    lab->setAnchorPoint(zge::Vec2(0, 0.5f));
    lab->setPosition(190, 90);
    content->addChild(lab, 1);
    if (zge::Sprite* cry = frameSprite("UILevelPochan_cry.png")) {
      cry->setAnchorPoint(zge::Vec2(0, 0.5f));
      cry->setPosition(190 + lab->getContentSize().width, 90);
      content->addChild(cry, 1);
    }
  }
  if (zge::Sprite* lab = frameSprite("UILevelPochan_lab_02.png")) {
    lab->setAnchorPoint(zge::Vec2(0, 0.5f));
    lab->setPosition(190, 40);
    content->addChild(lab, 1);
  }
  if (zge::LabelTTF* hint = zge::LabelTTF::create("一时大意破产啦，领完救济，继续奋战！", "Helvetica", 15)) {
    hint->setColor(zge::Color3B(174, 61, 0));
    hint->setPosition(ps.width / 2, 80);
    panel->addChild(hint, 2);
  }
  m_ok = MyMenuItem::createMyMenuItem("UILevelDown_btn_know.png", "UILevelDown_btn_know.png", this,
                                      menu_selector(UILevelPochanDlg::onMenuOkClicked));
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

void UILevelPochanDlg::onMenuOkClicked(zge::Ref*) {
  ZV_Music::playButtonSound();
  dissmiss();
}

void UILevelPochanDlg::keyBackClicked() {
  ZV_Music::playButtonSound();
  dissmiss();
}

void UILevelPochanDlg::onOutsideTap() {
  ZV_Music::playButtonSound();
  dissmiss();
}

void UILevelPochanDlg::dissmiss() {
  if (m_dismissed) return;
  LockSceneLayer::instance()->UnLockScene();
  if (!reconnectLogin()) {
    zge::log("UILevelPochanDlg: login server unreachable, the offer is not asked");
    return;
  }
  m_dismissed = true;
  EntityMgr::instance()->getDispatch()->sendGetCZConfigPacket(1);
  removeFromParentAndCleanup(true);
}
