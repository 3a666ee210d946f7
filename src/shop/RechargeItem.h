// One product cell of the shop: background, gold picture, amount, price, bonus badge, buy button.
#pragma once
#include <string>

#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "zv_net/NotifyRecords.h"

class RechargeItem : public zge::Layer {
 public:
  static constexpr float kItemHeight = 230;

  // Null for a null record.
  static RechargeItem* create(tagCZCITYResult* record, int rechargeType, bool flipped, zge::Ref* target,
                              zge::SEL_MenuHandler selector, int cardType = 0);
  bool initItem(tagCZCITYResult* record, int rechargeType, bool flipped, zge::Ref* target,
                zge::SEL_MenuHandler selector, int cardType);
  const char* kind() const override { return "RechargeItem"; }

  float getItemHeight() const { return kItemHeight; }
  float getItemWidth() const;
  tagCZCITYResult* getRechargeData() const { return m_record; }
  zge::MenuItemSprite* getBuyButton() const { return m_buy; }
  void setClickCallBack(zge::Ref* target, zge::SEL_MenuHandler selector);

  // The price text on the price atlas ('=' is its decimal sign) and its unit picture: whole yuan
  // as "%ld" yuan, other prices of a yuan or more exactly ("1=5" yuan), below a yuan in jiao.
  static std::string priceText(int32_t fen, std::string* unitFrame);
  static const char* goldPicture(int32_t fen);
  // Whether the cell offers its product: a positive price of at least a yuan and buyable.
  static bool offersPurchase(const tagCZCITYResult& r);

 private:
  tagCZCITYResult* m_record = nullptr;  // lives in a cache
  int m_rechargeType = 0;
  zge::Sprite* m_background = nullptr;
  zge::MenuItemSprite* m_buy = nullptr;
};
