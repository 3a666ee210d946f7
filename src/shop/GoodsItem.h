// A framed goods picture with its number under it ("万" from 10000 up).
#pragma once
#include "platform/engine/Node.h"

class GraySprite;
namespace zge {
class LabelAtlas;
class Sprite;
}  // namespace zge

class GoodsItem : public zge::Layer {
 public:
  static GoodsItem* create();
  bool init() override;
  const char* kind() const override { return "GoodsItem"; }

  void setValue(int value);
  int getValue() const { return m_value; }
  // The number text drawn for a value: v below 10000, else v / 10000 followed by the "万" picture.
  static std::string numberText(int value, bool* wan);

  GraySprite* getFrame() const { return m_frame; }
  GraySprite* getTag() const { return m_tag; }
  GraySprite* getCaption() const { return m_caption; }
  GraySprite* getGoods() const { return m_goods; }
  zge::Node* getNumberNode() const { return m_number; }
  // Swaps the goods picture or the caption.
  void setGoodsFrame(const char* frame);
  void setCaptionFrame(const char* frame);

 private:
  GraySprite* m_frame = nullptr;
  GraySprite* m_tag = nullptr;
  GraySprite* m_caption = nullptr;
  GraySprite* m_goods = nullptr;
  zge::Node* m_number = nullptr;
  int m_value = 0;
};
