// The bankruptcy result: the level dialogs' staging without figures; closing it asks the login
// server for the bankruptcy offer (4/458 type 1).
#pragma once
#include "shop/ModalOfferLayer.h"
#include "zv_net/NotifyRecords.h"

namespace zge {
class Menu;
class MenuItemSprite;
}  // namespace zge

class UILevelPochanDlg : public ModalOfferLayer {
 public:
  static ShownCount isShowed;

  static UILevelPochanDlg* create();
  bool init() override;
  const char* kind() const override { return "UILevelPochanDlg"; }
  void showDlg(const tagPCLevelReusltObj& record);
  void onMenuOkClicked(zge::Ref* sender);
  void keyBackClicked() override;
  // Asks for the offer and goes; stays open when the login server cannot be reached.
  void dissmiss();
  zge::MenuItemSprite* getOkItem() const { return m_ok; }

 protected:
  ShownCount& shownFlag() override { return isShowed; }
  void onOutsideTap() override;

 private:
  void buildScene();
  zge::Menu* m_menu = nullptr;
  zge::MenuItemSprite* m_ok = nullptr;
  bool m_dismissed = false;
};
