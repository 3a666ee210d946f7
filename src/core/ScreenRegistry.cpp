/*
 * Maps screen slots to factories, so code that opens a screen need not know what builds it. A
 * factory that returns null makes create return null, while an empty slot yields a bare named
 * scene.
 */
#include "core/ScreenRegistry.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace {
// The static array is built on first use, so factories can be registered even during static
// initialization.
ScreenRegistry::Factory& slot(ScreenRegistry::Slot s) {
  static ScreenRegistry::Factory slots[ScreenRegistry::SlotCount];
  return slots[s];
}
// Indexed by Slot, so the order must follow the enum.
const char* const kNames[] = {"opening", "lobby", "table", "login", "register", "hall"};
}  // namespace

void ScreenRegistry::set(Slot s, Factory factory) {
  if (s >= 0 && s < SlotCount) slot(s) = std::move(factory);
}
bool ScreenRegistry::has(Slot s) { return s >= 0 && s < SlotCount && static_cast<bool>(slot(s)); }

zge::Scene* ScreenRegistry::create(Slot s) {
  if (s < 0 || s >= SlotCount) return nullptr;
  if (slot(s)) {
    if (zge::Scene* scene = slot(s)()) return scene;
    zge::log("%s scene failed to build", kNames[s]);
    return nullptr;
  }
  zge::log("no %s scene in this build", kNames[s]);
  zge::Scene* bare = zge::Scene::create();
  bare->setName(kNames[s]);
  return bare;
}
