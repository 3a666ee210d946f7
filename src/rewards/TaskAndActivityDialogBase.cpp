/*
 * Builds the framed window that reward dialogs sit in: a dark mask, a stretched panel, a title
 * chosen by type, two balance bars and a close button. initWithType() lays these out, and show()
 * puts the frame inside a ModelDialog host, which getHost() finds again as the parent. Entering
 * the scene runs the entrance callback once, so it has to be set before show() to take part in
 * that entry. The standard entrance advances through entranceStep() by a counter. dismiss()
 * shrinks the panel and then has the host dismiss itself.
 */
#include "rewards/TaskAndActivityDialogBase.h"

#include <vector>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"
#include "rewards/CoinXiaoDianBar.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/MyMenuItem.h"

using zge::Vec2;

ShownCount TaskAndActivityDialogBase::isShow;

namespace {
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
constexpr int kHostPriority = -1024;
constexpr int kHostZ = 99999;

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

// The lobby reads the frame's shown flag by the class's name.
struct Registration {
  // Runs during static initialisation, so the registry must already accept entries at that point.
  // The two lambdas are only stored here: one creates and shows a frame, returning null if
  // creation fails, the other reads the shown flag.
  Registration() {
    DialogRegistry::set(
        "TaskAndActivityDialogBase",
        [](const DialogArgs& a) -> zge::Node* {
          TaskAndActivityDialogBase* f = TaskAndActivityDialogBase::create(a.kind);
          if (f) f->show();
          return f;
        },
        [] { return static_cast<bool>(TaskAndActivityDialogBase::isShow); });
  }
} g_registration;
}  // namespace

// An empty name means the type has no title; initWithType() then leaves m_titlePlate null, which
// the entrance checks for.
const char* TaskAndActivityDialogBase::titlePlateFrame(int t) {
  switch (t) {
    case TAA_TASK: return "taa_img_title_rw.png";
    case TAA_ACTIVITY:
    case TAA_SHARE:
    case TAA_MATCH_HALL: return "taa_img_title_hd.png";
    case TAA_LOGIN_DRAW:
    case TAA_RECREATION_HALL:
    case TAA_GOLD_DRAW:
    case TAA_ROUNDS_DRAW: return "taa_img_title_lefantian.png";
    default: return "";
  }
}

const char* TaskAndActivityDialogBase::titleTextFrame(int t) {
  switch (t) {
    case TAA_TASK: return "dialog_title_renwu.png";
    case TAA_ACTIVITY: return "dialog_title_huodong.png";
    case TAA_LOGIN_DRAW: return "taa_title_font_dlcj.png";
    case TAA_SHARE: return "dialog_title_duijiang.png";
    case TAA_MATCH_HALL: return "dialog_title_bisaichang.png";
    case TAA_RECREATION_HALL: return "dialog_title_xiuxianting.png";
    case TAA_GOLD_DRAW: return "dialog_title_jbffl.png";
    case TAA_ROUNDS_DRAW: return "taa_title_font_djcj.png";
    default: return "";
  }
}

TaskAndActivityDialogBase::TaskAndActivityDialogBase() { countUp(); }
TaskAndActivityDialogBase::~TaskAndActivityDialogBase() { countDown(); }

// m_counted keeps each frame to at most one in isShow, although both the constructor and onEnter()
// count up. A normal life goes: constructed 1, entered still 1, exited 0, destroyed still 0. A
// frame whose init fails is given back by its destructor.
void TaskAndActivityDialogBase::countUp() {
  if (m_counted) return;
  m_counted = true;
  isShow.up();
}

void TaskAndActivityDialogBase::countDown() {
  if (!m_counted) return;
  m_counted = false;
  isShow.down();
}

TaskAndActivityDialogBase* TaskAndActivityDialogBase::create(int t) {
  auto* frame = new TaskAndActivityDialogBase();
  if (frame->initWithType(t)) {
    frame->autorelease();
    return frame;
  }
  delete frame;
  return nullptr;
}

