/*
 * Builds the prompt and turns its two buttons into an answer. With a callback set, onWait passes 0
 * and onGo passes 1, and closing is left to the callback's owner. Without one, onWait removes the
 * prompt, while onGo goes through gotoLuckDrawCallBack, which locks the scene and starts a
 * download that reports to luckDrawArrived. That method opens the draw dialog with the returned
 * address and closes the prompt only if the dialog was made. m_requested keeps a second download
 * from starting while one is pending.
 */
#include "rewards/TaskLuckDrawDialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

using zge::Vec2;

namespace {
zge::Sprite* pic(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

// Enters the prompt in the registry during static initialisation, with text1 as the bubble text
// and the callback as the answer hook. The second function reports false every time, so the
// registry cannot be used to learn whether this prompt is up.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "TaskLuckDrawDialog",
        [](const DialogArgs& a) -> zge::Node* { return TaskLuckDrawDialog::create(a.text1, a.callback); },
        [] { return false; });
  }
} s_registration;

// Keeps the node hidden for the delay, then grows it from nothing past full size and lets it hop
// once. The two moves cancel out, so the place given by the menu's alignment is kept. The effect
// takes 0.4 seconds after the delay, so the buttons settle at 0.6 and 0.7 seconds.
void popIn(zge::Node* n, float delay) {
  n->setVisible(false);
  n->runAction(zge::Sequence::create(zge::DelayTime::create(delay), zge::Show::create(), zge::ScaleTo::create(0, 0),
                                     zge::ScaleTo::create(0.1f, 1.2f), zge::ScaleTo::create(0.1f, 1.0f),
                                     zge::MoveBy::create(0.1f, Vec2(0, 10)), zge::MoveBy::create(0.1f, Vec2(0, -10))));
}
}  // namespace

// The prompt comes back autoreleased and needs a parent to stay alive; null means that init
// failed.
TaskLuckDrawDialog* TaskLuckDrawDialog::create(const std::string& text, std::function<void(int)> answer) {
  auto* d = new TaskLuckDrawDialog();
  if (d->initWithText(text, std::move(answer))) {
    d->autorelease();
    return d;
  }
  delete d;
  return nullptr;
}

TaskLuckDrawDialog::~TaskLuckDrawDialog() = default;

bool TaskLuckDrawDialog::initWithText(const std::string& text, std::function<void(int)> answer) {
  if (!zge::Layer::init()) return false;
  m_answer = std::move(answer);
  m_text = text;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_centre = Vec2(win.width * 0.5f, win.height * 0.7f);
  addChild(zge::LayerColor::create(zge::Color4B(0, 0, 0, 190), win.width, win.height));

  zge::Sprite* smile = pic("task_smile.png");
  // Taken at full size, before the picture is shrunk for its entrance. It serves as the distance
  // above the window at the start, the offset of the title and the radius of the sparkles.
  m_halfSmile = smile->getContentSize().height / 2;
  smile->setScale(0.5f);
  smile->setPosition(m_centre.x, win.height + m_halfSmile);
  addChild(smile, 3);
  smile->runAction(zge::Spawn::create(zge::EaseElasticOut::create(zge::MoveTo::create(0.3f, m_centre), 0.9f),
                                      zge::ScaleTo::create(0.3f, 1.0f)));
  zge::Sprite* title = pic("gongxinin.png");
  title->setAnchorPoint({0.5f, 1});
  title->setPosition(m_centre.x, m_centre.y - m_halfSmile);
  title->setScale(0.4f);
  addChild(title, 5, 100);
  title->runAction(zge::ScaleTo::create(0.3f, 1.0f));
  // Each set holds three rays 120 degrees apart, the second shifted by 60: 0, 120, 240 and 60,
  // 180, 300. They turn against each other, a full circle in 12 seconds.
  for (int k = 0; k < 2; ++k) {
    auto* rays = zge::Node::create();
    rays->setPosition(m_centre);
    for (int i = 0; i < 3; ++i) {
      zge::Sprite* ray = pic("task_bj.png");
      ray->setRotation(static_cast<float>(i * 120 + k * 60));
      rays->addChild(ray);
    }
    rays->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, k == 0 ? 30.0f : -30.0f)));
    addChild(rays, 1);
  }
  if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("taskshengjiback.plist")) {
    p->setPosition(m_centre);
    addChild(p, 2);
  }
  schedule(schedule_selector(TaskLuckDrawDialog::sparkle), 0.1f);

  zge::Sprite* bg = pic("UIRecharge_gift_bg.png");
  bg->setAnchorPoint({0.5f, 1});
  // The top edge is the anchor, so growing the vertical scale from 0 unrolls the panel downwards.
  // Adding half the height leaves it centred in the window once it is open.
  bg->setPosition(win.width / 2, win.height / 2 + bg->getContentSize().height / 2);
  bg->setScaleY(0);
  addChild(bg, 4);
  bg->runAction(zge::ScaleTo::create(0.2f, 1.0f));

  m_wait = MyMenuItem::createMyMenuItem("taa_btn_denghuishuo.png", "taa_btn_denghuishuo.png", this,
                                        menu_selector(TaskLuckDrawDialog::onWait));
  m_go = MyMenuItem::createMyMenuItem("taa_btn_quchoujiang.png", "taa_btn_quchoujiang.png", this,
                                      menu_selector(TaskLuckDrawDialog::onGo));
  if (!m_wait || !m_go) return false;
  m_wait->setName("tld_wait");
  m_go->setName("tld_go");
  m_menu = zge::Menu::create();
  m_menu->addChild(m_wait);
  m_menu->addChild(m_go);
  m_menu->alignItemsHorizontallyWithPadding(40);
  // One step ahead of the layer's own priority. The layer claims each touch it is offered, so with
  // the order reversed the buttons would get none.
  m_menu->setTouchPriority(kButtonPriority);
  m_menu->setPosition(m_menu->getPositionX(), m_menu->getPositionY() - 90);
  addChild(m_menu, 7);
  popIn(m_wait, 0.2f);
  popIn(m_go, 0.3f);

  // The bubble: middle stretched by 300 between its two caps.
  auto* bubble = zge::Node::create();
  bubble->setPosition(win.width / 2, win.height / 2 + 55);
  auto* mid = zge::Scale9Sprite::createWithSpriteFrameName("textback1.png");
  zge::Sprite* left = pic("textback0.png");
  zge::Sprite* right = pic("textback0.png");
  if (mid) {
    mid->setContentSize({mid->getContentSize().width + 300, mid->getContentSize().height});
    bubble->addChild(mid);
    // Read again after the widening, since the caps are placed from the new width. They overlap
    // the middle by 2 to hide the seam: with a width of 340 and caps of 20, they stand at 178 on
    // either side.
    const float w = mid->getContentSize().width;
    left->setPosition(-w / 2 - left->getContentSize().width / 2 + 2, -2);
    right->setFlipX(true);
    right->setPosition(w / 2 + right->getContentSize().width / 2 - 2, -2);
  }
  bubble->addChild(left);
  bubble->addChild(right);
  auto* label = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 24);
  label->setColor(zge::Color3B(136, 36, 4));
  bubble->addChild(label, 1);
  addChild(bubble, 6);
  // The last two moves cancel out, so the bubble drops 70 in all and rests 15 below the window's
  // middle.
  bubble->runAction(zge::Sequence::create(zge::MoveBy::create(0.2f, Vec2(0, -70)), zge::MoveBy::create(0.1f, Vec2(0, 10)),
                                          zge::MoveBy::create(0.1f, Vec2(0, -10))));
  setTouchEnabled(true);
  return true;
}

