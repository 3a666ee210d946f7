// Where later subsystems hand start-up their scenes: the opening screen, the lobby and the table.
// A slot nobody filled yields a bare scene and a log line. A filled slot whose factory fails
// yields null and a log line: callers then keep the running scene (replaceScene and the
// transitions ignore null), since a bare scene in place of the lobby or the table would leave the
// player on an empty screen with no way back.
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
  // The slot's scene (autoreleased); a bare scene when the slot is empty; null when the slot's
  // factory failed.
  static zge::Scene* create(Slot slot);
};
