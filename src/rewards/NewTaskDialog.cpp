#include "rewards/NewTaskDialog.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/KvlLog.h"
#include "core/ReplyReader.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"

using zge::Vec2;

ShownCount NewTaskDialog::isShowed;

namespace {
const char kReplyStem[] = "gettaskbyuid";
constexpr float kRowLift = 30;
constexpr float kViewShift = 88;
// The first in-progress card goes to the third visible slot.
constexpr float kThirdSlotX = 2 * TaskCard::kSlotWidth;

struct Registration {
  Registration() {
    DialogRegistry::set(
        "NewTaskDialog",
        [](const DialogArgs&) -> zge::Node* {
          NewTaskDialog* d = NewTaskDialog::create();
          if (d) d->show();
          return d;
        },
        [] { return static_cast<bool>(NewTaskDialog::isShowed); });
  }
} g_registration;

int readNumber(const Json::Value& v, const char* key, int min, int max) {
  auto n = webreply::numberMember(v, key, min, max);
  return n ? static_cast<int>(*n) : 0;
}
}  // namespace

NewTaskDialog::NewTaskDialog() { isShowed.up(); }
NewTaskDialog::~NewTaskDialog() { isShowed.down(); }

NewTaskDialog* NewTaskDialog::create() {
  auto* d = new NewTaskDialog();
  if (d->init()) {
    d->autorelease();
    return d;
  }
  delete d;
  return nullptr;
}

TaskList NewTaskDialog::readTasks(const Json::Value& root) {
  TaskList list;
  if (!root.isObject()) return list;
  const unsigned n = root.size();
  for (unsigned k = 1; k <= n && list.tasks.size() < kMaxTasks; ++k) {
    char key[24];
    std::snprintf(key, sizeof key, "task%u", k);
    const Json::Value* v = webreply::objectMember(root, key);
    if (!v) {
      // A missing task is no in-progress task with an empty name: no card for it.
      ++list.missing;
      continue;
    }
    taskCardData t;
    if (auto name = webreply::textMember(*v, "name")) t.name = *name;
    t.hfd = readNumber(*v, "hfd", 0, INT32_MAX);
    t.score = readNumber(*v, "score", 0, INT32_MAX);
    auto flag = webreply::numberMember(*v, "flag", INT32_MIN, INT32_MAX);
    // An unreadable flag is no state the window knows: such a task gets no card.
    t.flag = flag ? static_cast<int>(*flag) : -1;
    t.type = readNumber(*v, "type", INT32_MIN, INT32_MAX);
    list.tasks.push_back(t);
  }
  return list;
}

std::vector<taskCardData> NewTaskDialog::arrange(const std::vector<taskCardData>& tasks, int* firstInProgress) {
  std::vector<taskCardData> cards;
  int b = -1;
  for (int flag : {TASK_DONE, TASK_IN_PROGRESS, TASK_NOT_OPEN}) {
    for (const taskCardData& t : tasks) {
      if (t.flag != flag) continue;
      if (flag == TASK_IN_PROGRESS && b < 0) b = static_cast<int>(cards.size());
      cards.push_back(t);
    }
  }
  // At least three cards follow the first in-progress one; a list without one has three.
  const int fillers = b - static_cast<int>(cards.size()) + 4;
  for (int i = 0; i < fillers; ++i) {
    taskCardData blank;
    blank.name = " ";
    blank.hfd = 0;
    blank.score = 0;
    blank.flag = TASK_NOT_OPEN;
    blank.type = 3;
    cards.push_back(blank);
  }
  if (firstInProgress) *firstInProgress = b;
  return cards;
}

bool NewTaskDialog::init() {
  if (!zge::Layer::init()) return false;
  m_frame = TaskAndActivityDialogBase::create(TAA_TASK);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  const zge::Size ps = m_frame->getPanel()->getContentSize();
  setContentSize(ps);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const zge::Size view(ps.width, ps.height * win.height / 640.0f);

  auto* container = zge::Layer::create();
  m_row = zge::Layer::create();
  m_row->setPosition(0, kRowLift);
  container->addChild(m_row);
  m_scroll = zge::ScrollView::create(view, container);
  m_scroll->setDirection(zge::ScrollViewDirection::Horizontal);
  m_scroll->setPosition(-kViewShift, 0);
  m_scroll->setName("task_row");
  // Cards past the panel's sides are not drawn; raised cards may pass its top and bottom. The
  // dialog is scaled by 960/1136 along X about its centre on the panel, so in its own units the
  // panel starts left of its origin and is wider.
  const float sx = 960.0f / 1136.0f;
  auto* clip = zge::ClippingNode::create();
  clip->setClippingRect(zge::Rect(ps.width / 2 - ps.width / 2 / sx, -ps.height, ps.width / sx, ps.height * 3));
  clip->addChild(m_scroll);
  addChild(clip);

  webreply::Reply reply = webreply::readCachedReplyForStem(kReplyStem);
  if (reply.error == webreply::ReplyError::NoFile) {
    KvlLog::instance()->saveLog("读取任务配置文件失败");
    zge::log("读取任务配置文件失败");
    return true;
  }
  if (!reply.ok()) return true;
  TaskList list = readTasks(reply.root);
  if (list.missing) zge::log("task reply: %d members named as tasks missing or no objects", list.missing);
  buildCards(arrange(list.tasks, &m_firstInProgress));
  return true;
}

void NewTaskDialog::buildCards(const std::vector<taskCardData>& cards) {
  for (const taskCardData& d : cards) {
    TaskCard* card = TaskCard::create(d, this);
    if (!card) continue;
    const int i = static_cast<int>(m_cards.size());
    card->setPosition(i * TaskCard::kSlotWidth, 0);
    card->setVisible(false);
    card->setName("task_card_" + std::to_string(i));
    m_row->addChild(card, i);
    m_cards.push_back(card);
  }
  m_scroll->setContentSize(zge::Size(m_cards.size() * TaskCard::kSlotWidth, m_scroll->getViewSize().height));
  if (m_firstInProgress > 2) m_scroll->setContentOffset(Vec2(kThirdSlotX - m_firstInProgress * TaskCard::kSlotWidth, 0));
}

void NewTaskDialog::show() {
  if (m_frame) m_frame->attachContent(this);
}

void NewTaskDialog::onExit() {
  ZV_Music::stopAllSound();
  zge::Layer::onExit();
}

TaskCard* NewTaskDialog::raisedCard() const {
  for (TaskCard* c : m_cards)
    if (c->isRaised()) return c;
  return nullptr;
}

void NewTaskDialog::enableAllTouch() {
  for (TaskCard* c : m_cards) c->setTouchAllowed(true);
}

void NewTaskDialog::goComplete() {
  // Once: a second tap during the shrink starts no second game.
  if (!m_frame || m_frame->isClosing()) return;
  m_frame->dismiss();
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
}

void NewTaskDialog::entranceReveal() {
  ZV_Music::playEffect("kapaiyiru.mp3", false);
  const int n = static_cast<int>(m_cards.size());
  int k = 0;
  for (int i = 0; i < n; ++i) {
    TaskCard* card = m_cards[i];
    card->slideIn(i);
    if (card->getData().flag == TASK_IN_PROGRESS) card->startReveal((n + 2) * 0.1f + k++ * 0.5f);
  }
  // Without an in-progress card no show enables touch: the cards take taps once they are in.
  if (k == 0)
    runAction(zge::Sequence::create(zge::DelayTime::create(n * 0.1f + 0.2f),
                                    zge::CallFunc::create([this] { enableAllTouch(); })));
}
