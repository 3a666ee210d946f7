// The table's task tips: the task chest (current task and latest win tip) and the activity button
// (two lines of the operator's table activity text), opened by themselves at the start of the
// first three hands of the process. Tasks completed during a hand queue up for the task-complete
// pop-up that the end of the hand shows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ReplyReader.h"
#include "platform/engine/Node.h"
#include "table/SceneView.h"

class FrameTaskItem;
class GameGFMessageDeal;

// The task-complete pop-up as the tips drive it (TaskDialog, built by a later subsystem and
// reached through the dialog registry).
class ITaskRewardPopup {
 public:
  virtual ~ITaskRewardPopup() = default;
  virtual void addTask(const std::string& text) = 0;
  // Closes the pop-up a few seconds later.
  virtual void taskHide() = 0;
};

// Main 100 sub 411: the task record, exactly 412 bytes.
struct TableTaskRecord {
  static constexpr size_t kSize = 412;
  static constexpr size_t kTextOffset = 28;
  static constexpr size_t kTextBytes = 256;
  int32_t gold = 0;
  int32_t coupons = 0;
  int32_t type = 0;   // 0 or 1 a text with rewards, 2 no text
  int32_t state = 0;  // 0 current task, 1 completed
  std::string text;   // UTF-8, at most kTextBytes, cut at a character
};

// The two lines of the activity reply.
struct TableActivityText {
  std::string upper, lower;
};

class FrameTask : public zge::Layer, public ITableTips {
 public:
  static constexpr size_t kWishCapacity = 5;
  static constexpr int kAutoOpenHands = 3;
  static constexpr float kAutoOpenSeconds = 3.0f;
  static constexpr float kWishFirstSeconds = 0.6f;
  static constexpr float kWishStepSeconds = 0.3f;
  static constexpr int kDialogZ = 10000;
  static constexpr int kTouchPriority = -1024;
  static constexpr float kItemGap = 20;
  static const char* const kCacheStem;  // "gametablehd"

  static FrameTask* create();
  FrameTask();
  ~FrameTask() override;
  bool init() override;
  const char* kind() const override { return "FrameTask"; }
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(zge::Touch*, zge::Event*) override { return false; }

  // ---- decoders of what servers send (nullopt: refused, with a log line) ----
  static std::optional<TableTaskRecord> readTaskRecord(const uint8_t* body, size_t size);
  // "HD1"/"HD2" objects each with a text "content"; anything else does not parse.
  static std::optional<TableActivityText> readActivityReply(const webreply::Reply& reply);
  // The text a record gives the tips: "<text>:奖励金币<gold>,礼券<coupons>." without "。" or blanks
  // for types 0 and 1, empty otherwise.
  static std::string tipText(const TableTaskRecord& record);
  // A win-tip text with its coupon words made "礼券".
  static std::string couponWords(const std::string& text);

  // ---- ITableTips ----
  zge::Node* node() override { return this; }
  bool hasTaskToShow() override { return m_taskContent || m_winTip; }
  void showTask() override;
  void delayOpera() override;
  bool getTaskComplete() override { return m_taskComplete; }
  void showWishAction() override;

  void setTaskData(const TableTaskRecord& record);
  // A checked sub-300 message: its type and its text (UTF-8).
  void setWinTipData(uint16_t type, const std::string& text);
  // The activity download's answer (object: the URL as a zge::String).
  void downloadActivityConfigCallBack(zge::Ref* object);
  // The activity text of a cached reply; false (nothing changed) when it does not parse.
  bool applyActivityReply(const webreply::Reply& reply);

  static int taskOpenCount;
  static bool s_needRequestActivityData;
  static std::string activityUrl(uint32_t userId);

  FrameTaskItem* taskItem() const { return m_task; }
  FrameTaskItem* activityItem() const { return m_activity; }
  GameGFMessageDeal* messageDeal() const { return m_deal; }
  const std::vector<std::string>& wishes() const { return m_wishes; }
  // The pop-up while the wish timer feeds it (held until its hide was asked).
  zge::Node* wishDialog() const { return m_dialog; }
  bool wishTimerRunning() const { return m_wishRunning; }

 private:
  void requestActivityData();
  void autoOpen();
  void wishStep(float dt);
  void endWishes();
  void addWish(const std::string& text);

  FrameTaskItem* m_task = nullptr;
  FrameTaskItem* m_activity = nullptr;
  GameGFMessageDeal* m_deal = nullptr;
  bool m_taskComplete = false;
  bool m_taskContent = false;
  bool m_winTip = false;
  std::vector<std::string> m_wishes;
  zge::Node* m_dialog = nullptr;  // retained while the wish timer runs
  ITaskRewardPopup* m_popup = nullptr;
  bool m_wishRunning = false;
};
