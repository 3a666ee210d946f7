/*
 * Feeds the table's two tip items and the task-complete pop-up from server messages and a
 * downloaded activity text. Messages set flags and texts as they arrive; showTask and delayOpera
 * act on them at the start of a hand, and showWishAction empties the queue of completed tasks at
 * its end. The activity text is read back from the download cache, with the request URL as the
 * key. Two static members, the count of automatic openings and the need for a fresh download, are
 * shared by every FrameTask in the process.
 */
#include "table/FrameTask.h"

#include <cstring>
#include <new>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/ZV_Music.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "table/FrameTaskItem.h"
#include "table/GameGFMessageDeal.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_myclass/WidgetText.h"

namespace {

// Fills the table's tips slot during static initialisation, so the table gets its tips without
// naming this class.
struct Registration {
  Registration() {
    tableLayerSlots().tableTips = []() -> ITableTips* { return FrameTask::create(); };
  }
} g_registration;

const char kWishKey[] = "frametask.wish";
const char kWishFirstKey[] = "frametask.wish.first";
// An activity line longer than this is cut at a character; the bubble holds far less anyway.
constexpr size_t kMaxActivityLine = 256;

// Copying through memcpy allows any alignment of p. The bytes are taken in host order: on a
// little-endian machine 2C 01 00 00 reads as 300. The caller must guarantee four readable bytes.
int32_t le32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

// The search resumes at the cut, because the rest of the text has moved up to it. part must not be
// empty: an empty one is found at every position and the loop would not end.
void eraseAll(std::string& text, const std::string& part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

const char* const FrameTask::kCacheStem = "gametablehd";
int FrameTask::taskOpenCount = 0;
bool FrameTask::s_needRequestActivityData = true;

FrameTask* FrameTask::create() {
  auto* tips = new (std::nothrow) FrameTask();
  if (tips && tips->init()) {
    tips->autorelease();
    return tips;
  }
  delete tips;
  return nullptr;
}

FrameTask::FrameTask() = default;

FrameTask::~FrameTask() {
  // Still set only when the layer dies before endWishes ran; this balances the retain in
  // showWishAction.
  if (m_dialog) m_dialog->release();
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool FrameTask::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_task = FrameTaskItem::create(FrameTaskItem::kTask);
  m_activity = FrameTaskItem::create(FrameTaskItem::kActivity);
  m_deal = GameGFMessageDeal::create(this);
  // On failure create deletes the half-built layer, so the destructor must cope with members that
  // are still null.
  if (!m_task || !m_activity || !m_deal) return false;
  // The corner left of the own seat, clear of the cards.
  m_task->setPosition(win.width * 0.02f, win.height * 0.2f);
  m_task->setVisible(false);
  addChild(m_task, 2);
  m_activity->setVisible(false);
  addChild(m_activity, 1);
  LayoutUtil::layoutRight(m_activity, m_task, zge::Vec2(kItemGap, 0));
  addChild(m_deal, 3);
  // ccTouchBegan answers false, so the layer sees touches at this priority but claims none.
  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  // Must come last: with a usable cache the reply is applied within this call and writes to
  // m_activity.
  requestActivityData();
  return true;
}

void FrameTask::onEnter() { zge::Layer::onEnter(); }

void FrameTask::onExit() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}

// ---- decoders ----

std::optional<TableTaskRecord> FrameTask::readTaskRecord(const uint8_t* body, size_t size) {
  // The exact size is checked first, so the fixed offsets below stay inside the body; the text
  // ends at 28 + 256 = 284 of 412 bytes.
  if (!body || size != TableTaskRecord::kSize) {
    zge::log("task record refused: %u bytes", static_cast<unsigned>(size));
    return std::nullopt;
  }
  TableTaskRecord r;
  r.gold = le32(body + 8);
  r.coupons = le32(body + 12);
  r.type = le32(body + 16);
  r.state = le32(body + 20);
  const char* text = reinterpret_cast<const char*>(body + TableTaskRecord::kTextOffset);
  // The text field may be full and lack a terminator, so strnlen bounds the read.
  const std::string gb(text, strnlen(text, TableTaskRecord::kTextBytes));
  // Conversion can lengthen the text, hence the second limit: 128 two-byte characters that take
  // three bytes each in UTF-8 make 384 bytes, of which 85 characters, or 255 bytes, fit.
  r.text = widgettext::utf8Prefix(widgettext::gbToUtf8(gb), TableTaskRecord::kTextBytes);
  return r;
}

std::optional<TableActivityText> FrameTask::readActivityReply(const webreply::Reply& reply) {
  if (!reply.ok()) {
    zge::log("table activity reply refused: %s", webreply::errorName(reply.error));
    return std::nullopt;
  }
  const Json::Value* hd1 = webreply::objectMember(reply.root, "HD1");
  const Json::Value* hd2 = webreply::objectMember(reply.root, "HD2");
  std::optional<std::string> upper = hd1 ? webreply::textMember(*hd1, "content") : std::nullopt;
  std::optional<std::string> lower = hd2 ? webreply::textMember(*hd2, "content") : std::nullopt;
  // One missing line refuses both, so the button never shows a new line beside an old one.
  if (!upper || !lower) {
    zge::log("table activity reply refused: HD1/HD2 without a text content");
    return std::nullopt;
  }
  return TableActivityText{widgettext::utf8Prefix(*upper, kMaxActivityLine),
                           widgettext::utf8Prefix(*lower, kMaxActivityLine)};
}

// The erasing also covers the record's own text: "Win 1。" with 500 gold and 2 coupons gives
// "Win1:奖励金币500,礼券2.".
std::string FrameTask::tipText(const TableTaskRecord& record) {
  if (record.type != 0 && record.type != 1) return {};
  std::string tip = record.text + ":奖励金币" + std::to_string(record.gold) + ",礼券" + std::to_string(record.coupons) + ".";
  eraseAll(tip, "。");
  eraseAll(tip, " ");
  return tip;
}

std::string FrameTask::couponWords(const std::string& text) {
  std::string out = text;
  CGlobalUnits::string_replace(out, "话费点", "礼券");
  CGlobalUnits::string_replace(out, "笑点", "礼券");
  return out;
}

// ---- the activity text ----

std::string FrameTask::activityUrl(uint32_t userId) {
  return CGlobalUnits::serviceUrl(kOperatorHostKey, "/gameyw/gametablehd.asp?userid=" + std::to_string(userId));
}

void FrameTask::requestActivityData() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  // Without user data the request still goes out, with user id 0.
  const std::string url = activityUrl(user ? user->dwUserID : 0);
  // The flag starts true, so a file left by an earlier run isn't used until this process has
  // applied a reply. Later layers then reuse the cached file if it exists.
  if (!s_needRequestActivityData && zge::FileUtils::getInstance()->isFileExist(cachePathForUrl(url))) {
    applyActivityReply(webreply::readCachedReply(url));
    return;
  }
  DownLoadFileManager::instance()->downLoadFile(url, this, callfuncO_selector(FrameTask::downloadActivityConfigCallBack));
}

