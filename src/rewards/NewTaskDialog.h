// The task window: the user's tasks as a row of flip cards inside a reward frame of kind 1,
// read from the stored task reply ("gettaskbyuid").
#pragma once
#include <vector>

#include <json/json.h>

#include "platform/engine/Node.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "rewards/TaskCard.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class ScrollView;
}

// The reply as the cards take it.
struct TaskList {
  std::vector<taskCardData> tasks;  // in reply order
  int missing = 0;                  // "taskK" members absent or no objects
};

class NewTaskDialog : public zge::Layer, public TaaEntrance {
 public:
  static ShownCount isShowed;
  // Tasks a reply may hold; the rest are left out.
  static constexpr size_t kMaxTasks = 64;

  static NewTaskDialog* create();
  NewTaskDialog();
  ~NewTaskDialog() override;
  const char* kind() const override { return "NewTaskDialog"; }
  bool init() override;
  void show();
  void onExit() override;

  // "task1" .. "taskN" for N members; absent or non-object ones are left out.
  static TaskList readTasks(const Json::Value& root);
  // The cards in row order: done, in progress, not open, then the blank fillers. firstInProgress
  // is the slot of the first in-progress card, or -1.
  static std::vector<taskCardData> arrange(const std::vector<taskCardData>& tasks, int* firstInProgress);

  const std::vector<TaskCard*>& getCards() const { return m_cards; }
  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  zge::ScrollView* getScrollView() const { return m_scroll; }
  zge::Layer* getRow() const { return m_row; }
  int getFirstInProgress() const { return m_firstInProgress; }

  // The card whose go-complete button is up, or null.
  TaskCard* raisedCard() const;
  void enableAllTouch();
  void goComplete();

  // TaaEntrance
  void entranceReveal() override;
  bool entranceHasLight() const override { return true; }

 private:
  void buildCards(const std::vector<taskCardData>& cards);

  TaskAndActivityDialogBase* m_frame = nullptr;
  zge::ScrollView* m_scroll = nullptr;
  zge::Layer* m_row = nullptr;
  std::vector<TaskCard*> m_cards;  // children of the row
  int m_firstInProgress = -1;
};
