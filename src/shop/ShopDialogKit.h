// Pieces the shop's own pop-up layers share: their registration, the centred prompt, the
// pop-in and pop-out of the panel, and taking every touch while on screen.
#pragma once
#include <string>

#include "core/DialogRegistry.h"
#include "platform/engine/Engine.h"

class MsgDispatch;
class PromptBox;

namespace shopdlg {

// Registers a layer opened by T::create() then showLayer(), shown while T::isShowed.
template <class T>
struct ShowLayerRegistration {
  explicit ShowLayerRegistration(const char* name) {
    DialogRegistry::set(
        name,
        [](const DialogArgs&) -> zge::Node* {
          T* d = T::create();
          if (d) d->showLayer();
          return d;
        },
        [] { return T::isShowed; });
  }
};

// A sprite on the named frame of the loaded atlases.
zge::Sprite* frame(const char* name);

// A digit atlas, or a plain label when its picture is missing.
zge::Node* digits(const std::string& text, const char* file, unsigned w, unsigned h);

// A prompt box in the middle of the window, carrying `text` when given; the caller places it.
PromptBox* centredPrompt(int type, const std::string* text);

// The dispatcher once connected to the login server; null, with the failure prompt over the
// running scene, when there is none or it cannot connect.
MsgDispatch* connectedDispatch();

// The panel grows in past its size and settles, the rays turn, the shade fades in.
void popIn(zge::Node* panel, zge::Node* rays, zge::LayerColor* shade);
// Stops taking touches and keys, stops the running actions and shrinks the panel away; the
// layer leaves its parent once the panel is hidden.
void popOut(zge::Layer* layer, zge::Node* panel, zge::Node* shade, zge::Node* rays);

// The layer takes every touch first while it is on screen.
void enterTakingTouches(zge::Layer* layer);
void exitTakingTouches(zge::Layer* layer);

}  // namespace shopdlg
