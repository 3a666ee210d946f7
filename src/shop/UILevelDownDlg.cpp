/*
 * Announces a lost level: it copies the result record, overwrites its figures from a table, builds
 * the scene and animates the old and the new badge. showDlg() runs the steps in that order, since
 * the scene prints the figures and the animation uses the badges the scene creates. The OK button
 * shrinks the stage first and then calls dissmiss(), while Back and a tap outside call it
 * directly. dissmiss() resumes the music that showDlg() paused if playing is allowed, removes the
 * layer and posts a notification.
 */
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
#include "shop/LevelDialogKit.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/RoomFrame.h"

ShownCount UILevelDownDlg::isShowed;

namespace {
const leveldlg::RecordRegistration<UILevelDownDlg, &UILevelDownDlg::showDlg> g_registration("UILevelDownDlg");

using leveldlg::frameSprite;
}  // namespace

UILevelDownDlg* UILevelDownDlg::create() { return zge::createAndInit<UILevelDownDlg>(); }

bool UILevelDownDlg::init() {
  if (!zge::Layer::init()) return false;
  return makeShade() != nullptr;
}

// Overwrites the copied record from the two levels. A fall from 5 to 4 gives value148 = -1 and
// value144 = 60. Above level 7 no branch applies and value144 keeps what the record brought.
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

// Levels above 5 have separate pictures by gender: level 6 with gender 1 gives
// UILevelDlg_lab_level6_nan_1.png, and another gender gives _nv in place of _nan. Level 3 gives
// UILevelDlg_lab_level3_1.png whatever the gender.
std::string UILevelDownDlg::getUserLevelLab(int level, int gender) {
  char name[64];
  std::snprintf(name, sizeof name, "UILevelDlg_lab_level%d%s_1.png", level,
                level > 5 ? (gender == 1 ? "_nan" : "_nv") : "");
  return name;
}

void UILevelDownDlg::showDlg(const tagPCLevelReusltObj& record) {
  leveldlg::copyLevelResult(m_record, record);
  ZV_Music::pauseBGM();
  // Tells dissmiss() that there is music to resume.
  m_musicPaused = true;
  ZV_Music::playJiangjiSound(ownGender());
  fillFromTable(m_record, RoomFrame::s_beforeLevel, RoomFrame::s_localLevel);
  m_text = m_record.text;
  buildScene();
  runStageEntrance();
  const int before = RoomFrame::s_beforeLevel, now = RoomFrame::s_localLevel;
  // The badge of level n sits at m_badges[n - 1], so a level outside 1 to 7 must not reach the
  // array; the badge animation is then left out.
  if (before >= 1 && before <= 7 && now >= 1 && now <= 7) {
    if (GraySprite* old = m_badges[before - 1])
      old->runAction(zge::Sequence::create(zge::DelayTime::create(0.6f), zge::TintTo::create(0.4f, 255, 255, 255),
                                           zge::TintTo::create(0.4f, 100, 100, 100)));
    // The new badge waits 0.6 seconds, swells and brightens for 0.5 and settles for 0.5, so
    // setGray() runs 1.6 seconds in.
    if (GraySprite* fresh = m_badges[now - 1])
      fresh->runAction(zge::Sequence::create(
          zge::DelayTime::create(0.6f),
          zge::Spawn::create(zge::ScaleTo::create(0.5f, 1.2f), zge::TintTo::create(0.5f, 255, 255, 255)),
          zge::ScaleTo::create(0.5f, 1.0f), zge::CallFunc::create([fresh] { fresh->setGray(1); })));
  }
}

void UILevelDownDlg::buildScene() {
  const int gender = ownGender();
  m_mainLayer = leveldlg::makeStage(this);
  zge::Sprite* title = leveldlg::makeTitle(m_mainLayer, "lm_jj_title.png", 400);
  m_title = title;
  makeChairAndFace(m_mainLayer, title, true);
  makeBubble(zge::Color3B(255, 255, 255), true, 10, 170);

  zge::Scale9Sprite* panel = leveldlg::makePanel(m_mainLayer, "UILevelDlg_9_bg01.png");
  m_panel = panel;
  const zge::Size ps = panel->getContentSize();
  zge::Scale9Sprite* strip = leveldlg::makeBadgeStrip(panel, "UILevelDown_9_bg03.png");
  const float sw = ps.width + 10;
  // Fills m_badges, which showDlg() animates once the scene is built.
  leveldlg::addBadges(strip, sw, gender, m_badges, leveldlg::grayBadge);
  zge::Node* content = leveldlg::makeContentBox(panel, "UILevelDown_9_bg02.png");
  if (zge::Sprite* icon = frameSprite("UILevelDown_jiangji_icon.png")) {
    icon->setPosition(80, 78);
    content->addChild(icon, 1);
  }
  leveldlg::addLevelLabel(content, "UILevelDown_lab_jiangji_pre.png", getUserLevelLab(ownLevel(), gender));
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
      // Starts 8 after the score caption ends: for a 100 wide caption, 190 + 100 + 8 = 298.
      cry->setPosition(190 + score->getContentSize().width + 8, 90);
      content->addChild(cry, 1);
    }
  }
  if (zge::Sprite* coupons = frameSprite("UILevelDown_lab_xiaodian.png")) {
    coupons->setAnchorPoint(zge::Vec2(0, 0.5f));
    coupons->setPosition(190, 40);
    content->addChild(coupons, 1);
    // The atlas starts at '0', so ':' and '<' pick cells 10 and 12, past the ten digits: 60
    // becomes ":60<" and draws cells 10, 6, 0 and 12.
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
  m_menu = leveldlg::makeOkMenu(panel, this, menu_selector(UILevelDownDlg::onMenuOkClicked), &m_ok);
  if (m_menu) addTouchTarget(m_menu);
}

void UILevelDownDlg::onMenuOkClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dismissLevelDlg();
}

void UILevelDownDlg::dismissLevelDlg() {
  // m_dismissed is not set until the shrink ends, so this second flag keeps the shrink from
  // starting twice.
  if (m_closing) return;
  m_closing = true;
  if (!m_mainLayer) return dissmiss();
  // Stops touches from reaching the dialog during the half second of shrinking.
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
  // Keeps the object alive through its removal and the notification that follows.
  zge::RefPtr<zge::Node> self(this);
  removeFromParentAndCleanup(true);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_SHOP_ZHIFUBAO", nullptr);
}
