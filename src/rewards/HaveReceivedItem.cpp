/*
 * Draws one row with a text, a receive button and a collected mark, and passes a tap on the button
 * to the dialog. init builds the child nodes once; setData can then refill the same row, with the
 * flag choosing between button and mark. A tap disables the button and calls the dialog's collect,
 * and enableReceive opens it again. The row keeps only a pointer to its data, so that record has
 * to outlive its use here.
 */
#include "rewards/HaveReceivedItem.h"

#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "rewards/ShareDialog.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_myclass/MyMenuItem.h"

namespace {
constexpr float kWidth = 240, kHeight = 65;
}

HaveReceivedItem* HaveReceivedItem::create(ShareDialog* dialog, const haveReceivedItemData* row) {
  return zge::createAndInit<HaveReceivedItem>(dialog, row);
}

bool HaveReceivedItem::init(ShareDialog* dialog, const haveReceivedItemData* row) {
  if (!zge::Layer::init()) return false;
  m_dialog = dialog;
  setContentSize(zge::Size(kWidth, kHeight));
  zge::Sprite* line = zge::Sprite::createWithSpriteFrame(spriteFrame("share_img_wjlb_line.png"));
  line->setAnchorPoint({0.5f, 0});
  line->setPosition({kWidth / 2, 0});
  addChild(line);
  m_clip = zge::ClippingNode::create();
  m_clip->setPosition({15, -5});
  addChild(m_clip, 1);
  m_label = zge::LabelTTF::create("", "Arial", kFontSize, zge::Size(580, 25), zge::TextHAlignment::Left);
  m_label->setAnchorPoint({0, 0});
  m_clip->addChild(m_label);
  m_receiveItem = MyMenuItem::createMyMenuItem("share_btn_receive.png", "share_btn_receive.png", this,
                                               menu_selector(HaveReceivedItem::receiveClickCallBack));
  m_receiveItem->setName("share-receive");
  m_receiveMenu = zge::Menu::create(m_receiveItem);
  m_receiveMenu->setTouchPriority(-100000);
  m_receiveMenu->setPosition({kWidth - 5 - m_receiveItem->getContentSize().width / 2, kHeight / 2});
  addChild(m_receiveMenu, 2);
  m_doneMark = zge::Sprite::createWithSpriteFrame(spriteFrame("share_img_yl.png"));
  m_doneMark->setPosition({kWidth - 10 - m_doneMark->getContentSize().width / 2, kHeight / 2 - 5});
  addChild(m_doneMark, 2);
  // Comes last because filling the row touches the clip, label, button and mark created above.
  setData(row);
  return true;
}

void HaveReceivedItem::setData(const haveReceivedItemData* row) {
  m_data = row;
  // A null row leaves the text and type as they were, but m_data is now null, so taps are ignored.
  if (row) setContentAndType(row->content, row->flag);
}

void HaveReceivedItem::setContentAndType(const std::string& content, int flag) {
  m_type = flag;
  const int w = clipWidth(flag);
  m_clip->setClippingRect(zge::Rect(0, 0, static_cast<float>(w), kHeight));
  // A refilled row may still be scrolling its previous text; without this the old movement would
  // go on beside the new one.
  m_label->stopAllActions();
  m_label->setString(content);
  m_label->setPosition({0, kHeight / 2 - m_label->getContentSize().height / 2 - 5});
  // The label was created with a fixed 580 by 25 box, so the width of the text itself is estimated
  // from the content.
  const int e = sharereply::textWidthEstimate(content, kFontSize);
  m_scrolling = e > w;
  if (m_scrolling) {
    // For an estimate of 300 in a 180 wide clip this is -140: the text slides left until its end
    // stands 20 inside the clip's right edge, then returns, 4 s each way. Both moves reuse the
    // label's y, so its position must be set before this.
    const float away = static_cast<float>(-e + w - 20);
    m_label->runAction(zge::RepeatForever::create(zge::Sequence::create(
        zge::MoveTo::create(4, {away, m_label->getPositionY()}), zge::MoveTo::create(4, {0, m_label->getPositionY()}))));
  }
  if (flag == RECEIVED_DONE) {
    m_receiveMenu->setVisible(false);
    m_doneMark->setVisible(true);
  } else if (flag == RECEIVED_WAITING) {
    m_receiveMenu->setVisible(true);
    m_receiveItem->setEnabled(true);
    m_doneMark->setVisible(false);
  } else {
    m_receiveMenu->setVisible(false);
    m_doneMark->setVisible(false);
  }
}

void HaveReceivedItem::receiveClickCallBack(zge::Ref*) {
  if (!m_data || m_type != RECEIVED_WAITING) return;
  ZV_Music::playButtonSound();
  // Disabled before collect is called, so a second tap cannot ask for the same row again while the
  // first is pending.
  m_receiveItem->setEnabled(false);
  const zge::Vec2 from = m_receiveItem->convertToWorldSpace(
      zge::Vec2(m_receiveItem->getContentSize().width / 2, m_receiveItem->getContentSize().height / 2));
  if (m_dialog) m_dialog->collect(this, from);
}

void HaveReceivedItem::enableReceive() {
  // The type is tested again because the row may have been refilled with another flag since the
  // tap.
  if (m_type == RECEIVED_WAITING) m_receiveItem->setEnabled(true);
}
