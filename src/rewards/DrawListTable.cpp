/*
 * Shows a vertical list of markup lines, acting as the data source and delegate of its own table.
 * setLines stores the strings and reloads the table, which calls back for the row count, the row
 * size and the cells it needs. Cells are recycled, so a row is rebuilt from m_lines on every
 * request.
 */
#include "rewards/DrawListTable.h"

#include <algorithm>

#include "core/GlobalMath.h"
#include "platform/engine/Sprite.h"
#include "zv_myclass/SuperRichText.h"

DrawListTable* DrawListTable::create(const zge::Size& size) {
  auto* t = new DrawListTable();
  if (t->initWithSize(size)) {
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

bool DrawListTable::initWithSize(const zge::Size& size) {
  if (!zge::Node::init()) return false;
  setContentSize(size);
  m_table = zge::TableView::create(this, size);
  if (!m_table) return false;
  m_table->setDirection(zge::ScrollViewDirection::Vertical);
  m_table->setVerticalFillOrder(zge::TableViewVerticalFillOrder::TopDown);
  m_table->setTableDelegate(this);
  addChild(m_table);
  return true;
}

void DrawListTable::setLines(const std::vector<std::string>& lines) {
  m_lines = lines;
  m_table->reloadData();
}

zge::TableViewCell* DrawListTable::tableCellAtIndex(zge::TableView* table, unsigned idx) {
  zge::TableViewCell* cell = table->dequeueCell();
  if (!cell) cell = zge::TableViewCell::create();
  // A dequeued cell still holds the row it last showed; without this the old text would stay under
  // the new one.
  cell->removeAllChildrenWithCleanup(true);
  if (idx >= m_lines.size()) return cell;
  auto* holder = zge::Node::create();
  holder->setPosition(10, 40);
  cell->addChild(holder, 1, kRowNodeTag);
  SuperRichText* text = SuperRichText::create();
  if (text) {
    // Markup as it came: a '%' in it is a percent sign.
    text->renderHtml(m_lines[idx]);
    // A long line is shrunk to the row rather than spilling out of the panel.
    const float w = text->getTextWidth();
    // In a list 245 wide room is 225: a 450 wide text is scaled by 0.5 and centred at 112.5, a 100
    // wide one keeps its size and is centred at 50, so both start at the holder's left edge.
    const float room = getContentSize().width - 20;
    if (w > room && w > 0) text->setScale(room / w);
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(std::min(w, room) / 2, 0);
    holder->addChild(text);
  }
  zge::Sprite* line = zge::Sprite::createWithSpriteFrame(spriteFrame("share_img_wjlb_line.png"));
  const float lw = line->getContentSize().width;
  line->setScaleX(lw > 0 ? (getContentSize().width - 10) / lw : 1.1f);
  line->setPosition(getContentSize().width / 2, 0);
  cell->addChild(line);
  return cell;
}
