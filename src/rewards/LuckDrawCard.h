// One prize card of the login and rounds draws: face (gold or coupons, the amount), back, cover
// frame; turns, takes one press at a time, and flies its reward to the frame's bar.
#pragma once
#include <functional>

#include "platform/engine/Node.h"
#include "rewards/DrawReplyReader.h"
#include "rewards/DrawRewardFlight.h"

namespace zge {
class Sprite;
class Scale9Sprite;
}  // namespace zge
class LuckDrawDialog;
class TaskAndActivityDialogBase;

class LuckDrawCard : public zge::Layer {
 public:
  static constexpr float kWidth = 124.32f;
  static constexpr float kHeight = 173.04f;
  static constexpr int kTouchPriority = -2048;
  static constexpr int kPressCopyTag = 7;
  // Only one card pressed at a time. Each dialog resets it, and a pressed card that goes
  // releases it, so a level change under a finger cannot block every later draw.
  static bool s_otherCardCanTouch;

  static LuckDrawCard* create(const luckDrawCardData& data, LuckDrawDialog* owner);
  ~LuckDrawCard() override;
  const char* kind() const override { return "LuckDrawCard"; }
  bool initWithData(const luckDrawCardData& data, LuckDrawDialog* owner);

  const luckDrawCardData& getData() const { return m_data; }
  // New records: the face is rebuilt.
  void setData(const luckDrawCardData& data);
  bool isFaceUp() const { return m_faceUp; }
  void flipFace(bool faceUp, bool animate);
  void playAnimation() { flipFace(true, true); }
  void showCover(bool on);
  bool isCoverShown() const;
  void setTouchable(bool on);
  bool isPressed() const { return m_pressed; }
  zge::Node* getContent() const { return m_content; }
  zge::Sprite* getFace() const { return m_face; }
  zge::Sprite* getBack() const { return m_back; }

  // The face's prize picture for a gold amount; the amount's text and the ten-thousand sign.
  static const char* goldIconFor(int amount);
  static std::string amountText(int amount, bool gold, bool* tenThousands);

  bool rewardsPending = false;
  bool rewardsFlown = false;
  int coinsInFlight() const { return *m_flight.inFlight; }
  void fadeOutAddWealth(TaskAndActivityDialogBase* frame, std::function<void()> done);

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

 private:
  void buildFace();
  bool inside(zge::Touch* touch) const;
  void release();
  void swapFace();

  luckDrawCardData m_data;
  LuckDrawDialog* m_owner = nullptr;
  bool m_faceUp = true;
  bool m_pressed = false;
  zge::Node* m_content = nullptr;
  zge::Sprite* m_face = nullptr;
  zge::Sprite* m_back = nullptr;
  zge::Scale9Sprite* m_cover = nullptr;
  DrawRewardFlight m_flight;
};
