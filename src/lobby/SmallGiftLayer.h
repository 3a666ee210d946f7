// The lobby's floating small gift pack: its figures come from the web service ("10gift"), it
// shows the price and the gold it holds, and a tap asks again and opens the quick-recharge offer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Node.h"

namespace Json {
class Value;
}

namespace zge {
class LabelAtlas;
class Sprite;
}  // namespace zge

// The member "10gift" of the reply, as read; nullopt from read() when the reply is unusable.
struct SmallGiftPack {
  std::string name, tcname, memo, memo1;
  int32_t nettype = 0, price = 0, score = 0, addscore = 0, feevalue = 0, flag = 0, days = 0;

  static std::optional<SmallGiftPack> read(const std::string& url);
  // The same from a reply already read.
  static std::optional<SmallGiftPack> fromReply(const Json::Value& root);
};

class SmallGiftLayer : public zge::Layer {
 public:
  static const char* const kPath;          // "/gameyw/10gift.asp"
  static const char* const kOfferDialog;   // "UISoonRechageDlg"
  static bool s_needRequestData;

  static SmallGiftLayer* create();
  SmallGiftLayer();
  ~SmallGiftLayer() override;
  bool init() override;
  const char* kind() const override { return "SmallGiftLayer"; }
  void onExit() override;

  // The digit text of a price in fen: "6" for 600, "6:5" for 650 (':' is the decimal point of
  // the digit picture), "0:5" for 50, "" for 0.
  static std::string priceText(int64_t fen);
  static std::string requestUrl();

  void requestData(zge::SEL_CallFuncO answer);
  bool analysisData(const std::string& url);
  void setData(zge::Ref* url);
  void clickCallBack(zge::Ref* url);
  void onDownloadError(zge::Ref* url);
  void setMoney(int64_t priceFen);
  void setCoin(int64_t tenThousands);

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;

  zge::LabelAtlas* priceLabel() const { return m_priceLabel; }
  zge::LabelAtlas* coinLabel() const { return m_coinLabel; }
  zge::Sprite* touchTarget() const { return m_target; }
  const std::optional<SmallGiftPack>& pack() const { return m_pack; }

 private:
  void showPack();
  std::optional<SmallGiftPack> m_pack;
  zge::Node* m_priceNode = nullptr;
  zge::LabelAtlas* m_priceLabel = nullptr;
  zge::Node* m_coinNode = nullptr;
  zge::LabelAtlas* m_coinLabel = nullptr;
  zge::Sprite* m_target = nullptr;
  zge::Sprite* m_packSprite = nullptr;
  bool m_asking = false;  // a tap's request is out
};
