// Full-screen waiting spinners that take every touch while up: DoLoginWaitting, and the dimmed
// WaittingDlg that nothing creates.
#pragma once
#include "platform/engine/Node.h"

namespace zge {
class Sprite;
}

class DoLoginWaitting : public zge::Layer {
 public:
  static DoLoginWaitting* DoLoginWaittingWith();
  bool init() override;
  const char* kind() const override { return "DoLoginWaitting"; }
  // Stops the spinner and removes the layer.
  void dissmiss();

  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;

  zge::Sprite* getRing() const { return m_ring; }

 protected:
  bool buildSpinner(bool dimmed);
  zge::Sprite* m_ring = nullptr;
  bool m_registered = false;
};

class WaittingDlg : public DoLoginWaitting {
 public:
  static WaittingDlg* DlgWith();
  bool init() override;
  const char* kind() const override { return "WaittingDlg"; }
};
