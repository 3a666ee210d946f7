/*
 * Builds the bankruptcy result and ties its closing to a request for the next offer. The
 * registration connects the dialog's name to showDlg, which keeps the text, builds the scene and
 * starts the entrance. The button, the back key and a tap outside all end in dissmiss, which needs
 * the login server before it lets the dialog go.
 */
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
#include "shop/LevelDialogKit.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

ShownCount UILevelPochanDlg::isShowed;

namespace {
const leveldlg::RecordRegistration<UILevelPochanDlg, &UILevelPochanDlg::showDlg> g_registration("UILevelPochanDlg");

using leveldlg::frameSprite;
}  // namespace

UILevelPochanDlg* UILevelPochanDlg::create() { return zge::createAndInit<UILevelPochanDlg>(); }

bool UILevelPochanDlg::init() {
  if (!zge::Layer::init()) return false;
  return makeShade() != nullptr;
}

void UILevelPochanDlg::showDlg(const tagPCLevelReusltObj& record) {
  ZV_Music::playPochanSound();
  // The text is a fixed array that may be full to its last byte. The local copy is ended with a
  // zero first, because the string assignment would otherwise read on past the array.
  char text[sizeof record.text];
  std::memcpy(text, record.text, sizeof text);
  text[sizeof text - 1] = 0;
  m_text = text;
  buildScene();
  runStageEntrance();
}

void UILevelPochanDlg::buildScene() {
  m_mainLayer = leveldlg::makeStage(this);
  zge::Sprite* title = leveldlg::makeTitle(m_mainLayer, "lm_pc_title.png", 370);
  m_title = title;
  makeChairAndFace(m_mainLayer, title, true);
  makeBubble(zge::Color3B(255, 255, 255), true, 10, 170);
  zge::Scale9Sprite* panel = leveldlg::makePanel(m_mainLayer, "UILevelPochan_9_bg.png");
  m_panel = panel;
  const zge::Size ps = panel->getContentSize();
  zge::Node* content = leveldlg::makeContentBox(panel, "UILevelDown_9_bg02.png");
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
    // Placed directly behind the caption: with a caption 100 wide it starts at x 190 + 100 = 290.
    // Being nested, it is left out when the caption frame is missing.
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
  m_menu = leveldlg::makeOkMenu(panel, this, menu_selector(UILevelPochanDlg::onMenuOkClicked), &m_ok);
  if (m_menu) addTouchTarget(m_menu);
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
  // Set only once the login server is reached; set earlier, a failed attempt would make every
  // later close return at once. The request goes out before the removal, since that may destroy
  // the dialog.
  m_dismissed = true;
  EntityMgr::instance()->getDispatch()->sendGetCZConfigPacket(1);
  removeFromParentAndCleanup(true);
}