bool TaskAndActivityDialogBase::initWithType(int t) {
  m_type = t;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The panel is stretched from 960 by 640 to the window, and children that must keep their
  // proportions get the inverse scale. In a 1280 by 720 window sx is 1.333 and sy 1.125, so such a
  // child is scaled by 0.75 and 0.889.
  const float sx = win.width / kDesignWidth;
  const float sy = win.height / kDesignHeight;

  auto* mask = zge::LayerColor::create(zge::Color4B(0, 0, 0, 190), win.width + 100, win.height + 100);
  m_panel = frameSprite("taa_img_bg.png");
  m_overlay = zge::Layer::create();
  if (!mask || !m_panel || !m_overlay) return false;
  // The mask is 100 larger than the window each way, so this offset leaves 50 beyond every edge.
  mask->setPosition(-50, -50);
  addChild(mask);

  m_panel->setName("taa_panel");
  m_panel->setPosition(win.width / 2, win.height / 2);
  m_panel->setScale(sx, sy);
  addChild(m_panel);
  const zge::Size ps = m_panel->getContentSize();

  // The close button keeps its pixel size on the stretched panel.
  m_closeItem = MyMenuItem::createMyMenuItem("taa_btn_close.png", "taa_btn_close.png", this,
                                             menu_selector(TaskAndActivityDialogBase::onMenuCloseClicked));
  m_closeMenu = zge::Menu::create();
  if (!m_closeItem || !m_closeMenu) return false;
  m_closeItem->setName("taa_close");
  m_closeMenu->setPosition(ps.width, ps.height);
  m_closeMenu->setScale(1 / sx, 1 / sy);
  const zge::Size cs = m_closeItem->getContentSize();
  // Relative to the panel's top right corner, where the menu sits: a button 60 wide lands 25 to
  // the left and 10 down.
  m_closeItem->setPosition(5 - cs.width / 2, -10);
  m_closeMenu->addChild(m_closeItem);
  m_panel->addChild(m_closeMenu);

  const std::string plate = titlePlateFrame(t);
  if (!plate.empty()) {
    if (t == TAA_RECREATION_HALL) {
      zge::Sprite* glow = frameSprite("entry_img_titleguang.png");
      glow->setPosition(ps.width / 2, ps.height + glow->getContentSize().height / 2 + 40);
      m_panel->addChild(glow);
    }
    m_titlePlate = frameSprite(plate.c_str());
    const zge::Size ts = m_titlePlate->getContentSize();
    zge::Sprite* text = frameSprite(titleTextFrame(t));
    const bool centred = t == TAA_LOGIN_DRAW || t == TAA_ROUNDS_DRAW;
    text->setPosition(ts.width / 2, ts.height / 2 - (centred ? 0 : 10));
    m_titlePlate->addChild(text);
    m_titlePlate->setScale(1 / sx, 1 / sy);
    m_titlePlate->setPosition(ps.width / 2, ps.height + ts.height / 2 + 25);
    m_titlePlate->setPositionY(t == TAA_ACTIVITY || t == TAA_SHARE || t == TAA_MATCH_HALL ? 500 : 490);
    m_panel->addChild(m_titlePlate);
  }

  m_goldBar = CoinXiaoDianBar::create(COIN_GOLD);
  m_couponBar = CoinXiaoDianBar::create(COIN_COUPONS);
  if (!m_goldBar || !m_couponBar) return false;
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  // Without user data both bars show 0.
  m_goldBar->setValue(user ? user->lGold : 0);
  m_couponBar->setValue(user ? user->lCoupons : 0);
  for (CoinXiaoDianBar* bar : {m_goldBar, m_couponBar}) {
    bar->setScale(1 / sx, 1 / sy);
    m_panel->addChild(bar);
  }
  m_goldBar->setPosition(ps.width / 2 - 140, ps.height / 2 + 180);
  m_couponBar->setPosition(ps.width / 2 + 140, ps.height / 2 + 180);

  // Far above the panel, which the entrance may raise to order 2.
  addChild(m_overlay, 1000);
  return true;
}

void TaskAndActivityDialogBase::setAnimationDelegate(zge::Ref* target, zge::SEL_CallFuncN callback) {
  m_delegateTarget = target;
  m_delegateCallback = callback;
}

void TaskAndActivityDialogBase::useStandardEntrance(TaaEntrance* content) {
  m_entrance = content;
  setAnimationDelegate(this, callfuncN_selector(TaskAndActivityDialogBase::runStandardEntrance));
}

// Scales the content by 960/1136, about 0.845, in width or on both axes, puts it on the panel and
// shows the frame. Content that already has a parent stays where it is; null content returns
// without showing anything.
void TaskAndActivityDialogBase::attachContent(zge::Node* content, bool bothAxes) {
  if (!content) return;
  const float s = kDesignWidth / 1136.0f;
  if (bothAxes)
    content->setScale(s);
  else
    content->setScaleX(s);
  // Has to come before show(), because the entrance reads this scale as the height to open the
  // panel to.
  m_panel->setScaleY(1.0f);
  if (!content->getParent()) m_panel->addChild(content);
  show();
}

