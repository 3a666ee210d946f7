// One task of the task window: a flip card with the task's name, its gold and coupon reward, a
// progress bar and a state stamp; an in-progress card raised by a tap offers go-complete.
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelAtlas;
class LabelTTF;
class Menu;
class MenuItemSprite;
class ParticleSystemQuad;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
}  // namespace zge
class NewTaskDialog;

struct taskCardData {
  std::string name;
  int hfd = 0;    // coupon reward
  int score = 0;  // gold reward
  int flag = 2;   // 0 in progress, 1 done, 2 not open
  int type = 3;   // 1 novice, 2 coupons grow with level and age, 3 level-up
};

enum taskFlag { TASK_IN_PROGRESS = 0, TASK_DONE = 1, TASK_NOT_OPEN = 2 };

class TaskCard : public zge::Layer {
 public:
  static constexpr float kSlotWidth = 212;
  static constexpr int kTouchPriority = -1025;
  static constexpr int kMenuPriority = -1026;

  static TaskCard* create(const taskCardData& data, NewTaskDialog* owner);
  const char* kind() const override { return "TaskCard"; }
  bool initWithData(const taskCardData& data, NewTaskDialog* owner);
  void onEnter() override;
  void onExit() override;

  // Turns the card face up with the 0.4 s turn.
  void playAnimation();
  void flipFace(bool faceUp, bool animate);
  // The in-progress show: starts after the delay; its last step enables touch on every card.
  void startReveal(float delay);
  // The card's part of the entrance: off to the left by d, then back in (i + 1) x 0.1 s.
  void slideIn(int index);
  // Back to the row: once at a time.
  void lower();

  void setTouchAllowed(bool on) { m_canTouch = on; }
  bool isTouchAllowed() const { return m_canTouch; }
  bool isFaceUp() const { return m_faceUp; }
  bool isSeenFromBehind() const { return m_turned; }
  bool isRaised() const;
  int getShowStep() const { return m_showStep; }
  const taskCardData& getData() const { return m_data; }

  zge::Node* getContent() const { return m_content; }
  zge::Sprite* getFront() const { return m_front; }
  zge::Sprite* getBack() const { return m_back; }
  zge::Sprite* getStamp() const { return m_stamp; }
  zge::Sprite* getTypePicture() const { return m_typePic; }
  zge::LabelTTF* getNameLabel() const { return m_name; }
  zge::Sprite* getGoldIcon() const { return m_goldIcon; }
  zge::Sprite* getCouponIcon() const { return m_couponIcon; }
  zge::LabelAtlas* getGoldNumber() const { return m_goldNumber; }
  zge::LabelAtlas* getCouponNumber() const { return m_couponNumber; }
  zge::ProgressTimer* getProgress() const { return m_progress; }
  zge::Menu* getGoMenu() const { return m_goMenu; }
  zge::MenuItemSprite* getGoItem() const { return m_goItem; }
  zge::Scale9Sprite* getBackground() const { return m_bg; }

  // ":1<234<567": the digit atlas's plus sign, then groups of three split by its separator.
  static std::string numberText(int value);

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  void onGoComplete(zge::Ref* sender);

 private:
  bool insideFront(zge::Touch* touch) const;
  void tapped();
  void refuseTap(const char* text, bool sound);
  void arrangeFaces();
  void halfTurn();
  void showStep();
  void afterLower();
  void enableTouch();
  bool ownerClosing() const;

  NewTaskDialog* m_owner = nullptr;  // the card is in the owner's row
  taskCardData m_data;
  zge::Scale9Sprite* m_bg = nullptr;
  zge::Node* m_content = nullptr;
  zge::Sprite* m_front = nullptr;
  zge::Sprite* m_back = nullptr;
  zge::Sprite* m_typePic = nullptr;
  zge::LabelTTF* m_name = nullptr;
  zge::Sprite* m_goldIcon = nullptr;
  zge::Sprite* m_couponIcon = nullptr;
  zge::LabelAtlas* m_goldNumber = nullptr;
  zge::LabelAtlas* m_couponNumber = nullptr;
  zge::Sprite* m_banner = nullptr;
  zge::ProgressTimer* m_progress = nullptr;
  zge::Sprite* m_stamp = nullptr;
  zge::Menu* m_goMenu = nullptr;
  zge::MenuItemSprite* m_goItem = nullptr;
  zge::ParticleSystemQuad* m_glowParticle = nullptr;
  zge::Sprite* m_glow = nullptr;
  bool m_faceUp = true;
  bool m_turned = false;  // an odd number of animated turns: seen from behind
  int m_showStep = 0;
  zge::Vec2 m_touchBegan;
  bool m_lowering = false;
  bool m_canTouch = false;
  bool m_passedToScroll = false;
};
