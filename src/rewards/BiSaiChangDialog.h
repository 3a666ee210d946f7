// The match hall (frame kind 5): the scheduled matches as a horizontal strip of cards.
#pragma once
#include <vector>

#include "platform/engine/Node.h"
#include "rewards/TaskAndActivityDialogBase.h"

namespace zge {
class ScrollView;
}
class BiSaiChangItem;

class BiSaiChangDialog : public zge::Layer, public TaaEntrance {
 public:
  static constexpr float kCardStep = 300;
  static bool isShowed;

  static BiSaiChangDialog* create();
  BiSaiChangDialog();
  ~BiSaiChangDialog() override;
  const char* kind() const override { return "BiSaiChangDialog"; }
  bool init() override;
  void show();
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // A card's detail panel opens (grow > 0) or closes: the strip makes or gives back the room.
  void cardDetailToggled(BiSaiChangItem* card, float width, bool open);

  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  zge::ScrollView* getScrollView() const { return m_scroll; }
  zge::Node* getContainer() const { return m_container; }
  const std::vector<BiSaiChangItem*>& cards() const { return m_cards; }

 private:
  TaskAndActivityDialogBase* m_frame = nullptr;
  zge::ScrollView* m_scroll = nullptr;
  zge::Node* m_container = nullptr;
  std::vector<BiSaiChangItem*> m_cards;
  int m_animStep = 0;
};
