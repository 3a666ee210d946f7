/*
 * Keeps ten visible slots turning around an ellipse and changes which icon each slot carries.
 * Touches and the per-frame update both turn the ring through turnBy(), which adds to m_total;
 * updateItem() derives the front slot from that total and exchanges an icon at the back whenever
 * the front changes. Focus marks the resting front icon and is what lets a tap open a game. Slot
 * angles, m_total and the seam indices must move together, so the ring is only to be turned
 * through turnBy().
 */
#include "lobby/Icon_List.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "lobby/Icon_game.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/Login.h"

namespace {
const char* const kDownloadOthers = "MSG_UI_ANS_DOWNLOADOTHERS";
float sign(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

Icon_List* Icon_List::create() { return zge::createAndInit<Icon_List>(); }

Icon_List::~Icon_List() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  if (m_registered) zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

// Whole copies of the list are appended, so the order stays intact where the ring closes. Three
// usable games give 12 entries, eleven give 11, none gives an empty ring.
std::vector<int> Icon_List::ringGames(const std::vector<bool>& hasIcon) {
  std::vector<int> usable;
  for (size_t i = 0; i < hasIcon.size(); ++i)
    if (hasIcon[i]) usable.push_back(static_cast<int>(i));
  std::vector<int> ring;
  if (usable.empty()) return ring;
  while (ring.size() < static_cast<size_t>(kSlots)) ring.insert(ring.end(), usable.begin(), usable.end());
  return ring;
}

bool Icon_List::init() {
  if (!zge::Node::init()) return false;
  setName("Icon_List");
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(Icon_List::downloadOthers),
                                                      kDownloadOthers);
  const std::vector<tagConfigObj>& games = g_GlobalUnits.m_gameConfigs;
  std::vector<bool> hasIcon;
  for (const tagConfigObj& g : games) {
    // The probe only tells whether the icon can be built; it is never added as a child and goes
    // with the autorelease pool.
    Icon_game* probe = Icon_game::Icon_gameWith(kRadius, 0, kYRatio, g);
    hasIcon.push_back(probe != nullptr);
  }
  for (int game : ringGames(hasIcon)) {
    Icon_game* icon = Icon_game::Icon_gameWith(kRadius, 0, kYRatio, games[game]);
    if (!icon) continue;
    icon->setVisible(false);
    addChild(icon);
    m_icons.push_back(icon);
  }
  const int n = iconCount();
  if (n < kSlots) {
    // No ring: an empty list (or icons gone between two reads).
    if (n > 0) zge::log("hall: %d icons cannot fill the ring", n);
    for (Icon_game* icon : m_icons) removeChild(icon, true);
    m_icons.clear();
    return true;
  }
  // Slots 0 to 4 take the first icons, slots 9 to 5 the last ones. Slot 0 stands at 180 degrees,
  // the front, and slot 5 at 36 x 5 + 180 = 360, the back. With 12 icons slot 4 holds icon 4 and
  // slot 5 holds icon 7, so icons 5 and 6 wait hidden between the seams.
  for (int i = 0; i < 5; ++i) {
    m_slots[i] = m_icons[i];
    m_slots[i]->set_rola(kStep * i + 180);
    m_slots[9 - i] = m_icons[n - 1 - i];
    m_slots[9 - i]->set_rola(kStep * (9 - i) + 180);
  }
  for (Icon_game* s : m_slots) s->setVisible(true);
  m_leftSeamSlot = 4;
  m_rightSeamSlot = 5;
  m_leftSeamIcon = 4;
  m_rightSeamIcon = n - 5;
  m_front = 0;
  m_slots[0]->setFocus(true);
  return true;
}

void Icon_List::onEnter() {
  zge::Node::onEnter();
  if (!m_registered) {
    zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
    m_registered = true;
  }
}

void Icon_List::onExit() {
  if (m_registered) {
    zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_registered = false;
  }
  stopUpdate();
  stopHoldTimer();
  zge::Node::onExit();
}

int64_t Icon_List::getCurrentVTime() { return zge::Clock::monotonicMicros(); }

zge::Vec2 Icon_List::local(zge::Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

bool Icon_List::insideFront(const zge::Vec2& point) const {
  Icon_game* front = frontIcon();
  return front && front->getBoundingBox().containsPoint(point);
}

bool Icon_List::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  // A hidden list claims the touch but does not set m_active, so the later touch events have no
  // effect.
  if (!isVisible()) return true;
  if (m_icons.empty()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const zge::Vec2 world = touch->getLocation();
  if (world.y < 0 || world.y > win.height * 0.9f) return false;
  const zge::Vec2 point = local(touch);
  // A new touch stops a running fling or snap, and the front slot is brought up to date before it
  // is tested.
  stopUpdate();
  m_speed = 0;
  updateItem();
  m_touchStart = getCurrentVTime();
  Icon_game* front = frontIcon();
  stopHoldTimer();
  // Holding the front icon for kHoldSeconds takes its focus away, so the release that follows no
  // longer opens the game.
  if (front->isFocus() && insideFront(point)) {
    schedule(schedule_selector(Icon_List::quxiaoFocusItem), kHoldSeconds);
    m_holdTimer = true;
  }
  m_active = true;
  m_start = m_last = m_current = point;
  return true;
}

void Icon_List::ccTouchMoved(zge::Touch* touch, zge::Event*) {
  if (!m_active) return;
  m_current = local(touch);
  const float width = zge::Director::getInstance()->getWinSize().width;
  // A finger moving left gives a positive turn, and a drag over the full width gives 120 degrees.
  // At a width of 960, 80 points make 10 degrees.
  m_delta = (m_last.x - m_current.x) * kDragDegreesPerWidth / width;
  m_last = m_current;
  turnBy(m_delta);
  Icon_game* front = frontIcon();
  if (front && front->isFocus()) {
    front->setScale(Icon_game::kFocusScale);
    // The limit is min(36 / 3, 15) = 12 points on either axis; beyond it the touch counts as a
    // drag and no longer as a tap.
    const float limit = std::min(kStep / 3, 15.0f);
    if (std::fabs(m_current.x - m_start.x) > limit || std::fabs(m_current.y - m_start.y) > limit) {
      stopHoldTimer();
      front->setFocus(false);
    }
  }
}

void Icon_List::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  if (!m_active) return;
  stopHoldTimer();
  m_current = local(touch);
  m_active = false;
  Icon_game* front = frontIcon();
  const float width = zge::Director::getInstance()->getWinSize().width;
  // At least one frame's time: a tap within one frame would divide by zero.
  const double frameMicros = zge::Director::getInstance()->getAnimationInterval() * 1e6;
  const double elapsed = std::max<double>(static_cast<double>(getCurrentVTime() - m_touchStart), frameMicros);
  const float last = (m_last.x - m_current.x) * kDragDegreesPerWidth / width;
  // The speed is in degrees per 200 ms over the whole touch: 30 degrees in 100000 microseconds
  // give 60, which turns the first frame by 60 x 0.125 = 7.5 degrees. The cap is 30 / 0.125 = 240.
  float speed = static_cast<float>(((m_start.x - m_current.x) * kDragDegreesPerWidth / width) * 200.0 * 1000.0 /
                                   std::max(elapsed, 1.0));
  m_speed = std::max(-kMaxFlingSpeed, std::min(kMaxFlingSpeed, speed));
  // Decided before the last turn, which may bring another icon to the front.
  const bool opens = front && front->isFocus() && insideFront(m_current);
  if (last != 0) turnBy(last);
  m_start = m_last = m_current = zge::Vec2();
  startUpdate();
  if (opens) {
    front->setFocus(false);
    m_speed = 0;
    optFocusItem();
  }
}

void Icon_List::ccTouchCancelled(zge::Touch*, zge::Event*) {
  stopHoldTimer();
  m_active = false;
}

void Icon_List::stopHoldTimer() {
  if (!m_holdTimer) return;
  unschedule(schedule_selector(Icon_List::quxiaoFocusItem));
  m_holdTimer = false;
}

void Icon_List::quxiaoFocusItem(float) {
  stopHoldTimer();
  if (Icon_game* front = frontIcon()) front->setFocus(false);
}

void Icon_List::startUpdate() {
  if (m_updating || m_icons.empty()) return;
  scheduleUpdate();
  m_updating = true;
}

void Icon_List::stopUpdate() {
  if (!m_updating) return;
  unscheduleUpdate();
  m_updating = false;
}

void Icon_List::turnPiece(float delta) {
  m_total += delta;
  for (Icon_game* s : m_slots)
    if (s) s->set_rola(s->getRola() + delta);
  updateItem();
}

// A turn of 70 degrees becomes ceil(70 / 30) = 3 pieces of about 23.3, so the front slot moves on
// by at most one between two exchanges.
void Icon_List::turnBy(float delta) {
  if (m_icons.empty() || delta == 0) return;
  const int pieces = static_cast<int>(std::ceil(std::fabs(delta) / kMaxPiece));
  const float piece = delta / static_cast<float>(pieces);
  for (int i = 0; i < pieces; ++i) turnPiece(piece);
}

// Runs in two phases. The fling turns by an eighth of the speed and loses a tenth of it each frame
// until it is below kFlingFloor. The snap then works off the remainder: 20 degrees take frames of
// 8, 8 and 4, and the last one stops the updates and focuses the front icon.
void Icon_List::update(float) {
  if (m_icons.empty()) return stopUpdate();
  if (std::fabs(m_speed) >= kFlingFloor) {
    turnBy(m_speed * kFlingStep);
    m_speed *= kFlingDamping;
    return;
  }
  m_speed = 0;
  updateItem();
  const float r = m_remainder;
  if (std::fabs(r) <= kSnapPerFrame) {
    stopUpdate();
    turnBy(-r);
    if (Icon_game* front = frontIcon()) front->setFocus(true);
  } else {
    turnBy(-kSnapPerFrame * sign(r));
  }
}

// Rounds the total to the nearest step. At 100 degrees the cast gives 2, the 28 left over exceed
// 18, so the count becomes 3 with a remainder of -8. For negative totals the count is rounded away
// from zero in the same way.
void Icon_List::countCurItem() {
  int b = static_cast<int>(m_total / kStep);
  if (std::fabs(m_total - kStep * b) > kStep / 2) b += m_total < 0 ? -1 : 1;
  m_steps = b;
  m_remainder = m_total - kStep * b;
}

void Icon_List::updateItem() {
  if (m_icons.empty()) return;
  countCurItem();
  const int a = m_front;
  // A positive turn brings the lower-numbered neighbour forward: 1 step gives slot 9, -1 step
  // gives slot 1. The nested modulo keeps negative counts within 0 to 9.
  const int f = ((kSlots - m_steps % kSlots) % kSlots + kSlots) % kSlots;
  if (a == f) return;
  m_front = f;
  // Going from 9 to 0 is a step forward and from 0 to 9 a step back, although plain comparison
  // says the opposite.
  if ((a == 9 && f == 0) || (a < f && !(a == 0 && f == 9))) leftNextItem();
  else rightNextItem();
}

// Both seams advance by one slot and one icon, and the slot that crossed the back is refilled.
// From the start with 12 icons, slot 5 changes from icon 7 to icon 5, and the right seam moves to
// slot 6 with icon 8.
void Icon_List::leftNextItem() {
  const int n = iconCount();
  m_leftSeamSlot = (m_leftSeamSlot + 1) % kSlots;
  m_rightSeamSlot = (m_rightSeamSlot + 1) % kSlots;
  m_leftSeamIcon = (m_leftSeamIcon + 1) % n;
  m_rightSeamIcon = (m_rightSeamIcon + 1) % n;
  leftNextNode();
}

void Icon_List::leftNextNode() {
  Icon_game*& slot = m_slots[m_leftSeamSlot];
  // The angle is read before the slot is reassigned, since the incoming icon still has an old one.
  // With exactly ten icons both are the same icon, so hiding must come before showing.
  const float angle = slot->getRola();
  slot->setVisible(false);
  slot = m_icons[m_leftSeamIcon];
  slot->set_rola(angle);
  slot->setVisible(true);
}

// Mirror of leftNextItem(). Adding the size less one steps back without a negative operand: slot 0
// goes to 9.
void Icon_List::rightNextItem() {
  const int n = iconCount();
  m_rightSeamSlot = (m_rightSeamSlot + kSlots - 1) % kSlots;
  m_leftSeamSlot = (m_leftSeamSlot + kSlots - 1) % kSlots;
  m_rightSeamIcon = (m_rightSeamIcon + n - 1) % n;
  m_leftSeamIcon = (m_leftSeamIcon + n - 1) % n;
  rightNextNode();
}

void Icon_List::rightNextNode() {
  Icon_game*& slot = m_slots[m_rightSeamSlot];
  const float angle = slot->getRola();
  slot->setVisible(false);
  slot = m_icons[m_rightSeamIcon];
  slot->set_rola(angle);
  slot->setVisible(true);
}

void Icon_List::optFocusItem() {
  Icon_game* front = frontIcon();
  if (!front) return;
  const tagConfigObj& game = front->config();
  // A game that is not open only gets its focus back.
  if (game.state != 1) {
    front->setFocus(true);
    return;
  }
  ZV_Music::playButtonSound();
  if (game.id == 370) {
    if (m_openOwnGame) m_openOwnGame();
    return;
  }
  const std::string account = zge::UserDefault::getInstance()->getStringForKey(kAccountKey);
  const std::string password = zge::ProtectedStore::getInstance()->get(kPasswordKey);
  zjava::IJavaPart* java = zjava::JavaPart::get();
  const std::string className(game.className, strnlen(game.className, sizeof game.className));
  // A non-zero result ends here; zero, or no Java side at all, leads to the offer to download.
  if (java && java->startOtherApp(className, account, password) != 0) return;
  zge::log("启动不成功，下载新游戏！");
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(win.width / 2, win.height / 2), 25);
  if (!box) return;
  char text[160];
  const std::string name(game.name, strnlen(game.name, sizeof game.name));
  std::snprintf(text, sizeof text, "您还没有安装%s%s", name.c_str(), "\n立即加载吗？");
  box->setPromptText(text);
  zge::Node* host = getParent() ? getParent() : this;
  host->addChild(box, 1000);
}

void Icon_List::downloadOthers(zge::Ref* object) {
  auto* answer = dynamic_cast<tagUpdateObj*>(object);
  // The answer carries no game, so the download is for the icon in front when it arrives.
  Icon_game* front = frontIcon();
  if (!answer || !front) {
    zge::log("download answer without a record or a ring");
    return;
  }
  if (answer->m_answer) {
    zge::log("开始下载新游戏！");
    const tagConfigObj& game = front->config();
    if (zjava::IJavaPart* java = zjava::JavaPart::get())
      java->downLoadOtherApp(std::string(game.downloadUrl, strnlen(game.downloadUrl, sizeof game.downloadUrl)));
  } else {
    front->setFocus(true);
  }
}
