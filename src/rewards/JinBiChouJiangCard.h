// One of the gold draw's eight face-up prize cards, and the reward flight of the won one.
#pragma once
#include <cstdint>

#include "platform/engine/Node.h"
#include "rewards/DrawReplyReader.h"
#include "rewards/DrawRewardFlight.h"

namespace zge {
class LabelAtlas;
class Sprite;
}  // namespace zge
class JinBiChouJiangDialog;
class TaskAndActivityDialogBase;

using JinBiChouJiangCardData = luckDrawCardData;

class JinBiChouJiangCard : public zge::Layer {
 public:
  static constexpr float kWidth = 124.32f;
  static constexpr float kHeight = 173.04f;
  static constexpr int kCoins = DrawRewardFlight::kIcons;

  static JinBiChouJiangCard* create(const JinBiChouJiangCardData& data, JinBiChouJiangDialog* owner);
  const char* kind() const override { return "JinBiChouJiangCard"; }
  bool initWithData(const JinBiChouJiangCardData& data, JinBiChouJiangDialog* owner);

  const JinBiChouJiangCardData& getData() const { return m_data; }
  // The tap-to-reveal path is never enabled in this dialog.
  virtual bool getIsTouch() const { return false; }

  // The face's picture and figure for an amount (shared by the tests).
  static const char* goldIconFor(int amount);
  // The number shown and whether the ten-thousand sign follows it.
  static std::string amountText(int amount, bool gold, bool* tenThousands);

  zge::Sprite* getFront() const { return m_front; }
  zge::Node* getContainer() const { return m_container; }
  int coinsInFlight() const { return *m_flight.inFlight; }

  // The won card's reward: it fades, twenty icons fly to the bar, each adds value / 20, and the
  // last sets both bars to the user's balances and calls the dialog back.
  void fadeOutAddWealth(TaskAndActivityDialogBase* frame);

 private:
  void buildFace();

  JinBiChouJiangCardData m_data;
  JinBiChouJiangDialog* m_owner = nullptr;
  TaskAndActivityDialogBase* m_frame = nullptr;
  zge::Node* m_container = nullptr;
  zge::Sprite* m_front = nullptr;
  zge::Sprite* m_back = nullptr;
  zge::LabelAtlas* m_number = nullptr;
  zge::Sprite* m_wan = nullptr;
  DrawRewardFlight m_flight;
};