// The object carries the URL, not the answer; the answer is read from the cache under that URL.
void FrameTask::downloadActivityConfigCallBack(zge::Ref* object) {
  auto* s = dynamic_cast<zge::String*>(object);
  if (!s) {
    zge::log("table activity answer without its request");
    return;
  }
  applyActivityReply(webreply::readCachedReply(s->str()));
}

bool FrameTask::applyActivityReply(const webreply::Reply& reply) {
  const std::optional<TableActivityText> text = readActivityReply(reply);
  if (!text) return false;
  // Cleared only after the reply has parsed, so a refused first answer makes the next layer
  // download again.
  s_needRequestActivityData = false;
  m_activity->setContentText(text->upper);
  m_activity->setDyjTaskText(text->lower);
  return true;
}

// ---- the server's tips ----

void FrameTask::setTaskData(const TableTaskRecord& record) {
  zge::log("FrameTask::游戏任务信息!");
  zge::log("%s", record.text.c_str());
  const std::string tip = tipText(record);
  // A completed task goes to the queue for the end of the hand, while a current one changes the
  // chest at once and makes hasTaskToShow true.
  if (record.state == 1) {
    m_taskComplete = true;
    zge::log("添加任务：%d,信息文字：%s", static_cast<int>(m_wishes.size()), tip.c_str());
    addWish(tip);
  } else if (record.state == 0 && record.type != 2) {
    m_taskContent = true;
    m_task->setContentText(tip);
  }
}

