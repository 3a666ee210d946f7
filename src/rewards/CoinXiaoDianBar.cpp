/*
 * Shows an amount beside an icon, with the unit that belongs to the bar's kind. create fixes the
 * kind and builds background and icon; the label appears with the first setValue, and addValue
 * goes through setValue before it animates the label.
 */
#include "rewards/CoinXiaoDianBar.h"

#include <cstdint>

#include "core/GlobalMath.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "zv_dialog/LayoutUtil.h"

namespace {
zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}
const char* unitOf(int kind) {
  if (kind == COIN_GOLD) return "金币";
  if (kind == COIN_COUPONS) return "礼券";
  return "积分";
}
}  // namespace

CoinXiaoDianBar* CoinXiaoDianBar::create(int kind) {
  auto* bar = new CoinXiaoDianBar();
  // The bar is handed out autoreleased, so a caller that wants to keep it must add it to a parent
  // or retain it. After a failed init it is deleted at once and null is returned.
  if (bar->initWithKind(kind)) {
    bar->autorelease();
    return bar;
  }
  delete bar;
  return nullptr;
}

bool CoinXiaoDianBar::initWithKind(int kind) {
  m_kind = kind;
  m_bg = frameSprite("taa_img_coin_bg.png");
  const char* iconName = kind == COIN_GOLD      ? "taa_img_coin.png"
                         : kind == COIN_COUPONS ? "taa_img_xiaodian.png"
                                                : "entry_img_jifen.png";
  m_icon = frameSprite(iconName);
  if (!m_bg || !m_icon) return false;
  const zge::Size s = m_bg->getContentSize();
  setContentSize(s);
  setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  m_bg->setPosition(s.width / 2, s.height / 2);
  addChild(m_bg);
  m_bg->addChild(m_icon);
  LayoutUtil::layoutParentLeft(m_icon, zge::Vec2(kind == COIN_POINTS ? 10.0f : 0.0f, 0));
  return true;
}

void CoinXiaoDianBar::setValue(int value) {
  m_value = value;
  const std::string text = addCommaToNumber(value) + unitOf(m_kind);
  if (!m_label) {
    m_label = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 22, zge::Size(300, 25), zge::TextHAlignment::Left,
                                    zge::TextVAlignment::Center);
    m_label->setAnchorPoint(zge::Vec2(0, 0.5f));
    m_bg->addChild(m_label);
    LayoutUtil::layoutParentCenter(m_label, zge::Vec2(90, 3));
  } else {
    m_label->setString(text);
  }
}

void CoinXiaoDianBar::addValue(int delta) {
  const long long sum = static_cast<long long>(m_value) + delta;
  // The sum is formed in 64 bits, so it cannot wrap: 2147483000 plus 1000 exceeds INT32_MAX and is
  // ignored, just like a negative result.
  if (sum < 0 || sum > INT32_MAX) return;
  setValue(static_cast<int>(sum));
  // setValue has made sure that the label exists. A pop cut short does no harm, because both
  // scales are absolute and the new one ends at 1.0 again.
  m_label->stopAllActions();
  m_label->runAction(zge::Sequence::create(zge::ScaleTo::create(0.1f, 1.1f), zge::ScaleTo::create(0.1f, 1.0f)));
}

void CoinXiaoDianBar::fadeIn(float seconds) {
  for (zge::Node* n : {static_cast<zge::Node*>(m_label), static_cast<zge::Node*>(m_bg),
                       static_cast<zge::Node*>(m_icon)}) {
    // The label is still null if no value has been set.
    if (!n) continue;
    n->setOpacity(0);
    n->runAction(zge::FadeIn::create(seconds));
  }
}
