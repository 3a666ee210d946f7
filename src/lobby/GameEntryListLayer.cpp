/*
 * Supplies the entry table with its rows and cells. init() fills the row list before reloadData(),
 * because the table reads its count and cells back from this object.
 */
#include "lobby/GameEntryListLayer.h"

GameEntryListLayer* GameEntryListLayer::create() { return zge::createAndInit<GameEntryListLayer>(); }

bool GameEntryListLayer::init() {
  if (!zge::Layer::init()) return false;
  m_rows.push_back({1, 0, "礼券翻倍", 2015, 8, 19, 16, 30, 0});
  m_rows.push_back({2, 0, "节日奖励", 2015, 8, 19, 16, 30, 0});
  m_table = zge::TableView::create(this, {806, 340});
  if (!m_table) return false;
  m_table->setDirection(zge::ScrollViewDirection::Horizontal);
  m_table->setVerticalFillOrder(zge::TableViewVerticalFillOrder::TopDown);
  m_table->setTableDelegate(this);
  addChild(m_table);
  m_table->reloadData();
  // The tiles are not scrolled by hand.
  m_table->setTouchEnabled(false);
  return true;
}

zge::TableViewCell* GameEntryListLayer::tableCellAtIndex(zge::TableView* table, unsigned idx) {
  // An index past the rows yields no cell.
  if (idx >= m_rows.size()) return nullptr;
  zge::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    // A recycled cell still carries its tile under kTileTag, so that tile takes the new row and no
    // second one is stacked on it.
    if (auto* tile = dynamic_cast<GameEntryItem*>(cell->getChildByTag(kTileTag))) tile->setData(m_rows[idx]);
    return cell;
  }
  cell = zge::TableViewCell::create();
  if (GameEntryItem* tile = GameEntryItem::create(m_rows[idx])) cell->addChild(tile, 0, kTileTag);
  return cell;
}