// Null before show() and whenever the parent is not a ModelDialog.
ModelDialog* TaskAndActivityDialogBase::getHost() const { return dynamic_cast<ModelDialog*>(getParent()); }

// Repeated calls do nothing once a host exists. m_shown is set only after the host is created, so
// a failed attempt can be repeated.
void TaskAndActivityDialogBase::show() {
  if (m_shown) return;
  ModelDialog* host = ModelDialog::create(kHostPriority);
  if (!host) return;
  m_shown = true;
  host->addChild(this);
  host->setTouchNode(m_panel);
  host->setOtherArrayCantDismiss(true);
  // Hands over a choice made through canDismiss() before there was a host to tell.
  host->canDismiss(m_dismissAllowed);
  host->show(kHostZ);
}

// A frame that was shown but has lost its host counts as closing; one not yet shown does not.
bool TaskAndActivityDialogBase::isClosing() const {
  if (m_closing) return true;
  ModelDialog* host = getHost();
  return m_shown && (!host || host->isClosing());
}

// Does nothing without a host, while dismissal is forbidden or when closing has begun. m_closing
// is set before the animation starts, so a second tap or back key cannot start it again.
void TaskAndActivityDialogBase::dismiss() {
  ModelDialog* host = getHost();
  if (!host || !m_dismissAllowed || isClosing()) return;
  m_closing = true;
  host->canDismiss(true);
  host->markClosing();
  setKeypadEnabled(false);
  // A running entrance also scales the panel and would fight the closing animation. That swells to
  // 1.2 and shrinks to nothing in 0.45 seconds, and the host is dismissed at the end.
  m_panel->stopAllActions();
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0.0f),
                                           zge::Hide::create(),
                                           zge::CallFunc::create(host, callfunc_selector(ModelDialog::dismiss))));
}

void TaskAndActivityDialogBase::canDismiss(bool flag) {
  m_dismissAllowed = flag;
  if (ModelDialog* host = getHost()) host->canDismiss(flag);
}

// Adds the host's priority offset to the touch handlers under the node and to the node's own. The
// offset is added to the present priority, so a second call on the same handlers applies it again.
// Needs the host, so it does nothing before show().
void TaskAndActivityDialogBase::liftTouchHandlers(zge::Node* node) {
  ModelDialog* host = getHost();
  if (!host || !node || host->getPriorityOffset() == 0) return;
  std::vector<zge::TouchHandler*> handlers;
  ModelDialog::traverseTouchHandler(node, &handlers);
  zge::TouchDispatcher* dispatcher = zge::Director::getInstance()->getTouchDispatcher();
  if (auto* d = dynamic_cast<zge::TouchDelegate*>(node))
    if (zge::TouchHandler* h = dispatcher->findHandler(d)) handlers.push_back(h);
  // Priorities change only after collection is complete, so the traversal is not disturbed.
  for (zge::TouchHandler* h : handlers)
    dispatcher->setPriority(zge::addPriority(h->getPriority(), host->getPriorityOffset()), h->getDelegate());
}

void TaskAndActivityDialogBase::onMenuCloseClicked(zge::Ref*) {
  ZV_Music::playCloseDialog();
  dismiss();
}

void TaskAndActivityDialogBase::keyBackClicked() {
  ZV_Music::playButtonSound();
  dismiss();
}

void TaskAndActivityDialogBase::onEnter() {
  zge::Layer::onEnter();
  // Counts again a frame that was taken out of the scene and put back.
  countUp();
  // A frame that re-enters while closing must not listen for the back key again.
  if (!m_closing) setKeypadEnabled(true);
}

void TaskAndActivityDialogBase::onEnterTransitionDidFinish() {
  zge::Layer::onEnterTransitionDidFinish();
  // With no callback set, m_entranceRan stays false, so one set later can still run at the next
  // entry.
  if (m_entranceRan || !m_delegateTarget || !m_delegateCallback) return;
  m_entranceRan = true;
  (m_delegateTarget->*m_delegateCallback)(this);
  ZV_Music::playEffect("tankuangtanchu.mp3", false);
}

void TaskAndActivityDialogBase::onExit() {
  setKeypadEnabled(false);
  zge::Layer::onExit();
  countDown();
}

