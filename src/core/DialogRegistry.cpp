/*
 * Keeps a map from dialog names to a factory and a shown flag, which set fills and create and
 * isShowed look up. Either function may be empty, so a slot can answer one question and not the
 * other.
 */
#include "core/DialogRegistry.h"

#include <map>

#include "platform/engine/Log.h"

namespace {
struct Slot {
  DialogRegistry::Factory factory;
  DialogRegistry::ShownFlag isShowed;
};
std::map<std::string, Slot>& slots() {
  // Built on the first call, so slots can be filled even during static initialization.
  static std::map<std::string, Slot> s;
  return s;
}
}  // namespace

void DialogRegistry::set(const std::string& name, Factory factory, ShownFlag isShowed) {
  if (!factory && !isShowed) {
    slots().erase(name);
    return;
  }
  slots()[name] = Slot{std::move(factory), std::move(isShowed)};
}

void DialogRegistry::clear(const std::string& name) { slots().erase(name); }

bool DialogRegistry::has(const std::string& name) {
  auto it = slots().find(name);
  return it != slots().end() && it->second.factory;
}

zge::Node* DialogRegistry::create(const std::string& name, const DialogArgs& args) {
  auto it = slots().find(name);
  if (it == slots().end() || !it->second.factory) {
    zge::log("no %s in this build", name.c_str());
    return nullptr;
  }
  // A copy: the factory may replace its own slot while it runs.
  Factory factory = it->second.factory;
  zge::Node* dialog = factory(args);
  if (!dialog) zge::log("%s failed to build", name.c_str());
  return dialog;
}

bool DialogRegistry::isShowed(const std::string& name) {
  auto it = slots().find(name);
  if (it == slots().end() || !it->second.isShowed) return false;
  // Copied for the same reason as the factory: the call may change its own slot.
  ShownFlag flag = it->second.isShowed;
  return flag();
}

bool DialogRegistry::anyShowed(std::initializer_list<const char*> names) {
  // Stops at the first dialog shown; null names are skipped.
  for (const char* n : names)
    if (n && isShowed(n)) return true;
  return false;
}
