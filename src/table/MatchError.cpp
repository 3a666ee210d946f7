/*
 * Asks a player who is waiting for a match whether to search more widely, and sends back one
 * answer. The two buttons and the timeout all end in answer, which moves m_phase from Asking to
 * Answered, stops the clock, queues the value and removes the dialog. The layer takes the touches
 * itself and passes them to its menu, with m_menuClaimed remembering whether the menu accepted the
 * current one. The table creates the dialog through the factory registered in tableLayerSlots.
 */
#include "table/MatchError.h"

#include <cstdlib>
#include <new>
#include <string>

#include "core/EntityMgr.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "table/SceneView.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

namespace {

// Fills the slot during static initialisation; the factory hands back null when the dialog can't
// be built, so its user has to allow for that.
struct Registration {
  Registration() {
    tableLayerSlots().matchDialog = []() -> zge::Node* { return MatchError::MatchErrorWith(); };
  }
} g_registration;

const char kFont[] = "HelveticaNeue-Bold";
const char kTickKey[] = "matcherror.tick";

}  // namespace

MatchError* MatchError::MatchErrorWith() {
  auto* dialog = new (std::nothrow) MatchError();
  // With nothrow a failed allocation gives null, which skips init and makes the delete below
  // harmless.
  if (dialog && dialog->init()) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

bool MatchError::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (zge::LayerColor* shade = zge::LayerColor::create(zge::Color4B(0, 0, 0, 230))) addChild(shade, 0);
  m_content = zge::Node::create();
  if (!m_content) return false;
  m_content->setContentSize(win);
  m_content->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  // Children are placed in window coordinates, and the centre anchor makes the pop-up scale about
  // the middle. This position lifts them all by 5% of the height plus 20: in a 640-high window
  // that is 52, so the buttons set at 268.8 appear at 320.8.
  m_content->setPosition(win.width * 0.5f, win.height * 0.55f + 20);
  addChild(m_content, 1);

  zge::LabelTTF* question = zge::LabelTTF::create("目前没有空闲的同等级别玩家\n您是否重新选择以便更快匹配", kFont, 28,
                                                  zge::Size(520, 100), zge::TextHAlignment::Center);
  if (!question) return false;
  question->setColor(zge::Color3B(188, 104, 43));
  question->setPosition(win.width * 0.5f, win.height * 0.65f);
  m_content->addChild(question, 1);
  // The arrows, the shade and the clock's backing are decoration and may be missing. The question,
  // buttons, menu and clock label are required, and init fails without them.
  if (zge::Sprite* left = zge::Sprite::createWithSpriteFrameName("match_img_leftjiantou.png")) {
    m_content->addChild(left, 1);
    LayoutUtil::layoutLeft(left, question, zge::Vec2(70, 15));
  }
  if (zge::Sprite* right = zge::Sprite::createWithSpriteFrameName("match_img_rightjiantou.png")) {
    m_content->addChild(right, 1);
    LayoutUtil::layoutRight(right, question, zge::Vec2(-70, 15));
  }

  m_low = MyMenuItem::createMyMenuItem("match_low.png", "match_low.png", this, menu_selector(MatchError::agreeMatch));
  m_high = MyMenuItem::createMyMenuItem("match_high.png", "match_high.png", this, menu_selector(MatchError::refuseMatch));
  if (!m_low || !m_high) return false;
  m_menu = zge::Menu::create(m_low, m_high);
  if (!m_menu) return false;
  // The gap of 100 leaves room for the clock, which is centred on the same point as the menu.
  m_menu->alignItemsHorizontallyWithPadding(100);
  m_menu->setPosition(win.width * 0.5f, win.height * 0.42f);
  m_content->addChild(m_menu, 2);
  if (zge::Sprite* clockBack = zge::Sprite::createWithSpriteFrameName("match_img_timebg.png")) {
    clockBack->setPosition(win.width * 0.5f, win.height * 0.42f);
    m_content->addChild(clockBack, 2);
  }
  m_clock = zge::LabelTTF::create(std::to_string(kSeconds), kFont, 40);
  if (!m_clock) return false;
  m_clock->setColor(zge::Color3B(206, 182, 167));
  m_clock->setPosition(win.width * 0.5f, win.height * 0.42f);
  m_content->addChild(m_clock, 3);

  ZV_Music::playEffect("effect_show_kefu_dialog.mp3", false);
  // Scheduled after the last check that can fail, so tick can rely on m_clock and answer on
  // m_menu.
  schedule([this](float dt) { tick(dt); }, 1.0f, kTickKey);
  m_content->setScale(0);
  m_content->runAction(zge::Sequence::create(zge::ScaleTo::create(0.2f, 1.2f), zge::ScaleTo::create(0.1f, 1.0f),
                                             zge::ScaleTo::create(0.05f, 1.1f), zge::ScaleTo::create(0.05f, 1.0f)));
  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  return true;
}

void MatchError::tick(float) {
  if (m_phase != Phase::Asking) return;
  // Tested before the decrement, so 0 stays on show for a full second: from 1, the next tick shows
  // 0 and the one after closes the dialog.
  if (m_remaining < 1) {
    unschedule(kTickKey);
    closeMatchErrorLayer();
    return;
  }
  --m_remaining;
  m_clock->setString(std::to_string(m_remaining));
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (zge::ParticleSystemQuad* spark = zge::ParticleSystemQuad::create("tubiaoxiaoshanguang.plist")) {
    spark->setAutoRemoveOnFinish(true);
    // Each spark lands 1 to 50 units right of and above the base point. It hangs on the layer, not
    // on m_content, and removes itself when finished.
    spark->setPosition(win.width * 0.65f + static_cast<float>(std::rand() % 50 + 1),
                       win.height * 0.55f + static_cast<float>(std::rand() % 50 + 1));
    addChild(spark, 4);
  }
}

void MatchError::answer(int value, bool pressed) {
  if (m_phase != Phase::Asking) {
    zge::log("match dialog: already answered, %d not sent", value);
    return;
  }
  // Set before anything else, so a second press or a late tick finds the question closed and no
  // second value is sent.
  m_phase = Phase::Answered;
  unschedule(kTickKey);
  if (pressed) ZV_Music::playButtonSound();
  m_menu->setEnabled(false);
  // Without a dispatcher nothing is queued, but the dialog still goes away.
  if (MsgDispatch* d = EntityMgr::instance()->getDispatch()) d->sendQueuePacket(value);
  // Kept alive to the frame's end: the press that got here is still being delivered to it.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}

void MatchError::agreeMatch(zge::Ref*) { answer(kWiderAnswer, true); }
void MatchError::refuseMatch(zge::Ref*) { answer(kWaitAnswer, true); }
// Running out of time sends the same value as agreeMatch, just without the button sound.
void MatchError::closeMatchErrorLayer() { answer(kWiderAnswer, false); }

bool MatchError::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  // Returns true even when the menu refuses, so the layer claims touches beside the buttons as
  // well. Once answered, the menu is no longer offered any.
  m_menuClaimed = m_phase == Phase::Asking && m_menu->ccTouchBegan(touch, event);
  return true;
}

void MatchError::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  if (m_menuClaimed) m_menu->ccTouchMoved(touch, event);
}

void MatchError::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  if (!m_menuClaimed) return;
  // Cleared before the call, because the menu may run a button's callback inside it, and that ends
  // in answer removing this dialog.
  m_menuClaimed = false;
  m_menu->ccTouchEnded(touch, event);
}

void MatchError::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  if (!m_menuClaimed) return;
  m_menuClaimed = false;
  m_menu->ccTouchCancelled(touch, event);
}
