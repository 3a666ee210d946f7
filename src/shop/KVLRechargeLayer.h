// The older recharge screen on the login reply's recharge options, with the brand's prepaid-card
// page (4/410). Nothing opens it.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/EditBox.h"
#include "platform/engine/Engine.h"
#include "zv_net/NotifyRecords.h"

class KVLRechargeLayer : public zge::Layer, public zge::EditBoxDelegate {
 public:
  static bool isShowed;
  static KVLRechargeLayer* create();
  const char* kind() const override { return "KVLRechargeLayer"; }

  // The option whose sort number the buy button carries; null when none has it.
  static const tagRechargeConfigObj* findOption(const std::vector<tagRechargeConfigObj>& options, int sortNumber);
  // The level picture for the level now and after buying.
  static std::string getUserLevelLabel(int levelNow, int levelAfter, int gender);

  void showLayer();
  void showDuanXin(zge::Ref* sender = nullptr);
  void showZeVanKa(zge::Ref* sender = nullptr);
  void showZhifubao(zge::Ref* sender = nullptr);
  void zvkConfirmOpera(zge::Ref* sender);
  void onBtnOpera(zge::Ref* sender);
  void dismissLayer(zge::Ref* sender = nullptr);
  void dissmiss();
  int page() const { return m_page; }

  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override { dismissLayer(); }
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void editBoxReturn(zge::EditBox*) override {}

 private:
  void buildPanel();
  void rebuildSoon();
  void prompt(int type, const std::string& text);

  zge::LayerColor* m_shade = nullptr;
  zge::Scale9Sprite* m_panel = nullptr;
  zge::Node* m_list = nullptr;
  std::vector<zge::Menu*> m_menus;
  zge::EditBox* m_card = nullptr;
  zge::EditBox* m_password = nullptr;
  std::vector<bool> m_took;
  bool m_tookCard = false, m_tookPassword = false;
  bool m_beganOutside = false;
  float m_lastY = 0;
  int m_page = 0;  // 0 SMS, 1 prepaid card, 2 Alipay
  bool m_closing = false;
};
