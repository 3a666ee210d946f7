// Calls from the core into the dialog kit, which is built on top of it: the kit installs the
// real handlers when it starts; until then each call only logs.
#pragma once
#include <functional>
#include <string>

namespace uiseam {

// Removes the screen lock (LockSceneLayer::UnLockScene).
void unlockScene();
void setUnlockScene(std::function<void()> handler);

// Shows a prompt box of type 11 with the text on the running scene at z-order 60.
void showPromptType11(const char* utf8Text);
void setPromptType11(std::function<void(const char*)> handler);

}  // namespace uiseam
