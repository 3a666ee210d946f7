// The recreation hall (frame kind 6): cards for the daily-login draw and the game-count draw,
// and a button for the gold-coin draw when it is open to the user. A choice closes the hall and
// posts the notification on which the lobby opens that draw.
#pragma once
#include "platform/engine/Node.h"
#include "rewards/TaskAndActivityDialogBase.h"

class ImageButton;
class RecreationHallItem;

class RecreationHallDialog : public zge::Layer, public TaaEntrance {
 public:
  static bool isShowed;
  static RecreationHallDialog* create();
  RecreationHallDialog();
  ~RecreationHallDialog() override;
  const char* kind() const override { return "RecreationHallDialog"; }
  bool init() override;
  void show();
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // The gold-coin draw's gate: feature bit, minimum age, not the "jrtt" channel.
  static bool goldDrawGateHolds();
  // A choice: the hall closes and the draw's notification goes out, once per hall.
  void choose(const char* notification);
  void toJinBiChouJiang(zge::Ref* sender);

  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  RecreationHallItem* card(int i) const { return i == 0 ? m_first : i == 1 ? m_second : nullptr; }
  ImageButton* getGoldButton() const { return m_goldButton; }

 private:
  TaskAndActivityDialogBase* m_frame = nullptr;
  RecreationHallItem* m_first = nullptr;
  RecreationHallItem* m_second = nullptr;
  ImageButton* m_goldButton = nullptr;
  int m_animStep = 0;
  bool m_chosen = false;
};
