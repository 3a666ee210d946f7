/*
 * Sets a text in a stretched bubble joined to an arrow, pops the pair in and, unless told to keep
 * it, takes it away again after 3 s. create hands back an autoreleased layer that the caller has
 * to add to a parent. The timer ends in dismiss, which a caller may also use earlier.
 */
#include "zv_dialog/TipBubbleLayer.h"

#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/LayoutUtil.h"

using zge::Size;
using zge::Vec2;

TipBubbleLayer* TipBubbleLayer::create(const std::string& text, bool above, float offsetX, bool keep) {
  auto* t = new TipBubbleLayer();
  if (t->init(text, above, offsetX, keep)) {
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

bool TipBubbleLayer::init(const std::string& text, bool above, float offsetX, bool keep) {
  // No area of its own, so the pop-in scales about the arrow's point.
  setContentSize(Size(0, 0));
  auto* cache = zge::SpriteFrameCache::getInstance();
  zge::Sprite* arrow = zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("taa_img_tsjt.png"));
  zge::Scale9Sprite* bubble = zge::Scale9Sprite::createWithSpriteFrameName("taa_img_tsk.png");
  zge::LabelTTF* label = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 18);
  if (!arrow || !bubble || !label) return false;
  arrow->setAnchorPoint(Vec2(0.5f, 0));
  arrow->setPosition(0, 0);
  addChild(arrow, 2);

  label->setHorizontalAlignment(zge::TextHAlignment::Left);
  label->setColor(zge::Color3B(134, 59, 36));
  Size ls = label->getContentSize();
  // Margins of 15 at each side and 10 above and below: a 100 x 22 text gets a 130 x 42 bubble. The
  // label is centred afterwards because that needs the final size.
  bubble->setContentSize(Size(ls.width + 30, ls.height + 20));
  bubble->addChild(label);
  LayoutUtil::layoutParentCenter(label);
  addChild(bubble);
  if (above) {
    LayoutUtil::layoutTop(bubble, arrow, Vec2(offsetX, -5));
  } else {
    arrow->setFlipY(true);
    LayoutUtil::layoutBottom(bubble, arrow, Vec2(offsetX, 5));
  }
  if (!keep) scheduleOnce(schedule_selector(TipBubbleLayer::dismiss), 3.0f);
  setScale(0.1f);
  runAction(zge::Sequence::create(zge::ScaleTo::create(0.2f, 1.3f), zge::ScaleTo::create(0.1f, 1.0f)));
  return true;
}

void TipBubbleLayer::dismiss(float) {
  // The parent may hold the last reference, so one is kept until the method is over.
  retain();
  removeFromParentAndCleanup(true);
  autorelease();
}
