// The coupon reward pop-up over the card table: a picture drops in, light rays turn behind it,
// coupon icons fly to the bottom edge, a bubble comments on the amount and the completed task
// texts stack under the title. The table's task tips create it, add its lines and hide it.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "table/FrameTask.h"

namespace zge {
class Sprite;
}

class TaskDialog : public zge::Layer, public ITaskRewardPopup {
 public:
  static constexpr int kTouchPriority = INT_MIN;
  static constexpr float kHideSeconds = 3.0f;
  static constexpr float kSparkleSeconds = 0.1f;
  static constexpr int kTitleTag = 100;
  // Where the pop-up is: up, hiding (its removal armed once), gone.
  enum class Phase : uint8_t { Shown, Hiding, Gone };

  static TaskDialog* DlgWith(int points);
  ~TaskDialog() override;
  bool initWithPoints(int points);
  const char* kind() const override { return "TaskDialog"; }

  // What the amount gives: the picture, the flying icons and the bubble's text.
  static bool bigReward(int points) { return points > 100; }
  static int flyingIcons(int points) { return bigReward(points) ? 20 : 10; }
  static const char* bubbleText(int points);

  void addTask(const std::string& text) override;
  void taskHide() override;

  bool ccTouchBegan(zge::Touch*, zge::Event*) override { return true; }

  static bool isShowed();
  Phase phase() const { return m_phase; }
  int lineCount() const { return m_lines; }
  zge::Node* line(int i) const;
  zge::Sprite* picture() const { return m_picture; }
  zge::Sprite* title() const { return m_title; }
  zge::Vec2 centre() const { return m_centre; }
  // The Y a line settles at (count 1 is the first line).
  float lineY(int count) const;

 private:
  void sparkle(float dt);
  void addFlyingIcon(int index);
  void removeSelf();

  Phase m_phase = Phase::Shown;
  bool m_counted = false;
  zge::Vec2 m_centre;
  float m_halfHeight = 0;
  int m_lines = 0;
  int m_points = 0;
  float m_capHeight = 0;
  zge::Sprite* m_picture = nullptr;
  zge::Sprite* m_title = nullptr;
  std::vector<zge::Node*> m_lineNodes;
};
