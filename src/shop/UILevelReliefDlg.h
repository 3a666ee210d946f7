// The relief dialog: the daily free gold claim (4/459), the coupon exchange (4/451 type 1) and the
// offered pack; claims left per day live in the settings under the user id + "1" / "2".
#pragma once
#include <functional>

#include "shop/ModalOfferLayer.h"
#include "shop/OfferCopy.h"

struct tagGetCZinfoResultObj;
namespace zge {
class Menu;
class MenuItemSprite;
}  // namespace zge

class UILevelReliefDlg : public ModalOfferLayer {
 public:
  static ShownCount isShowed;
  // The lobby's exchange answer boxes are off while the dialog is up; closing turns them back on
  // for the dialog's parent (RoomLayer::setChargeShow when the parent is the lobby).
  static std::function<void(zge::Node* parent, bool show)> s_setChargeShow;

  static UILevelReliefDlg* create();
  UILevelReliefDlg();
  ~UILevelReliefDlg() override;
  bool init() override;
  const char* kind() const override { return "UILevelReliefDlg"; }

  // False (nothing shown, logged) for a missing or invalid record or a price below 1 yuan.
  bool showDlg(tagGetCZinfoResultObj* record);

  // Whether the local calendar date of now is later than that of the stored time (seconds).
  static bool isLaterDay(int64_t stored, int64_t now);
  // Claims left today after the daily reset (which it stores).
  static int claimsLeftToday();
  static std::string counterKey(int slot);

  void onMenuReliefClicked(zge::Ref* sender);
  void onMenuExchangeClicked(zge::Ref* sender);
  void onMenuRecevieClicked(zge::Ref* sender);
  void onMenuCloseClicked(zge::Ref* sender);
  void keyBackClicked() override;
  void dissmiss();
  void levelDismiss();
  void notifyXiaodianChange(zge::Ref* object);
  void notifyRecevieTimesChange(zge::Ref* object);
  void update(float dt) override;

  zge::MenuItemSprite* getClaimItem() const { return m_claimItem; }
  zge::MenuItemSprite* getExchangeItem() const { return m_exchangeItem; }
  zge::MenuItemSprite* getBuyItem() const { return m_buyItem; }
  zge::LabelTTF* getClaimsLabel() const { return m_claimsLabel; }
  zge::LabelTTF* getCouponLabel() const { return m_couponLabel; }
  const OfferCopy& offer() const { return m_offer; }

 protected:
  ShownCount& shownFlag() override { return isShowed; }
  void onOutsideTap() override;

 private:
  void setContentView();
  void refreshClaim();
  zge::Menu* menuWith(zge::MenuItemSprite* item, zge::Node* parent);

  tagGetCZinfoResultObj* m_record = nullptr;
  OfferCopy m_offer;
  zge::Node* m_rays = nullptr;
  zge::LabelTTF* m_couponLabel = nullptr;
  zge::LabelTTF* m_claimsLabel = nullptr;
  zge::MenuItemSprite* m_buyItem = nullptr;
  zge::MenuItemSprite* m_exchangeItem = nullptr;
  zge::MenuItemSprite* m_claimItem = nullptr;
  zge::MenuItemSprite* m_closeItem = nullptr;
  double m_claimWaitingUntil = -1;  // engine clock; a claim sent and not answered yet
  bool m_bought = false;
  bool m_dismissed = false;
};
