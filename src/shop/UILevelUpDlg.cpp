/*
 * Shows the level-up result with animated badges, two reward figures and a choice between playing
 * on and asking for an offer. showLevelUpDlg copies the record, overwrites its figures from the
 * table, builds the scene and only then starts the animations on the nodes it made. The levels
 * before and after come from RoomFrame's shared values, which the destructor sets back to 1, so
 * whatever depends on them must be read while the dialog is alive. All three ways out use
 * dissmiss, but each tells the rest of the program something different.
 */
#include "shop/UILevelUpDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "shop/LevelDialogKit.h"
#include "core/EntityMgr.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

ShownCount UILevelUpDlg::isShowed;

namespace {
const leveldlg::RecordRegistration<UILevelUpDlg, &UILevelUpDlg::showLevelUpDlg> g_registration("UILevelUpDlg");

// Points on a 960 by 640 design with y counted from the top; flashLight scales them to the window
// and turns y round.
const float kSparkles[11][2] = {{414, 105.5f}, {478, 108.5f}, {529, 101.5f}, {552, 152.5f}, {383, 172.5f}, {323, 199.5f},
                                {397, 212.5f}, {540, 226.5f}, {599, 197.5f}, {582, 137.5f}, {351, 137.5f}};

using leveldlg::frameSprite;
}  // namespace

UILevelUpDlg::UILevelUpDlg() { ModelDialog::dialogCreated(); }

UILevelUpDlg::~UILevelUpDlg() {
  // Both levels go back to 1 for the next hand. These are shared values, so the change reaches
  // everything that reads them, not just this dialog.
  RoomFrame::s_beforeLevel = 1;
  RoomFrame::s_localLevel = 1;
  ZV_Music::stopAllSound();
  ModelDialog::dialogDestroyed();
}

UILevelUpDlg* UILevelUpDlg::create() { return zge::createAndInit<UILevelUpDlg>(); }

bool UILevelUpDlg::init() {
  if (!zge::Layer::init()) return false;
  return makeShade() != nullptr;
}

// Levels 1 and 2 give 3, levels 3 and 4 give 2, and 5 upwards gives 1. fillFromTable sets value148
// by the same borders, and the mark on the upgrade button is drawn from that value, so the two
// must be changed together.
int UILevelUpDlg::offerKind(int before) { return before < 3 ? 3 : before > 4 ? 1 : 2; }

// Replaces the record's figures by the level held before the hand: from level 2, for example, both
// become 800. From level 7 on only value148 is set.
void UILevelUpDlg::fillFromTable(tagPCLevelReusltObj& r, int before) {
  r.kind = 2;
  if (before <= 1) {
    r.value148 = 3, r.value140 = 400, r.value144 = 200;
  } else if (before == 2) {
    r.value148 = 3, r.value140 = 800, r.value144 = 800;
  } else if (before <= 4) {
    r.value148 = 2, r.value140 = 150, r.value144 = 150;
  } else if (before == 5) {
    r.value148 = 1, r.value140 = 250, r.value144 = 250;
  } else if (before == 6) {
    r.value148 = 1, r.value140 = 300, r.value144 = 300;
  } else {
    r.value148 = 1;  // the server's figures stay
  }
}

// From level 6 the picture depends on gender: level 6 with gender 1 gives
// "UILevelDlg_lab_level6_nan.png", and any other gender value ends in "_nv". Level 3 is
// "UILevelDlg_lab_level3.png" for everyone.
std::string UILevelUpDlg::getUserLevelLab(int level, int gender) {
  char name[64];
  std::snprintf(name, sizeof name, "UILevelDlg_lab_level%d%s.png", level, level > 5 ? (gender == 1 ? "_nan" : "_nv") : "");
  return name;
}

