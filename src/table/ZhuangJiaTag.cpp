/*
 * Keeps one hidden sprite and, when asked, places it at the seat held in the table state. The
 * state must be set through setZZTViewData before showZhuangJiaTag, which otherwise logs and
 * changes nothing.
 */
#include "table/ZhuangJiaTag.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace {

// Seat places as fractions of the window: own, left, right.
const float kSeatPlace[3][2] = {{0.35f, 0.05f}, {0.035f, 0.88f}, {0.965f, 0.88f}};

// Fills the marker slot during static initialisation, so the table can create the marker without
// naming this class.
struct BankerSlot {
  BankerSlot() { tableLayerSlots().bankerMarker = []() -> IBankerMarker* { return ZhuangJiaTag::create(); }; }
} g_bankerSlot;

}  // namespace

ZhuangJiaTag* ZhuangJiaTag::create() { return zge::createAndInit<ZhuangJiaTag>(); }

bool ZhuangJiaTag::init() {
  if (!zge::Layer::init()) return false;
  m_pTag = zge::Sprite::createWithSpriteFrame(
      zge::SpriteFrameCache::getInstance()->frameWithFallback("table_zhuangjia.png"));
  if (!m_pTag) return false;
  m_pTag->setVisible(false);
  addChild(m_pTag);
  return true;
}

void ZhuangJiaTag::showZhuangJiaTag() {
  if (!m_pData) {
    zge::log("ZhuangJiaTag: no table state");
    return;
  }
  const int seat = m_pData->m_WBanker;
  // kSeatPlace has three rows, so a higher seat must not reach it.
  if (seat > 2) {
    zge::log("ZhuangJiaTag: banker seat %d out of range", seat);
    return;
  }
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // Seat 1 in a 1000 by 600 window lands at (35, 528).
  m_pTag->setPosition(kSeatPlace[seat][0] * win.width, kSeatPlace[seat][1] * win.height);
  m_pTag->setVisible(true);
}