// Places each sparkle on a circle through the picture's upper and lower edge. As ten appear per
// second, each must remove itself when finished.
void TaskLuckDrawDialog::sparkle(float) {
  zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("taskshanguang.plist");
  if (!p) return;
  const float rad = static_cast<float>(std::rand() % 360) * 3.14159265f / 180.0f;
  p->setPosition(m_centre + Vec2(std::cos(rad) * m_halfSmile, std::sin(rad) * m_halfSmile));
  p->setAutoRemoveOnFinish(true);
  addChild(p, 4);
}

// The final argument makes the layer swallow what it claims, so touches beside the buttons do not
// reach the scene below.
void TaskLuckDrawDialog::registerWithTouchDispatcher() {
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool TaskLuckDrawDialog::ccTouchBegan(zge::Touch*, zge::Event*) {
  zge::log("TaskLuckDrawDialog: touch taken");
  return true;
}

// Removal may free this object, so callers must not use members afterwards.
void TaskLuckDrawDialog::dismiss() { removeFromParentAndCleanup(true); }

// The button is disabled first, so a second tap cannot answer twice.
void TaskLuckDrawDialog::onWait(zge::Ref*) {
  m_wait->setEnabled(false);
  if (m_answer) {
    // The answer may remove this prompt with its opener.
    auto answer = m_answer;
    // Runs the local copy, because destroying the prompt also destroys m_answer, which must not
    // happen to a function while it runs. Members are off limits after this call.
    answer(0);
    return;
  }
  dismiss();
}

// The button is disabled only when a hook answers. On the default path it stays enabled, so the
// player can try again if the draw does not open; m_requested blocks repeated taps meanwhile.
void TaskLuckDrawDialog::onGo(zge::Ref*) {
  if (m_answer) {
    m_go->setEnabled(false);
    auto answer = m_answer;
    answer(1);
    return;
  }
  gotoLuckDrawCallBack();
}

void TaskLuckDrawDialog::gotoLuckDrawCallBack() {
  if (TaskAndActivityDialogBase::isShow || m_requested) return;
  m_requested = true;
  LockSceneLayer::instance()->LockScene(10);
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  MsgDispatch* d = EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr;
  // Falls back to level 0 when the user data or the dispatcher is absent.
  const int level = d && u ? d->getLevelbyScore(u->lGold) : 0;
  char path[160];
  // The same level fills both parameters. The fixed text and three numbers of the greatest length
  // stay below 100 characters, well within the buffer.
  std::snprintf(path, sizeof path, "/gameyw/getgiftbyuid1.asp?userid=%lu&type=2&level=%d&slevel=%d",
                static_cast<unsigned long>(u ? u->dwUserID : 0), level, level);
  DownLoadFileManager::instance()->downLoadFile(CGlobalUnits::serviceUrl(kOperatorHostKey, path), this,
                                                callfuncO_selector(TaskLuckDrawDialog::luckDrawArrived));
}

void TaskLuckDrawDialog::luckDrawArrived(zge::Ref* url) {
  // Cleared before any early return, so a later tap can start a new download.
  m_requested = false;
  if (TaskAndActivityDialogBase::isShow) return;
  LockSceneLayer::instance()->UnLockScene();
  // With the feature bit off no draw is opened and the prompt stays up.
  if (!(static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & FEATURE_ROUNDS_DRAW)) return;
  auto* s = dynamic_cast<zge::String*>(url);
  DialogArgs args;
  args.kind = 1;
  // If the object is null or not a string, the address is empty and the dialog is still asked for.
  args.url = s ? s->getCString() : "";
  if (DialogRegistry::create("LuckDrawDialog", args)) dismiss();
}

void TaskLuckDrawDialog::onExit() {
  // Drops whatever is registered for this object, so the notification centre cannot call it after
  // it has left the scene.
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}