void UILevelUpDlg::showLevelUpDlg(const tagPCLevelReusltObj& record) {
  // A copy of the fields: the poster's record is gone once its notification returns.
  leveldlg::copyLevelResult(m_record, record);
  takeShownFlagNow();
  scheduleOnce(schedule_selector(UILevelUpDlg::playShengJiSound), 1.0f);
  // Has to follow the copy, which would otherwise write over the table's figures, and precede
  // buildScene, which prints them.
  fillFromTable(m_record, RoomFrame::s_beforeLevel);
  m_text = m_record.text;
  buildScene();
  runStageEntrance();
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  (void)win;
  if (m_rays) {
    m_rays->runAction(zge::Sequence::create(
        zge::DelayTime::create(0.6f), zge::CallFunc::create([r = m_rays] {
          r->setVisible(true);
          r->setScale(0);
        }),
        zge::Spawn::create(zge::ScaleTo::create(1.0f, 1.0f), zge::RotateBy::create(5.0f, 90)),
        zge::CallFunc::create([r = m_rays] { r->runAction(zge::RepeatForever::create(zge::RotateBy::create(5.0f, 90))); })));
  }
  if (m_back) m_back->runAction(zge::Sequence::create(zge::DelayTime::create(0.6f), zge::Show::create()));
  const int before = RoomFrame::s_beforeLevel, now = RoomFrame::s_localLevel;
  // Levels 1 to 7 map to badge indexes 0 to 6. A value outside that range on either side skips the
  // badge animation, as it would index past the array.
  if (before >= 1 && before <= 7 && now >= 1 && now <= 7) {
    // The old badge lights up and fades to grey, while the new one grows to 1.2, brightens and
    // settles at normal size. Both wait 0.6 seconds, in step with the rays.
    if (zge::Sprite* old = m_badges[before - 1])
      old->runAction(zge::Sequence::create(zge::DelayTime::create(0.6f), zge::TintTo::create(0.4f, 255, 255, 255),
                                           zge::TintTo::create(0.4f, 100, 100, 100)));
    if (zge::Sprite* fresh = m_badges[now - 1])
      fresh->runAction(zge::Sequence::create(
          zge::DelayTime::create(0.6f),
          zge::Spawn::create(zge::ScaleTo::create(0.5f, 1.2f), zge::TintTo::create(0.5f, 255, 255, 255)),
          zge::ScaleTo::create(0.5f, 1.0f)));
    if (zge::Sprite* sixth = m_badges[5])
      sixth->runAction(zge::Sequence::create(zge::DelayTime::create(0.6f), zge::CallFunc::create([sixth] {
                                               if (auto* p = zge::ParticleSystemQuad::create("shenjishanguang.plist")) {
                                                 const zge::Size s = sixth->getContentSize();
                                                 p->setPosition(s.width, s.height);
                                                 sixth->addChild(p);
                                               }
                                             })));
  }
  // The first flash comes after 0.75 seconds and then one follows every second for as long as the
  // dialog lives.
  schedule(schedule_selector(UILevelUpDlg::flashLight), 1.0f, zge::Scheduler::kRepeatForever, 0.75f);
}

