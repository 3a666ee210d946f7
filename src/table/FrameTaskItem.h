// One of the table's two tip buttons: an icon that opens into a bubble with two lines of text.
// Kind 1 is the task chest (current task above, latest win tip below), kind 0 the activity
// button (the operator's two lines of table activity text).
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Scale9Sprite;
class Sprite;
}  // namespace zge

class FrameTaskItem : public zge::Layer {
 public:
  enum frameTaskType { kActivity = 0, kTask = 1 };
  static constexpr float kPressSide = 60;    // a press begins inside this square at the origin
  static constexpr float kReleaseSide = 70;  // and counts when it ends inside this one
  static constexpr int kActivityPriority = -128;
  static constexpr int kTaskPriority = -129;
  static constexpr float kTurnSeconds = 0.1f;
  static constexpr float kBubbleSeconds = 0.2f;

  static FrameTaskItem* create(int kind);
  bool initWithKind(int kind);
  const char* kind() const override { return "FrameTaskItem"; }

  void setContentText(const std::string& text);  // upper line
  void setDyjTaskText(const std::string& text);  // lower line
  // Only a change of state runs the turn of the icon and the bubble.
  void setOpenState(bool open);
  void autoClose(float seconds);
  void close() { setOpenState(false); }

  bool isOpen() const { return m_open; }
  // The state the item is turning to (the flag flips once the first squeeze is done).
  bool wantsOpen() const { return m_wanted; }
  int itemKind() const { return m_kind; }
  const std::string& upperText() const { return m_upperText; }
  const std::string& lowerText() const { return m_lowerText; }
  zge::LabelTTF* upperLabel() const { return m_upper; }
  zge::LabelTTF* lowerLabel() const { return m_lower; }
  zge::Scale9Sprite* bubble() const { return m_bubble; }
  zge::Sprite* closedIcon() const { return m_closedIcon; }
  zge::Sprite* openIcon() const { return m_openIcon; }

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

 private:
  void layoutLines();
  void flip();
  bool shownOnScreen() const;

  int m_kind = kTask;
  float m_baseScale = 1;
  zge::Sprite* m_closedIcon = nullptr;
  zge::Sprite* m_openIcon = nullptr;
  zge::Sprite* m_caption = nullptr;
  zge::Scale9Sprite* m_bubble = nullptr;
  zge::LabelTTF* m_upper = nullptr;
  zge::LabelTTF* m_lower = nullptr;
  std::string m_upperText, m_lowerText;
  bool m_open = false;
  bool m_wanted = false;
  bool m_pressed = false;
};
