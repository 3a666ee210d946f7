// The bankruptcy offer: a paid pack in a message box that a tap outside does not close. Closing
// it without a purchase posts "MSG_UI_ROOM_GONGGAO_RECHARGE" once (the lobby opens the shop).
#pragma once
#include "platform/engine/Node.h"
#include "shop/OfferCopy.h"
#include "zv_dialog/ShownCount.h"

struct tagGetCZinfoResultObj;
class UIMessageBox;
class GoodsItem;

class PainfulBankruptcyDialog : public zge::Layer {
 public:
  static ShownCount isShowed;

  // Null when the record is missing, not valid or priced below 1 yuan (logged).
  static PainfulBankruptcyDialog* create(tagGetCZinfoResultObj* record);
  PainfulBankruptcyDialog();
  ~PainfulBankruptcyDialog() override;
  const char* kind() const override { return "PainfulBankruptcyDialog"; }

  virtual void show();
  void dismiss(zge::Ref* sender = nullptr);
  void onManXueFuHuo(zge::Ref* sender);
  void onEnter() override;
  void onExit() override;

  const OfferCopy& offer() const { return m_offer; }
  bool closesWithoutPurchase() const { return m_noPurchase; }
  UIMessageBox* getBox() const { return m_box; }

 protected:
  bool initWithRecord(tagGetCZinfoResultObj* record, const char* who);
  // Builds the box of the given size around the content.
  void showIn(const zge::Size& size);
  virtual void content(zge::Node* layer);
  virtual bool buttonSound() const { return true; }
  // The goods row: gold, bonus gold (middle, with its corner tag), coupons.
  void addGoods(zge::Node* layer, float middleDown);
  // The grey backdrop of the content, scaled over the whole box.
  static void addBackdrop(zge::Node* layer);
  // The words box `height` high centred at `y`, the words left-aligned in it.
  static void addOfferText(zge::Node* layer, const std::string& text, int fontSize, float height, float y);
  // "continue" (closes) on the left, "buy" on the right, under the box.
  void addButtons(zge::Node* layer, const char* continueFrame, const char* buyFrame);
  virtual ShownCount& shownCount() { return isShowed; }

  UIMessageBox* m_box = nullptr;
  OfferCopy m_offer;
  bool m_noPurchase = true;
  bool m_bought = false;  // one purchase per dialog, whatever the box's closing animation lets through
  tagGetCZinfoResultObj* m_record = nullptr;  // retained from create to destruction
  bool m_counted = false;
};
