/*
 * Stacks a goods picture, a caption and a tag on a frame and hangs a number below it. init makes
 * the fixed pictures and takes the frame's size as the item's own, which setValue later needs to
 * centre the number. The frame setters and setValue may be called repeatedly.
 */
#include "shop/GoodsItem.h"

#include "core/GlobalMath.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "zv_myclass/GraySprite.h"

GoodsItem* GoodsItem::create() { return zge::createAndInit<GoodsItem>(); }

bool GoodsItem::init() {
  if (!zge::Layer::init()) return false;
  m_frame = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_wpd.png"));
  m_goods = GraySprite::createWithSpriteFrame(spriteFrame("rec_gold_50.png"));
  m_caption = GraySprite::createWithSpriteFrame(spriteFrame("vp_font_jb.png"));
  m_tag = GraySprite::createWithSpriteFrame(spriteFrame("ctpc_img_js.png"));
  // One missing picture fails the whole item, so an item from create has all four.
  if (!m_frame || !m_goods || !m_caption || !m_tag) return false;
  const zge::Size s = m_frame->getContentSize();
  setContentSize(s);
  // Layers ignore their anchor by default; with this off, setPosition places the item's centre.
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  m_frame->setPosition(s.width / 2, s.height / 2);
  addChild(m_frame, 0);
  m_goods->setPosition(s.width / 2, s.height / 2);
  addChild(m_goods, 1);
  m_caption->setPosition(s.width - 10, s.height - 5);
  addChild(m_caption, 2);
  // The tag sticks out by 10 to the left and at the top: 60 wide, its centre is at x = 20 and its
  // left edge at -10.
  m_tag->setPosition(-10 + m_tag->getContentSize().width / 2, s.height + 10 - m_tag->getContentSize().height / 2);
  addChild(m_tag, 3);
  return true;
}

// 9999 stays "9999"; 25000 becomes "2" with wan true, the rest dropped. wan may be null.
std::string GoodsItem::numberText(int value, bool* wan) {
  const bool big = value >= 10000;
  if (wan) *wan = big;
  return std::to_string(big ? value / 10000 : value);
}

void GoodsItem::setGoodsFrame(const char* frame) {
  if (m_goods) m_goods->setDisplayFrame(spriteFrame(frame));
}

void GoodsItem::setCaptionFrame(const char* frame) {
  if (m_caption) m_caption->setDisplayFrame(spriteFrame(frame));
}

void GoodsItem::setValue(int value) {
  m_value = value;
  // The number node is made once and afterwards only emptied, so a new value replaces the old
  // digits.
  if (!m_number) {
    m_number = zge::Node::create();
    addChild(m_number, 4);
  } else {
    m_number->removeAllChildren();
  }
  bool wan = false;
  const std::string text = numberText(value, &wan);
  zge::LabelAtlas* digits = zge::LabelAtlas::create(text, "share_number.png", 41, 49, '0');
  float width = 0;
  if (digits) {
    digits->setAnchorPoint(zge::Vec2(0, 1));
    digits->setScale(0.65f);
    m_number->addChild(digits);
    // The content size ignores the node's scale, so the drawn width is reckoned here: 82 becomes
    // 53.3.
    width = digits->getContentSize().width * 0.65f;
  }
  if (wan) {
    zge::Sprite* pic = zge::Sprite::createWithSpriteFrame(spriteFrame("vp_font_wan.png"));
    if (pic) {
      pic->setName("wan");
      pic->setScale(0.9f);
      pic->setAnchorPoint(zge::Vec2(0, 1));
      pic->setPosition(width, 0);
      m_number->addChild(pic);
      width += pic->getContentSize().width * 0.9f;
    }
  }
  // Digits and picture are centred as one group; with their anchors at the top they hang below the
  // frame.
  m_number->setPosition(getContentSize().width / 2 - width / 2, -2);
}
