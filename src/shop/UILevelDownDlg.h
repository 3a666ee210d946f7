// The level-down result: the level dialogs' staging in grey, the client's figure for the level
// before the hand, one acknowledge button; every close posts "MSG_UI_ROOM_SHOP_ZHIFUBAO".
#pragma once
#include "shop/ModalOfferLayer.h"
#include "zv_net/NotifyRecords.h"

class GraySprite;
namespace zge {
class Menu;
class MenuItemSprite;
}  // namespace zge

class UILevelDownDlg : public ModalOfferLayer {
 public:
  static ShownCount isShowed;

  static UILevelDownDlg* create();
  bool init() override;
  const char* kind() const override { return "UILevelDownDlg"; }

  // Copies the record whole and starts the entrance.
  void showDlg(const tagPCLevelReusltObj& record);
  static void fillFromTable(tagPCLevelReusltObj& record, int beforeLevel, int localLevel);
  static std::string getUserLevelLab(int level, int gender);

  void onMenuOkClicked(zge::Ref* sender);
  void dismissLevelDlg();
  void keyBackClicked() override;
  void dissmiss();
  const tagPCLevelReusltObj& record() const { return m_record; }
  zge::MenuItemSprite* getOkItem() const { return m_ok; }

 protected:
  ShownCount& shownFlag() override { return isShowed; }
  void onOutsideTap() override;

 private:
  void buildScene();

  tagPCLevelReusltObj m_record;
  GraySprite* m_badges[7] = {};
  zge::Menu* m_menu = nullptr;
  zge::MenuItemSprite* m_ok = nullptr;
  bool m_dismissed = false;
  bool m_closing = false;
  bool m_musicPaused = false;
};
