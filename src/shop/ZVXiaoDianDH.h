// Coupon exchange: coupons into phone credit, QQ coins or gold (4/451). The dialog closes once
// the request is sent; the lobby shows the answer.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/EditBox.h"
#include "platform/engine/Engine.h"

class ZVXiaoDianDH : public zge::Layer, public zge::EditBoxDelegate {
 public:
  enum Kind { KIND_HUAFEI = 101, KIND_QB = 102, KIND_GOLD = 103 };
  static bool isShowed;

  static ZVXiaoDianDH* create();
  ZVXiaoDianDH();
  ~ZVXiaoDianDH() override;
  const char* kind() const override { return "ZVXiaoDianDH"; }
  void showLayer();
  void dismissLayer();

  // The prompt text for the input page's entries of a kind; empty when they pass.
  static std::string checkInput(int kind, const std::string& first, const std::string& second);
  // Gold the coupons buy, in 64 bits (a large balance times the rate passes 2^31).
  static int64_t goldForCoupons(int64_t coupons, int64_t goldPerCoupon);
  // Whether the lobby's channel condition offers the gold exchange only.
  static bool goldOnly();

  void showGetHuaFei(zge::Ref* sender);
  void showGetQB(zge::Ref* sender);
  void showGetGold(zge::Ref* sender);
  void getItNowOpera(zge::Ref* sender);
  void receiveGoldOpera(zge::Ref* sender);
  void jumpToRecharge(zge::Ref* sender);
  void onCloseOpera(zge::Ref* sender);

  int currentKind() const { return m_kind; }
  zge::LabelTTF* hintLabel() const { return m_hint; }
  zge::Node* goldPage() const { return m_goldPage; }
  zge::EditBox* firstBox() const { return m_box1; }
  zge::EditBox* secondBox() const { return m_box2; }

  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void editBoxReturn(zge::EditBox*) override {}

 private:
  void initZVXiaoDianDH();
  void setKind(int kind);
  void prompt(int type, const std::string& text);
  bool send(int kind, const std::string& text);

  zge::LayerColor* m_shade = nullptr;
  zge::Node* m_panel = nullptr;
  zge::Node* m_light = nullptr;
  zge::Sprite* m_prize = nullptr;
  zge::Node* m_amountLabel = nullptr;
  zge::Sprite* m_bar = nullptr;
  zge::LabelTTF* m_hint = nullptr;
  zge::LabelTTF* m_inputCaption = nullptr;
  zge::Node* m_inputPage = nullptr;
  zge::Node* m_goldPage = nullptr;
  zge::EditBox* m_box1 = nullptr;
  zge::EditBox* m_box2 = nullptr;
  zge::Menu* m_menus[6] = {};  // close, three kinds, exchange, gold
  zge::Menu* m_recharge = nullptr;
  zge::MenuItem* m_kindItems[3] = {};
  bool m_took[9] = {};
  int m_kind = KIND_HUAFEI;
  int64_t m_coupons = 0;
  int64_t m_threshold = 0;
  long m_amount = 0;
  bool m_closing = false;
  bool m_wait = false;
};
