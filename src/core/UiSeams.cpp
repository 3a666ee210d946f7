/*
 * Each call runs the handler its setter stored, or logs when there is none. Storing an empty
 * function brings the logging back.
 */
#include "core/UiSeams.h"

#include "platform/engine/Log.h"

namespace uiseam {

namespace {
// A static inside a function is built at first use, so a handler can be installed even during
// static initialization.
std::function<void()>& unlockHandler() {
  static std::function<void()> h;
  return h;
}
std::function<void(const char*)>& promptHandler() {
  static std::function<void(const char*)> h;
  return h;
}
}  // namespace

void unlockScene() {
  if (unlockHandler()) {
    unlockHandler()();
    return;
  }
  zge::log("unlock scene (no screen lock in this build)");
}

void setUnlockScene(std::function<void()> handler) { unlockHandler() = std::move(handler); }

void showPromptType11(const char* utf8Text) {
  // Neither the handler nor %s gets a null pointer.
  const char* text = utf8Text ? utf8Text : "";
  if (promptHandler()) {
    promptHandler()(text);
    return;
  }
  zge::log("prompt 11: %s", text);
}

void setPromptType11(std::function<void(const char*)> handler) { promptHandler() = std::move(handler); }

}  // namespace uiseam
