/*
 * Turns a kind and a value into one icon node. The kind picks the icon, the caption and the unit
 * of the number; number and caption then meet at one point below the icon.
 */
#include "shop/GiftItem.h"

#include <cstdio>

#include "core/GlobalMath.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"

namespace {
// A digit atlas, or a plain label when its picture is missing.
zge::Node* digits(const std::string& text, const char* file, unsigned w, unsigned h) {
  if (zge::LabelAtlas* a = zge::LabelAtlas::create(text, file, w, h, '0')) return a;
  return zge::LabelTTF::create(text, "HelveticaNeue-Bold", static_cast<float>(h));
}
}  // namespace

GiftItem* GiftItem::create(const GiftData& data) {
  auto* g = new GiftItem();
  if (!g->initWithData(data)) {
    delete g;
    return nullptr;
  }
  g->autorelease();
  return g;
}

bool GiftItem::initWithData(const GiftData& data) {
  m_data = data;
  const char* icon = nullptr;
  const char* caption = nullptr;
  long number = data.value;
  switch (data.kind) {
    case 1: icon = "rec_xiaodian.png"; caption = "rec_xiaodian_font.png"; break;
    // Gold is counted in units of 10000, the caption supplying the unit: 50000 shows as 5.
    case 2: icon = "rec_gold_box.png"; caption = "rec_wanjinbi.png"; number = data.value / 10000; break;
    case 3: icon = "rec_sui.png"; caption = "rec_font_sui.png"; break;
    case 4: icon = "rec_level_icon.png"; break;
    case 5: icon = "rec_gift_icon.png"; caption = "rec_wanjinbi.png"; number = data.value / 10000; break;
    // create still succeeds for an unknown kind, so the caller gets a node without children.
    default: return true;  // an empty node
  }
  // Undo the shop's stretch so that the icons keep their pixel size.
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // A window of 1280 x 640 gives 0.75 and 1. A size of 0 falls back to 1 instead of dividing by
  // zero.
  const float sx = win.width > 0 ? 960.0f / win.width : 1, sy = win.height > 0 ? 640.0f / win.height : 1;
  zge::Sprite* s = zge::Sprite::createWithSpriteFrame(spriteFrame(icon));
  s->setScale(sx, sy);
  addChild(s);
  char text[32];
  if (data.kind == 3)
    std::snprintf(text, sizeof text, ":%ld", number);
  else
    std::snprintf(text, sizeof text, "%ld", number);
  // The test uses the undivided value: gold of 10000 still shows its 1, while a single coupon
  // shows no number. Kind 3 always shows it.
  if (data.kind == 3 || static_cast<uint32_t>(data.value) > 1) {
    auto* n = digits(text, "rec_right_gold_number.png", 16, 24);
    // Right-aligned to x = 0, where the caption begins, so longer numbers grow to the left.
    n->setAnchorPoint({1, 0.5f});
    n->setPosition(0, -30);
    n->setScale(sx, sy);
    addChild(n, 1);
  }
  if (caption) {
    zge::Sprite* c = zge::Sprite::createWithSpriteFrame(spriteFrame(caption));
    c->setAnchorPoint({0, 0.5f});
    c->setPosition(0, -30);
    c->setScale(sx, sy);
    addChild(c, 1);
  }
  return true;
}
