/*
 * Shows rows of text in a fixed-size table and reports either a picked row or a tap beside the
 * list. The owner's text is split, converted to UTF-8 and stored in m_rows, from which the table
 * callbacks build cells and tableCellTouched takes the account to post. The layer also watches
 * touches itself, next to the table, and calls the dismiss callback when a touch both starts and
 * ends outside the box. Setting the text before init works because init sizes the table from
 * whatever m_rows holds.
 */
#include "zv_myclass/ListViewLayer.h"

#include <climits>

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "zv_myclass/TableFit.h"
#include "zv_myclass/WidgetText.h"

namespace {
const zge::Size kBox(260, 180);
constexpr float kRowHeight = 36;
}  // namespace

tagUserObj* tagUserObj::create(const std::string& account) {
  auto* o = new tagUserObj();
  // The size argument bounds the copy to the 32-byte field, although a row may hold up to 49
  // bytes.
  widgettext::copyUtf8(o->szAccount, sizeof(o->szAccount), account);
  o->autorelease();
  return o;
}

ListViewLayer* ListViewLayer::create() {
  auto* l = new ListViewLayer();
  // Nothing holds the layer after this but the autorelease pool, so the owner must add or retain
  // it.
  l->autorelease();
  return l;
}

bool ListViewLayer::init() {
  // A repeated call keeps the first table instead of adding a second one.
  if (m_table) return true;
  m_table = zge::TableView::create(this, kBox);
  if (!m_table) return false;
  m_table->setTableDelegate(this);
  m_table->setVerticalFillOrder(zge::TableViewVerticalFillOrder::TopDown);
  addChild(m_table);
  // The box has room for five rows: 5 * 36 = 180.
  fitTableToTop(m_table, zge::Vec2(0, 0), kBox, kRowHeight * static_cast<float>(m_rows.size()));
  setTouchEnabled(true);
  return true;
}

// Empty pieces between two marks are kept, so "a}}b" gives "a", "" and "b", while "a}b}" gives
// just "a" and "b".
std::vector<std::string> ListViewLayer::splitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '}') continue;
    rows.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) rows.push_back(text.substr(start));
  return rows;
}

// Splitting comes before conversion. Both bytes of a two-byte GB2312 character lie above 0x7F, so
// a '}' byte can't be half of one.
void ListViewLayer::setCeLLText(const std::string& text) {
  m_rows.clear();
  for (const std::string& piece : splitRows(text))
    m_rows.push_back(widgettext::utf8Prefix(widgettext::gbToUtf8(piece), kRowBuffer - 1));
  // Before init there is no table to fit.
  if (m_table) fitTableToTop(m_table, zge::Vec2(0, 0), kBox, kRowHeight * static_cast<float>(m_rows.size()));
}

zge::Size ListViewLayer::cellSizeForTable(zge::TableView*) { return zge::Size(kBox.width, kRowHeight); }

unsigned ListViewLayer::numberOfCellsInTableView(zge::TableView*) { return static_cast<unsigned>(m_rows.size()); }

zge::TableViewCell* ListViewLayer::tableCellAtIndex(zge::TableView* table, unsigned idx) {
  if (idx >= m_rows.size()) {
    zge::log("vec 越界");
    return nullptr;
  }
  const std::string& text = m_rows[idx];
  // A recycled cell already has its label and only needs the new text; kTagLabel is how it is
  // found again.
  zge::TableViewCell* cell = table->dequeueCell();
  if (cell) {
    if (auto* label = static_cast<zge::LabelTTF*>(cell->getChildByTag(kTagLabel))) label->setString(text);
    return cell;
  }
  cell = zge::TableViewCell::create();
  zge::LabelTTF* label = zge::LabelTTF::create(text, "Arial", 36);
  if (!cell || !label) return nullptr;
  label->setAnchorPoint(zge::Vec2(0, 0));
  label->setPosition(0, 0);
  cell->addChild(label, 0, kTagLabel);
  return cell;
}

void ListViewLayer::tableCellTouched(zge::TableView*, zge::TableViewCell* cell) {
  unsigned idx = cell->getIdx();
  zge::log("cell touched at index: %i", static_cast<int>(idx));
  // setCeLLText may have shortened m_rows since the cell was made.
  if (idx >= m_rows.size()) return;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_USERSEND", tagUserObj::create(m_rows[idx]));
}

void ListViewLayer::registerWithTouchDispatcher() {
  // First to see every touch, and lets it through.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, INT_MIN, false);
}

bool ListViewLayer::outsideTable(zge::Touch* touch) const {
  // The list's whole box counts, rows or not.
  return !m_table || !zge::Rect(0, 0, kBox.width, kBox.height).containsPoint(convertToNodeSpace(touch->getLocation()));
}

// Claims every touch, inside or not, because ccTouchEnded only hears of claimed ones.
bool ListViewLayer::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  m_beganOutside = outsideTable(touch);
  return true;
}

void ListViewLayer::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  // Both ends must lie outside: a drag that scrolls the list and is released beyond its edge does
  // not close it.
  if (!m_beganOutside || !outsideTable(touch)) return;
  if (!m_dismiss) {
    zge::log("ListViewLayer: no owner to close the list");
    return;
  }
  // The owner may remove us.
  retain();
  m_dismiss(this);
  release();
}