void FrameTask::setWinTipData(uint16_t type, const std::string& text) {
  switch (type) {
    case 4:
      zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_MATCH");
      break;
    // Types 64 and 128 both carry text: 64 goes to the chest's second line, 128 into the queue as
    // a completed task.
    case 64:
      m_task->setDyjTaskText(couponWords(text));
      m_winTip = true;
      break;
    case 128:
      m_taskComplete = true;
      addWish(couponWords(text));
      break;
    case 4096:
      zge::log("关闭房间");
      break;
    default:
      break;
  }
}

void FrameTask::addWish(const std::string& text) {
  // A full queue keeps what it has and drops the new text: with five waiting, the sixth is only
  // logged.
  if (m_wishes.size() >= kWishCapacity) {
    zge::log("task wish dropped: the queue holds %u", static_cast<unsigned>(m_wishes.size()));
    return;
  }
  m_wishes.push_back(text);
}

// ---- hand start ----

void FrameTask::showTask() {
  if (!hasTaskToShow()) return;
  m_task->setVisible(true);
  m_activity->setVisible(true);
}

void FrameTask::delayOpera() {
  showTask();
  if (taskOpenCount >= kAutoOpenHands) return;
  // Counted before asking whether there is a task, so a hand without one uses up an opening too:
  // if hand 1 has none, only hands 2 and 3 can open by themselves.
  ++taskOpenCount;
  if (hasTaskToShow()) scheduleOnce([this](float) { autoOpen(); }, 0, "frametask.autoopen");
}

void FrameTask::autoOpen() {
  ZV_Music::playButtonSound();
  m_task->setVisible(true);
  m_task->setOpenState(true);
  m_activity->setVisible(true);
  // The chest stays open for 3 s, then closes as the activity opens, which is given another 3 s
  // before its own close.
  scheduleOnce(
      [this](float) {
        ZV_Music::playButtonSound();
        m_task->close();
        m_activity->setOpenState(true);
        m_activity->autoClose(kAutoOpenSeconds);
      },
      kAutoOpenSeconds, "frametask.autoopen.second");
}

// ---- hand end ----

void FrameTask::showWishAction() {
  // The running check keeps a second pop-up from replacing m_dialog, whose retain would then never
  // be released.
  if (!m_taskComplete || m_wishRunning) return;
  m_taskComplete = false;
  ZV_Music::playEffect("taskover.mp3", false);
  DialogArgs args;
  args.kind = 0;
  zge::Node* dialog = DialogRegistry::create("TaskDialog", args);
  // The cast goes sideways from Node to the pop-up interface and gives null if the dialog doesn't
  // implement both.
  auto* popup = dynamic_cast<ITaskRewardPopup*>(dialog);
  if (!dialog || !popup) {
    zge::log("no TaskDialog for %u completed tasks", static_cast<unsigned>(m_wishes.size()));
    // Without a pop-up the texts are thrown away, so they don't turn up at the end of a later
    // hand.
    m_wishes.clear();
    return;
  }
  addChild(dialog, kDialogZ);
  // Held until its hide is asked, so the timer never calls a pop-up that is gone.
  dialog->retain();
  m_dialog = dialog;
  m_popup = popup;
  m_wishRunning = true;
  scheduleOnce(
      [this](float dt) {
        wishStep(dt);
        // The first step may already have ended the run: a task that arrives during a run is fed
        // to that pop-up but leaves m_taskComplete set, so the next call can meet an empty queue.
        // Without this check the repeating timer would start for nothing.
        if (m_wishRunning) schedule([this](float step) { wishStep(step); }, kWishStepSeconds, kWishKey);
      },
      kWishFirstSeconds, kWishFirstKey);
}

// Feeds one text per tick, newest first. With A, B and C queued, C goes at 0.6 s, B at 0.9 s and A
// at 1.2 s, and the tick at 1.5 s finds the queue empty and ends the run.
void FrameTask::wishStep(float) {
  if (!m_wishRunning) return;
  if (m_wishes.empty()) {
    endWishes();
    return;
  }
  const std::string text = m_wishes.back();
  m_wishes.pop_back();
  m_popup->addTask(text);
}

void FrameTask::endWishes() {
  // One hide, and the timer stops with it.
  m_wishRunning = false;
  unschedule(kWishKey);
  unschedule(kWishFirstKey);
  ITaskRewardPopup* popup = m_popup;
  zge::Node* dialog = m_dialog;
  // The members are cleared before the calls below, so the destructor has nothing left to release
  // a second time.
  m_popup = nullptr;
  m_dialog = nullptr;
  popup->taskHide();
  // Comes after taskHide, since this may drop the last reference to the pop-up.
  dialog->release();
}
