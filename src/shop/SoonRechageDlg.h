// The older quick-recharge offer pop-up. Nothing opens it.
#pragma once
#include "platform/engine/Engine.h"
#include "shop/OfferCopy.h"

struct tagGetCZinfoResultObj;

// Modal layer that hands its touches to its two menus itself. The raw node pointers are borrowed:
// the node tree owns what they point to.
class SoonRechageDlg : public zge::Layer {
 public:
  static bool isShowed;
  // Null when offer is null. The layer comes back autoreleased, so the caller must add it to a
  // parent to keep it.
  static SoonRechageDlg* SoonRechageDlgWith(const zge::Vec2& position, tagGetCZinfoResultObj* offer);
  const char* kind() const override { return "SoonRechageDlg"; }
  bool initWith(const zge::Vec2& position, const tagGetCZinfoResultObj& offer);
  void mslingqu(zge::Ref* sender);
  void closeBox(zge::Ref* sender);
  void dissmiss();
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override { closeBox(nullptr); }
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

 private:
  OfferCopy m_offer;
  zge::Node* m_panel = nullptr;
  zge::Scale9Sprite* m_back = nullptr;
  zge::Menu* m_close = nullptr;
  zge::Menu* m_buy = nullptr;
  // The first two last for one touch and are not both true; m_done stays set once the dialog
  // closes.
  bool m_tookClose = false, m_tookBuy = false, m_done = false;
};
