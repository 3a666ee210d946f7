// The full-screen pop-ups of the results and offers: a swallowing touch handler at -129 that
// hands each touch to the dialog's own buttons and menus (remembering which took it), the Back
// key, the shown flag, and the staging the level dialogs share (shade, title, chair, face,
// speech bubble, a panel that unrolls).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Nodes.h"
#include "zv_dialog/ShownCount.h"

class GraySprite;
namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge

class ModalOfferLayer : public zge::Layer {
 public:
  static constexpr int kTouchPriority = -129;

  ~ModalOfferLayer() override;
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  // Close the current connection, reset the room, connect to the login server; false (nothing
  // to send) when the login server cannot be reached.
  static bool reconnectLogin();
  // The signed-in user's id, gender (1 male), gold and coupons; 0 (gender 1) when nobody is.
  static uint32_t ownUserId();
  static int ownGender();
  static int ownGold();
  static int ownCoupons();
  static int ownLevel();

  // True for a point outside the 480 x 340 rectangle centred on the window.
  static bool outsideCentre(const zge::Vec2& point);

 protected:
  virtual ShownCount& shownFlag() = 0;
  // A touch that no button took ended outside the centred rectangle.
  virtual void onOutsideTap() {}
  // Sets the shown flag before the dialog is on screen (it stays set until it leaves).
  void takeShownFlagNow();
  // Buttons and menus that receive the dialog's touches.
  void addTouchTarget(zge::Layer* target);

  // Staging pieces, added to the given parent; null when the picture is missing.
  zge::LayerColor* makeShade();
  // The chair above the title's centre, the user's face on it, the bubble (hidden, scale 0.1) on
  // the face with its label.
  void makeChairAndFace(zge::Node* parent, zge::Node* title, bool grayChair);
  void makeBubble(const zge::Color3B& color, bool grayBackground, float labelX, float labelWidth);
  // The entrance the level dialogs share.
  void runStageEntrance();

  zge::LayerColor* m_shade = nullptr;
  zge::Layer* m_mainLayer = nullptr;
  zge::Node* m_title = nullptr;
  zge::Sprite* m_face = nullptr;
  zge::Sprite* m_chair = nullptr;
  zge::Node* m_panel = nullptr;
  zge::Node* m_bubble = nullptr;
  zge::LabelTTF* m_bubbleLabel = nullptr;
  std::string m_text;
  zge::Vec2 m_chairRest;

 private:
  std::vector<std::pair<zge::Layer*, bool>> m_targets;  // children of this dialog, so alive with it
  ShownCount* m_taken = nullptr;  // the flag this dialog holds up
};