void UILevelUpDlg::buildScene() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const int gender = ownGender();
  m_mainLayer = leveldlg::makeStage(this);
  zge::Sprite* title = leveldlg::makeTitle(m_mainLayer, "UILevelDlg_upgrade_bg.png", 400);
  m_title = title;
  makeChairAndFace(m_mainLayer, title, false);
  makeBubble(zge::Color3B(121, 35, 1), false, 10, 170);
  m_back = zge::ParticleSystemQuad::create("shengjiback.plist");
  if (m_back) {
    m_back->setPosition(win.width / 2, win.height * 440 / 640);
    m_back->setVisible(false);
    m_mainLayer->addChild(m_back, 0);
  }
  m_rays = leveldlg::makeRays(m_mainLayer);

  zge::Scale9Sprite* panel = leveldlg::makePanel(m_mainLayer, "UILevelDlg_9_bg01.png");
  m_panel = panel;
  const zge::Size ps = panel->getContentSize();
  zge::Scale9Sprite* strip = leveldlg::makeBadgeStrip(panel, "UILevelDllg_9_bg03.png");
  const float sw = ps.width + 10;
  leveldlg::addBadges(strip, sw, gender, m_badges, frameSprite);
  zge::Node* content = leveldlg::makeContentBox(panel, "UILevelDlg_9_bg02.png");
  if (zge::Sprite* icon = frameSprite("UILevelDlg_upgrade_icon.png")) {
    icon->setPosition(80, 78);
    content->addChild(icon, 1);
  }
  leveldlg::addLevelLabel(content, "UILevelDlg_lab_upgrade_pre.png", getUserLevelLab(ownLevel(), gender));
  if (zge::Sprite* line = frameSprite("UILevelDlg_line.png")) {
    line->setPosition(160, 70);
    content->addChild(line, 1);
  }
  // Puts a number behind its caption: a caption 100 wide at x 190 places it at 190 + 100 + 8 =
  // 298. The ';' and '<' around the value select the glyphs at index 11 and 12 of the atlas,
  // counted from '0'. A missing caption drops the number too.
  auto figure = [&](const char* caption, float dy, int value, const char* name) {
    zge::Sprite* cap = frameSprite(caption);
    if (!cap) return;
    cap->setAnchorPoint(zge::Vec2(0, 0.5f));
    cap->setPosition(160 + 30, 70 + dy);
    content->addChild(cap, 1);
    const std::string text = ";" + std::to_string(value) + "<";
    if (zge::LabelAtlas* n = zge::LabelAtlas::create(text, "UILevelDlg_num_01.png", 20, 25, '0')) {
      n->setName(name);
      n->setAnchorPoint(zge::Vec2(0, 0.5f));
      n->setPosition(160 + 30 + cap->getContentSize().width + 8, 70 + dy - 5);
      content->addChild(n, 1);
    }
  };
  figure("UILevelDlg_lab_score.png", 30, m_record.value140, "first-figure");
  figure("UILevelDlg_lab_xiaodian.png", -30, m_record.value144, "second-figure");

  m_continue = ImageButton::create("UILevelDlg_btn_continue.png", "UILevelDlg_btn_continue.png", this,
                                   menu_selector(UILevelUpDlg::onContinueGameClicked));
  const char* upgradeImage = RoomFrame::s_localLevel == 7 ? "UILevelDlg_btn_stable.png" : "UILevelDlg_btn_upgrade.png";
  m_upgrade = ImageButton::create(upgradeImage, upgradeImage, this, menu_selector(UILevelUpDlg::onUpgradeClicked));
  // The second button is placed by the width of the first, leaving 100 between their edges, so
  // both are needed. If one fails to load, neither is added.
  if (m_continue && m_upgrade) {
    m_continue->setName("continue");
    m_upgrade->setName("upgrade");
    const zge::Vec2 c(ps.width / 2 - 130, ps.height / 2 - 100);
    m_continue->setPosition(c);
    m_upgrade->setPosition(c.x + m_continue->getContentSize().width / 2 + 100 + m_upgrade->getContentSize().width / 2, c.y);
    panel->addChild(m_continue, 3);
    panel->addChild(m_upgrade, 3);
    addTouchTarget(m_continue);
    addTouchTarget(m_upgrade);
    // Only the values 1 to 3 are accepted because the number becomes part of the frame name. At
    // level 7 the button has its other picture and carries no mark.
    if (RoomFrame::s_localLevel <= 6 && m_record.value148 >= 1 && m_record.value148 <= 3) {
      char name[48];
      std::snprintf(name, sizeof name, "UILevelDlg_upgrade_%d.png", static_cast<int>(m_record.value148));
      if (zge::Sprite* k = frameSprite(name)) {
        k->setPosition(-62, -28);
        m_upgrade->addChild(k, 10);
      }
    }
  }
  for (auto& s : m_sparkles) {
    s = zge::ParticleSystemQuad::create("shanguang.plist");
    if (s) {
      s->setVisible(false);
      m_mainLayer->addChild(s, 5);
    }
  }
}

void UILevelUpDlg::playShengJiSound(float) { ZV_Music::playShengjiSound(); }

void UILevelUpDlg::flashLight(float) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  for (int i = 0; i < 3; ++i) {
    zge::ParticleSystemQuad* s = m_sparkles[i];
    if (!s) continue;
    // lrand48 is never negative, so the remainder is a valid index from 0 to 10. Two sparkles may
    // draw the same point.
    const int n = static_cast<int>(lrand48() % 11);
    s->setPosition(win.width * kSparkles[n][0] / 960, (640 - kSparkles[n][1]) * win.height / 640);
    // The particle systems are reused rather than created anew: each is restarted, hidden and
    // shown again after 0, 0.2 or 0.4 seconds, which makes the three flash one after another.
    s->resetSystem();
    s->setVisible(false);
    s->runAction(zge::Sequence::create(zge::DelayTime::create(0.2f * i), zge::Show::create()));
  }
}

void UILevelUpDlg::dissmiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  LockSceneLayer::instance()->UnLockScene();
  removeFromParentAndCleanup(true);
}

void UILevelUpDlg::onContinueGameClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
  // Posted after the dialog has gone, so listeners no longer find it on screen. The call uses no
  // member, since the object may already be destroyed.
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
}

void UILevelUpDlg::onUpgradeClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  LockSceneLayer::instance()->LockScene(10);
  // On failure the dialog stays open and m_dismissed stays false, so the player can press again or
  // leave by another way.
  if (!reconnectLogin()) {
    zge::log("UILevelUpDlg: login server unreachable, no offer asked");
    return;
  }
  // Read and sent before dissmiss, because the destructor sets s_beforeLevel to 1 and each request
  // would then be for kind 3. A level of 4 before the hand gives kind 2 and request 32.
  const int kind = offerKind(RoomFrame::s_beforeLevel);
  EntityMgr::instance()->getDispatch()->sendGetCZConfigPacket(30 + kind);
  dissmiss();
}

// Leaves without posting the continue message and without asking for an offer, unlike the two
// buttons.
void UILevelUpDlg::keyBackClicked() {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
}
