// The match-queue dialog: no free players of the player's level were found; it asks whether to
// be matched more widely, with a 15-second countdown, and answers the server once (queue request
// 2/401: "match_low.png" and the time-out answer 2, "match_high.png" answers 1). It claims every
// touch at the lowest priority and hands them to its own menu, so nothing under it reacts.
#pragma once
#include <climits>
#include <cstdint>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Menu;
class MenuItem;
}  // namespace zge

class MatchError : public zge::Layer {
 public:
  static constexpr int kSeconds = 15;
  static constexpr int kTouchPriority = INT_MIN;
  static constexpr int kWiderAnswer = 2;  // match more widely
  static constexpr int kWaitAnswer = 1;   // keep waiting for the own level
  // Where the dialog is: asking, or answered (by either button or the time-out) once.
  enum class Phase : uint8_t { Asking, Answered };

  static MatchError* MatchErrorWith();
  bool init() override;
  const char* kind() const override { return "MatchError"; }

  void agreeMatch(zge::Ref* sender);
  void refuseMatch(zge::Ref* sender);
  void closeMatchErrorLayer();

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  Phase phase() const { return m_phase; }
  int remaining() const { return m_remaining; }
  zge::LabelTTF* clock() const { return m_clock; }
  zge::Menu* menu() const { return m_menu; }
  zge::MenuItem* lowItem() const { return m_low; }
  zge::MenuItem* highItem() const { return m_high; }

 private:
  void tick(float dt);
  // The one way out: a second answer of any path is refused.
  void answer(int value, bool pressed);

  Phase m_phase = Phase::Asking;
  int m_remaining = kSeconds;
  bool m_menuClaimed = false;
  zge::Node* m_content = nullptr;
  zge::LabelTTF* m_clock = nullptr;
  zge::Menu* m_menu = nullptr;
  zge::MenuItem* m_low = nullptr;
  zge::MenuItem* m_high = nullptr;
};