void TaskAndActivityDialogBase::runStandardEntrance(zge::Node*) {
  m_step = 0;
  m_closeMenu->setVisible(false);
  if (m_titlePlate) m_titlePlate->setVisible(false);
  m_goldBar->setVisible(false);
  m_couponBar->setVisible(false);
  if (m_entrance) {
    if (zge::Node* w = m_entrance->entranceHiddenWidget()) w->setVisible(false);
  }
  const float width = zge::Director::getInstance()->getWinSize().width;
  // Saved before the panel is squashed, as it is the height the animation returns to.
  m_panelScaleY = m_panel->getScaleY();
  const float x = m_panel->getScaleX();
  m_panel->setScaleY(0.035f);
  // Moved out by one window width, which the MoveBy below takes back exactly.
  m_panel->setPositionX(m_panel->getPositionX() - width);
  auto* slide = zge::Sequence::create(zge::MoveBy::create(0.2f, Vec2(width, 0)), zge::ScaleTo::create(0.1f, x, 0.015f),
                                      zge::ScaleTo::create(0.2f, x, m_panelScaleY + 0.1f),
                                      zge::ScaleTo::create(0.1f, x, m_panelScaleY));
  auto* steps = zge::Sequence::create(
      zge::DelayTime::create(0.4f), zge::CallFunc::create(this, callfunc_selector(TaskAndActivityDialogBase::entranceStep)),
      zge::CallFunc::create(this, callfunc_selector(TaskAndActivityDialogBase::entranceStep)));
  m_panel->runAction(zge::Spawn::create(slide, steps));
}

void TaskAndActivityDialogBase::entranceStep() {
  // The counter moves on before the step runs, so the nested calls in step 1 reach steps 2 and 3
  // instead of repeating step 1.
  const int step = m_step++;
  switch (step) {
    case 0:
      if (m_titlePlate) m_titlePlate->setVisible(true);
      break;
    case 1:
      if (m_titlePlate) {
        // The plate rises 30, drops 50 and comes back 10, ending 10 below its start: from 500 it
        // goes to 530, 480 and 490. Steps 2 and 3 run at the top of the rise.
        m_titlePlate->runAction(zge::Sequence::create(
            zge::MoveBy::create(0.1f, Vec2(0, 30)),
            zge::CallFunc::create(this, callfunc_selector(TaskAndActivityDialogBase::entranceStep)),
            zge::CallFunc::create(this, callfunc_selector(TaskAndActivityDialogBase::entranceStep)),
            zge::MoveBy::create(0.1f, Vec2(0, -50)), zge::MoveBy::create(0.1f, Vec2(0, 10))));
      } else {
        // Without a plate the steps still come, at once.
        entranceStep();
        entranceStep();
      }
      break;
    case 2: {
      if (m_entrance) m_entrance->entranceReveal();
      m_closeMenu->setVisible(true);
      const float w = m_closeItem->getContentSize().width;
      m_closeItem->setRotation(-360);
      // Shifted aside by its own width and moved back by the same amount, so it ends where
      // initWithType() placed it. The bars do the same over a height of 50.
      m_closeItem->setPositionX(m_closeItem->getPositionX() + w);
      m_closeItem->runAction(zge::Spawn::create(zge::RotateTo::create(0.2f, 360), zge::MoveBy::create(0.2f, Vec2(-w, 0))));
      for (CoinXiaoDianBar* bar : {m_goldBar, m_couponBar}) {
        bar->setVisible(true);
        bar->setPositionY(bar->getPositionY() + 50);
        bar->runAction(zge::MoveBy::create(0.3f, Vec2(0, -50)));
        bar->fadeIn(0.3f);
      }
      break;
    }
    case 3:
      if (m_entrance && m_entrance->entranceHasLight()) {
        // Lifts the panel above the light, which is added at the default order and so shows behind
        // it but over the mask.
        reorderChild(m_panel, 2);
        if (!m_light) {
          const zge::Size win = zge::Director::getInstance()->getWinSize();
          m_light = frameSprite("UIGiftDlg_light.png");
          m_light->setPosition(win.width / 2, win.height / 2);
          m_light->setOpacity(0);
          addChild(m_light);
          m_light->runAction(zge::Spawn::create(zge::MoveBy::create(0.3f, Vec2(0, 250)), zge::FadeIn::create(0.3f)));
        }
        // Called as the light starts its 0.3 second fade and rise, not after it ends.
        m_entrance->entranceAfterLight();
      }
      break;
    default:
      break;
  }
}
