// Pieces the level result dialogs share: their registration on the result record, the panel
// under the title, the strip of the seven badges, the figure box and the acknowledge button.
#pragma once
#include <string>

#include "core/DialogRegistry.h"
#include "platform/engine/Engine.h"
#include "zv_net/NotifyRecords.h"

class GraySprite;
namespace zge {
class Menu;
class MenuItemSprite;
}  // namespace zge

namespace leveldlg {

// Registers a dialog opened by T::create() then (d->*Show)(record), shown while T::isShowed.
template <class T, void (T::*Show)(const tagPCLevelReusltObj&)>
struct RecordRegistration {
  explicit RecordRegistration(const char* name) {
    DialogRegistry::set(
        name,
        [](const DialogArgs& a) -> zge::Node* {
          auto* r = dynamic_cast<tagPCLevelReusltObj*>(a.record);
          if (!r) return nullptr;
          T* d = T::create();
          if (d) (d->*Show)(*r);
          return d;
        },
        [] { return static_cast<bool>(T::isShowed); });
  }
};

// A sprite on the named frame of the loaded atlases.
// The record's figures copied field by field (a record is reference-counted: never assigned whole);
// the text stays terminated.
void copyLevelResult(tagPCLevelReusltObj& to, const tagPCLevelReusltObj& from);

zge::Sprite* frameSprite(const char* name);

// A badge drawn grey, on the named frame.
GraySprite* grayBadge(const char* name);

// Where badge `i` (1 to 7) sits on a strip `w` wide.
float badgeX(int i, float w);

// The hidden layer the whole scene hangs on, on `dlg` at z 1.
zge::Layer* makeStage(zge::Layer* dlg);

// The hidden title picture at `y` of a 640-high window, across its middle, on `stage` at z 3.
zge::Sprite* makeTitle(zge::Node* stage, const char* frameName, float y);

// The six hidden turning rays above the title, on `mainLayer` at z 0.
zge::Node* makeRays(zge::Node* mainLayer);

// The hidden 500x310 panel hanging from below the title, on `mainLayer` at z 1.
zge::Scale9Sprite* makePanel(zge::Node* mainLayer, const char* frameName);

// The 70-high strip across the top of the panel, 10 wider than it, at z 1.
zge::Scale9Sprite* makeBadgeStrip(zge::Node* panel, const char* frameName);

// Puts the seven badges of `gender` on the strip, dimmed and half size; `make` builds each one
// from its frame name. Fills `out` with the ones made.
template <class S, class Make>
void addBadges(zge::Node* strip, float w, int gender, S* (&out)[7], Make make);

// The 470x140 figure box in the middle of the panel with its back, at z 2.
zge::Node* makeContentBox(zge::Node* panel, const char* backFrame);

// The level caption: the lead picture then the level's name, centred under the icon.
void addLevelLabel(zge::Node* content, const char* preFrame, const std::string& labName);

// The acknowledge button in a menu at the foot of the panel; the menu is returned for touches.
zge::Menu* makeOkMenu(zge::Node* panel, zge::Ref* target, zge::SEL_MenuHandler handler, zge::MenuItemSprite** item);

}  // namespace leveldlg

#include "core/GlobalMath.h"

template <class S, class Make>
void leveldlg::addBadges(zge::Node* strip, float w, int gender, S* (&out)[7], Make make) {
  for (int i = 1; i <= 7; ++i) {
    const std::string name = CGlobalMath::getUserLevel(i, gender);
    S* b = make(name.c_str());
    if (!b) continue;
    b->setScale(0.5f);
    b->setColor(zge::Color3B(100, 100, 100));
    b->setPosition(badgeX(i, w), 35);
    strip->addChild(b);
    out[i - 1] = b;
  }
}
