// The quick-recharge pop-up of the lobby's small gift pack: one pack, one buy button, the price
// in fen drawn with '=' as the decimal sign.
#pragma once
#include "shop/ModalOfferLayer.h"
#include "shop/OfferCopy.h"

struct tagGetCZinfoResultObj;
namespace zge {
class Menu;
class MenuItemSprite;
class ParticleSystemQuad;
}  // namespace zge

class UISoonRechageDlg : public ModalOfferLayer {
 public:
  static ShownCount isShowed;

  // Null (logged) for a missing or invalid record or a price below 1 yuan.
  static UISoonRechageDlg* SoonRechageDlgWith(tagGetCZinfoResultObj* record, bool priceInFen);
  ~UISoonRechageDlg() override;
  bool initSoonRechageDlg(tagGetCZinfoResultObj* record, bool priceInFen);
  const char* kind() const override { return "UISoonRechageDlg"; }

  // The number before "元": fen as whole '=' hundredths without trailing zeros ("1=5", "1=05",
  // "10"), whole yuan as they are.
  static std::string priceText(int32_t price, bool priceInFen);
  // The amount the payment is asked for, in yuan.
  static float priceYuan(int32_t price, bool priceInFen);
  static bool payable(int32_t price, bool priceInFen);

  void showDlg();
  void onMenuCancelClicked(zge::Ref* sender);
  void onMenuSureClicked(zge::Ref* sender);
  void keyBackClicked() override;
  void dissmiss();
  zge::MenuItemSprite* getSureItem() const { return m_sure; }
  zge::MenuItemSprite* getCancelItem() const { return m_cancel; }
  const OfferCopy& offer() const { return m_offer; }

 protected:
  ShownCount& shownFlag() override { return isShowed; }
  void onOutsideTap() override;

 private:
  void updateRechargeData(zge::Node* panel);

  tagGetCZinfoResultObj* m_record = nullptr;
  OfferCopy m_offer;
  bool m_inFen = true;
  zge::Node* m_titleNode = nullptr;
  zge::Menu* m_menu = nullptr;
  zge::MenuItemSprite* m_cancel = nullptr;
  zge::MenuItemSprite* m_sure = nullptr;
  zge::ParticleSystemQuad* m_backParticles = nullptr;
  zge::ParticleSystemQuad* m_titleParticles = nullptr;
  bool m_bought = false;
  bool m_dismissed = false;
};
