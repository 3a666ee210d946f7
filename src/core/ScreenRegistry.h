// Where later subsystems hand start-up their scenes: the opening screen, the lobby and the table.
// A slot nobody filled yields a bare scene and a log line.
#pragma once
#include <functional>

namespace zge {
class Scene;
}

class ScreenRegistry {
 public:
  using Factory = std::function<zge::Scene*()>;
  enum Slot { OpeningScene, LobbyScene, TableScene, LoginScene, RegisterScene, HallScene, SlotCount };
  static void set(Slot slot, Factory factory);
  static bool has(Slot slot);
  // The slot's scene (autoreleased), or a bare scene when the slot is empty.
  static zge::Scene* create(Slot slot);
};
