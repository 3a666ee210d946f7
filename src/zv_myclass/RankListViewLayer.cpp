/*
 * Fills a table with ranking rows, each drawn by a RankItem of line, medal and text. The list
 * copies the caller's rows once in init and answers the table's callbacks from that copy. Cells
 * are recycled, so RankItem::setData sets everything that depends on the row and serves both new
 * and reused items.
 */
#include "zv_myclass/RankListViewLayer.h"

#include "platform/engine/Texture.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_myclass/TableFit.h"

namespace {

zge::SpriteFrame* frameNamed(const char* name) {
  return zge::SpriteFrameCache::getInstance()->frameWithFallback(name);
}

}  // namespace

const char* RankItem::medalFrame(uint32_t rank) {
  switch (rank) {
    case 1: return "entry_img_dym.png";
    case 2: return "entry_img_dem.png";
    case 3: return "entry_img_dsm.png";
    // Rank 0 lands here too, along with 4 and above.
    default: return "entry_img_qtmc.png";
  }
}

RankItem* RankItem::create(uint32_t rank, const std::string& text) {
  return zge::createAndInit<RankItem>(rank, text);
}

bool RankItem::init(uint32_t rank, const std::string& text) {
  m_line = zge::Sprite::createWithSpriteFrame(frameNamed("entry_img_line.png"));
  m_medal = zge::Sprite::createWithSpriteFrame(frameNamed(medalFrame(rank)));
  m_label = zge::LabelTTF::create(text, "Arial", 16, zge::Size(160, 40), zge::TextHAlignment::Left,
                                  zge::TextVAlignment::Top);
  if (!m_line || !m_medal || !m_label) return false;
  m_line->setAnchorPoint(zge::Vec2(0, 0));
  m_medal->setAnchorPoint(zge::Vec2(0, 0));
  m_label->setColor(zge::Color3B(131, 23, 6));
  addChild(m_line, -1);
  addChild(m_medal);
  addChild(m_label);
  // Needs all three children, so it comes last; it also places the medal and the text.
  setData(rank, text);
  return true;
}

void RankItem::setData(uint32_t rank, const std::string& text) {
  m_medal->setDisplayFrame(frameNamed(medalFrame(rank)));
  bool medal = rank >= 1 && rank <= 3;
  // Rank 2 puts its medal at (0, 5), rank 7 its picture at (4, 15). Both cases must be set, as a
  // reused item may have shown the other kind.
  m_medal->setPosition(medal ? 0.f : 4.f, medal ? 5.f : 15.f);
  m_label->setString(text);
  // The text is placed against the medal, so the medal's frame and position must be final by now.
  LayoutUtil::layoutRight(m_label, m_medal, zge::Vec2(5, -8));
}

RankListViewLayer* RankListViewLayer::create(const std::vector<rankItemData>& rows, const zge::Size& size) {
  return zge::createAndInit<RankListViewLayer>(rows, size);
}

bool RankListViewLayer::init(const std::vector<rankItemData>& rows, const zge::Size& size) {
  m_rows.clear();
  // A null text becomes an empty string, because building a std::string from a null pointer is
  // undefined.
  for (const rankItemData& r : rows) m_rows.push_back({r.rank, r.text ? std::string(r.text) : std::string()});
  m_table = zge::TableView::create(this, size);
  if (!m_table) return false;
  m_table->setTableDelegate(this);
  m_table->setVerticalFillOrder(zge::TableViewVerticalFillOrder::TopDown);
  m_table->setTouchPriority(kTablePriority);
  addChild(m_table);
  // The 40 must match the row height in cellSizeForTable: ten rows make 400.
  fitTableToTop(m_table, zge::Vec2(0, 0), size, 40.0f * static_cast<float>(m_rows.size()));
  return true;
}

zge::Size RankListViewLayer::cellSizeForTable(zge::TableView*) { return zge::Size(200, 40); }

unsigned RankListViewLayer::numberOfCellsInTableView(zge::TableView*) { return static_cast<unsigned>(m_rows.size()); }

zge::TableViewCell* RankListViewLayer::tableCellAtIndex(zge::TableView* table, unsigned idx) {
  if (idx >= m_rows.size()) return nullptr;
  const Row& row = m_rows[idx];
  // A reused cell keeps its RankItem, found by tag, and only gets new data.
  if (zge::TableViewCell* cell = table->dequeueCell()) {
    if (auto* item = static_cast<RankItem*>(cell->getChildByTag(kTagItem))) item->setData(row.rank, row.text);
    return cell;
  }
  zge::TableViewCell* cell = zge::TableViewCell::create();
  RankItem* item = RankItem::create(row.rank, row.text);
  if (!cell || !item) return nullptr;
  cell->addChild(item, 0, kTagItem);
  return cell;
}
