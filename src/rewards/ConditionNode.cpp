/*
 * Draws one entry condition as a plate with a centred row of icon, figure and optional unit
 * picture. init picks the pictures by kind and takes the figure from shownFigure, which also
 * reports whether the ten-thousands picture is needed.
 */
#include "rewards/ConditionNode.h"

#include <string>

#include "core/GlobalMath.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"

ConditionNode* ConditionNode::create(int kind, int value) { return zge::createAndInit<ConditionNode>(kind, value); }

int ConditionNode::shownFigure(int kind, int value, bool* tenThousands) {
  const bool w = kind == CONDITION_GOLD && value >= 10000;
  if (tenThousands) *tenThousands = w;
  // Integer division drops the rest: 25000 gold shows as 2 and 19999 as 1, while 9999 stays as it
  // is.
  return w ? value / 10000 : value;
}

bool ConditionNode::init(int kind, int value) {
  if (!zge::Node::init()) return false;
  m_kind = kind;
  zge::Sprite* bg = zge::Sprite::createWithSpriteFrame(spriteFrame("entry_img_bmtjy.png"));
  setContentSize(bg->getContentSize());
  setAnchorPoint({0.5f, 0.5f});
  bg->setPosition({getContentSize().width / 2, getContentSize().height / 2});
  addChild(bg);
  const char* icon = kind == CONDITION_AGE ? "entry_img_suishu.png"
                     : kind == CONDITION_COUPONS ? "entry_img_xiaodian.png"
                                                 : "entry_img_jinbi.png";
  bool w = false;
  const int figure = shownFigure(kind, value, &w);
  // The group (icon, figure, unit) is centred, 20 below the centre.
  zge::Node* group = zge::Node::create();
  zge::Sprite* pic = zge::Sprite::createWithSpriteFrame(spriteFrame(icon));
  pic->setAnchorPoint({0, 0.5f});
  group->addChild(pic);
  // x is the running right edge of the row. Each piece is anchored at its left edge and placed
  // there, so digits that could not be created leave no gap.
  float x = pic->getContentSize().width + 2;
  zge::LabelAtlas* digits = zge::LabelAtlas::create(std::to_string(figure), "entry_tiaojian_number.png", 12, 18, '0');
  if (digits) {
    digits->setAnchorPoint({0, 0.5f});
    digits->setPosition({x, 0});
    group->addChild(digits);
    x += digits->getContentSize().width + 2;
  }
  const char* unit = kind == CONDITION_AGE ? "entry_font_sui.png" : w ? "entry_img_w.png" : nullptr;
  if (unit) {
    zge::Sprite* u = zge::Sprite::createWithSpriteFrame(spriteFrame(unit));
    u->setAnchorPoint({0, 0.5f});
    u->setPosition({x, 0});
    group->addChild(u);
    x += u->getContentSize().width;
  }
  // x now holds the row's full width: on a plate 80 wide, a row of 60 starts at 10.
  group->setPosition({getContentSize().width / 2 - x / 2, getContentSize().height / 2 - 20});
  addChild(group, 1);
  return true;
}
