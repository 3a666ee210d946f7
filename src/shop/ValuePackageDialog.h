// The 10-yuan value pack the draws offer: their own texts and figures, always 10.0 yuan.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "zv_dialog/ShownCount.h"

// Declares a value pack dialog that lives inside a message box, and the record that carries an
// opener's texts and figures to it. The caller creates the dialog, sets its grey look and payment
// data, and then calls show.
class UIMessageBox;

// What an opener hands through DialogRegistry ("ValuePackageDialog") as DialogArgs::record.
struct ValuePackageArgs : public zge::Ref {
  std::string body, titleImage, buttonImage, product;
  // Figures for display only; neither is passed on to the payment.
  int gold = 0, coupons = 0;
  bool gray = false;
};

class ValuePackageDialog : public zge::Layer {
 public:
  static ShownCount isShowed;
  static constexpr float kPrice = 10.0f;

  static ValuePackageDialog* create(const std::string& body, const std::string& titleImage,
                                    const std::string& buttonImage, int gold, int coupons);
  const char* kind() const override { return "ValuePackageDialog"; }
  void setRechargeMsg(int payType, const std::string& product);
  void setGray(bool gray) { m_gray = gray; }
  void show();
  void dismiss(zge::Ref* sender = nullptr);
  void onLinQu(zge::Ref* sender);
  void onEnter() override;
  void onExit() override;
  UIMessageBox* getBox() const { return m_box; }

 private:
  void content(zge::Node* layer);
  void addGoods(zge::Node* layer, float dx, const char* picture, const char* caption, int value, int tag);
  static void showPartical(zge::Node* picture);

  // Null until show has made the box; the dialog takes no reference of its own to it.
  UIMessageBox* m_box = nullptr;
  std::string m_body, m_titleImage, m_buttonImage, m_product;
  int m_gold = 0, m_coupons = 0, m_payType = 1;
  bool m_gray = false;
  bool m_bought = false;
  // True from the count going up in onEnter until it goes down in onExit.
  bool m_counted = false;
};
