// The multi-game hall: the ring of the operator's games, a sound button and the way back to the
// login screen.
#pragma once
#include "platform/engine/Node.h"

namespace zge {
class MenuItemSprite;
}
class Icon_List;

class Hall_Room : public zge::Layer {
 public:
  static zge::Scene* scene();
  static Hall_Room* create();
  bool init() override;
  const char* kind() const override { return "Hall_Room"; }
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  void backPreScene(zge::Ref* sender);
  void changeSoundState(zge::Ref* sender);
  void menuToRoomScene(zge::Ref* sender);

  Icon_List* list() const { return m_list; }

 private:
  void showSoundImage(bool on);
  zge::MenuItemSprite* m_sound = nullptr;
  Icon_List* m_list = nullptr;
};
