// The gift-pack offer after a level result (mode 100) or its relief variant (mode 101): one paid
// pack with a buy button, a continue button (100) or a relief button (101).
#pragma once
#include "shop/ModalOfferLayer.h"
#include "shop/OfferCopy.h"

struct tagGetCZinfoResultObj;
class ImageButton;

class UIGiftDlg : public ModalOfferLayer {
 public:
  static ShownCount isShowed;
  enum { kModeGift = 100, kModeRelief = 101 };

  static UIGiftDlg* create(int mode);
  UIGiftDlg();
  ~UIGiftDlg() override;
  bool initWithMode(int mode);
  const char* kind() const override { return "UIGiftDlg"; }

  // False (nothing shown, logged) for a missing or invalid record or a price below 1 yuan.
  bool showDlg(tagGetCZinfoResultObj* record);
  void onMenuContinueGameClicked(zge::Ref* sender);
  void onMenuReliefClicked(zge::Ref* sender);
  void onMenuBuyClicked(zge::Ref* sender);
  void keyBackClicked() override;
  // Removes the dialog; a second call does nothing.
  void dissmiss();
  void dismissDlg() { dissmiss(); }

  int mode() const { return m_mode; }
  const OfferCopy& offer() const { return m_offer; }
  ImageButton* getBuyButton() const { return m_buy; }
  ImageButton* getContinueButton() const { return m_continue; }
  ImageButton* getReliefButton() const { return m_relief; }

 protected:
  ShownCount& shownFlag() override { return isShowed; }

 private:
  void initGiftView();
  void initGiftLayer();
  zge::Node* getItemNode(const char* icon, const std::string& number, const char* caption, int layout);
  void runMoveAction(float delay, zge::Node* node, float lift, bool squash);

  int m_mode = kModeGift;
  OfferCopy m_offer;
  tagGetCZinfoResultObj* m_record = nullptr;  // retained while the dialog lives
  zge::Sprite* m_light = nullptr;
  zge::Sprite* m_ball = nullptr;
  zge::Sprite* m_gift = nullptr;
  zge::Sprite* m_titleSprite = nullptr;
  zge::Sprite* m_top = nullptr;
  zge::Sprite* m_middle = nullptr;
  zge::Sprite* m_bottom = nullptr;
  zge::LabelTTF* m_first = nullptr;
  zge::LabelTTF* m_second = nullptr;
  zge::Node* m_items = nullptr;
  ImageButton* m_continue = nullptr;
  ImageButton* m_relief = nullptr;
  ImageButton* m_buy = nullptr;
  bool m_bought = false;
  bool m_dismissed = false;
};
