// The prompt over the game result when enough games were played for a rounds draw: a speech
// bubble with the caller's text, "wait" and "go to the draw". The caller normally answers both
// buttons; without an answer hook "wait" closes the prompt and "go" fetches and opens the draw.
#pragma once
#include <climits>
#include <functional>
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class Menu;
class MenuItemSprite;
}  // namespace zge

class TaskLuckDrawDialog : public zge::Layer {
 public:
  static constexpr int kButtonPriority = INT_MIN;
  static constexpr int kTouchPriority = INT_MIN + 1;
  // answer(1) go, answer(0) wait; empty for the defaults.
  static TaskLuckDrawDialog* create(const std::string& text, std::function<void(int)> answer = nullptr);
  ~TaskLuckDrawDialog() override;
  const char* kind() const override { return "TaskLuckDrawDialog"; }
  bool initWithText(const std::string& text, std::function<void(int)> answer);

  void dismiss();
  void onWait(zge::Ref* item);
  void onGo(zge::Ref* item);
  void gotoLuckDrawCallBack();
  void luckDrawArrived(zge::Ref* url);

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void onExit() override;

  zge::MenuItemSprite* getWaitItem() const { return m_wait; }
  zge::MenuItemSprite* getGoItem() const { return m_go; }
  const std::string& getText() const { return m_text; }

 private:
  void sparkle(float dt);

  std::function<void(int)> m_answer;
  std::string m_text;
  zge::Vec2 m_centre;
  float m_halfSmile = 0;
  zge::MenuItemSprite* m_wait = nullptr;
  zge::MenuItemSprite* m_go = nullptr;
  zge::Menu* m_menu = nullptr;
  bool m_requested = false;
};
