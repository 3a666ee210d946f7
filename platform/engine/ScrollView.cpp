/*
 * Moves a container node under a clipped-size view by touch or animation, and builds a table of
 * recycled cells on top of that. The container's position is the only record of the scroll offset.
 * Drags and setContentOffset() end in scrolled(), which tells the delegate; the table overrides it
 * to lay out its rows first. The table derives row positions from m_offsets, which reloadData()
 * must rebuild whenever the number or size of the rows changes.
 */
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"

namespace zge {

namespace {
constexpr float kMoveThreshold = 7;  // points before a touch counts as a drag
// The key names the per-frame callback and the tag names the move action of one animation; a
// direct offset change has to stop both.
constexpr const char* kAnimKey = "zge.scroll.anim";
constexpr int kAnimTag = 0x5C011;
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  auto* s = new ScrollView();
  if (s->initWithViewSize(viewSize, container)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  m_ignoreAnchor = false;
  m_anchorPoint = Vec2(0, 0);
  m_touchEnabled = true;
  m_touchMode = TouchMode::OneByOne;
  if (!container) {
    container = Layer::create();
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
  }
  setContainer(container);
  setViewSize(viewSize);
  return true;
}

void ScrollView::setContainer(Node* c) {
  if (!c || c == m_container) return;
  if (m_container) removeChild(m_container, true);
  m_container = c;
  // With the anchor at the bottom-left corner the container's position equals the content offset,
  // which the limits in minContainerOffset() rely on.
  c->ignoreAnchorPointForPosition(false);
  c->setAnchorPoint(Vec2(0, 0));
  addChild(c);
}

void ScrollView::setViewSize(const Size& s) {
  m_viewSize = s;
  // Calls the Node version directly, because this class's own setContentSize() resizes the
  // container instead of the view.
  Node::setContentSize(s);
}

void ScrollView::setContentSize(const Size& s) {
  if (m_container) m_container->setContentSize(s);
}

Size ScrollView::getContainerSize() const { return m_container ? m_container->getContentSize() : Size(); }

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2(); }

// A 100-point view on 300 points of content gives -200. Content of 60 points would give 40, which
// is cut to 0, so it has no room to scroll.
Vec2 ScrollView::minContainerOffset() const {
  Size c = getContainerSize();
  float sx = m_container ? m_container->getScaleX() : 1, sy = m_container ? m_container->getScaleY() : 1;
  return Vec2(std::min(0.0f, m_viewSize.width - c.width * sx), std::min(0.0f, m_viewSize.height - c.height * sy));
}

// The minimum is never above 0, which std::clamp requires of its bounds.
Vec2 ScrollView::clampOffset(const Vec2& o) const {
  Vec2 mn = minContainerOffset();
  return Vec2(std::clamp(o.x, mn.x, 0.0f), std::clamp(o.y, mn.y, 0.0f));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, 0.15f);
    return;
  }
  if (!m_container) return;
  // A move still running would pull the container away from the new position. Stopping it also
  // skips its closing callback, so the per-frame callback is unscheduled here.
  m_container->stopActionByTag(kAnimTag);
  unschedule(kAnimKey);
  // A bounceable view may go past its limits during a drag; ccTouchEnded() brings it back.
  Vec2 o = m_bounceable ? offset : clampOffset(offset);
  m_container->setPosition(o);
  scrolled();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float dt) {
  if (!m_container) return;
  m_container->stopActionByTag(kAnimTag);
  RefPtr<ScrollView> self(this);
  auto* move = MoveTo::create(dt, offset);
  // Runs after the move: ends the per-frame calls and reports the final position once more.
  auto* seq = Sequence::create(move, CallFunc::create([self] {
                                 self->unschedule(kAnimKey);
                                 self->scrolled();
                               }));
  // The tag is on the whole sequence, so stopping it by tag drops the closing callback together
  // with the move.
  seq->setTag(kAnimTag);
  m_container->runAction(seq);
  // Interval 0 reports every frame while the move runs, which lets a table fill in rows as they
  // come into view.
  schedule([this](float) { scrolled(); }, 0, kAnimKey);
}

void ScrollView::scrolled() {
  if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

Rect ScrollView::viewRectInWorld() const {
  return rectApplyTransform(Rect(0, 0, m_viewSize.width, m_viewSize.height), nodeToWorldTransform());
}

void ScrollView::registerWithTouchDispatcher() {
  Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, false);
}

void ScrollView::onExit() {
  // Left set, this would make ccTouchBegan() refuse every touch after the view is entered again.
  m_dragging = false;
  m_touchMoved = false;
  Layer::onExit();
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
  // One touch at a time: a second finger is refused while the first is dragging.
  if (!isVisibleInTree(this) || m_dragging) return false;
  if (!viewRectInWorld().containsPoint(touch->getLocation())) return false;
  m_dragging = true;
  m_touchMoved = false;
  return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
  if (!m_dragging) return;
  if (!m_touchMoved) {
    Vec2 d = touch->getLocation() - touch->getStartLocation();
    // Measured from the start point: a shift of (3, 4) is 5 points and still a tap, (6, 8) is 10
    // and a drag. Once passed, the touch stays a drag even if it returns.
    if (std::hypot(d.x, d.y) < kMoveThreshold) return;
    m_touchMoved = true;
  }
  Vec2 delta = touch->getDelta();
  if (m_direction == ScrollViewDirection::Vertical) delta.x = 0;
  if (m_direction == ScrollViewDirection::Horizontal) delta.y = 0;
  // Checked after m_touchMoved is set, so a long movement cancels a tap even in a view that does
  // not scroll.
  if (m_direction == ScrollViewDirection::None) return;
  setContentOffset(getContentOffset() + delta);
}

void ScrollView::ccTouchEnded(Touch*, Event*) {
  if (!m_dragging) return;
  m_dragging = false;
  Vec2 o = getContentOffset(), c = clampOffset(o);
  // Snaps back without animation: a vertical offset of 30 returns straight to 0.
  if (o != c) setContentOffset(c);
}

void ScrollView::ccTouchCancelled(Touch* t, Event* e) { ccTouchEnded(t, e); }

// ---- table ----

TableView* TableView::create(TableViewDataSource* source, const Size& size) {
  auto* t = new TableView();
  if (!t->initWithViewSize(size, nullptr)) {
    delete t;
    return nullptr;
  }
  // The source is asked for row counts, sizes and cells before create() returns, so it must be
  // ready by then.
  t->m_source = source;
  t->m_direction = ScrollViewDirection::Vertical;
  t->reloadData();
  t->autorelease();
  return t;
}

TableView::~TableView() {
  // Only the free list holds references of the table's own; cells in use belong to the container.
  for (auto* c : m_free) c->release();
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder o) {
  if (o == m_fillOrder) return;
  m_fillOrder = o;
  if (!m_used.empty()) reloadData();
}

// Row heights 40, 60 and 50 give the offsets 0, 40, 100, 150: row i spans entries i and i + 1, and
// the last entry is the total. A negative size counts as 0. Across the direction the container is
// at least as large as the view.
void TableView::computeOffsets() {
  m_offsets.assign(1, 0.0f);
  unsigned n = m_source ? m_source->numberOfCellsInTableView(this) : 0;
  float cross = 0;
  bool horizontal = m_direction == ScrollViewDirection::Horizontal;
  for (unsigned i = 0; i < n; ++i) {
    Size s = m_source->tableCellSizeForIndex(this, i);
    m_offsets.push_back(m_offsets.back() + std::max(0.0f, horizontal ? s.width : s.height));
    cross = std::max(cross, horizontal ? s.height : s.width);
  }
  float total = m_offsets.back();
  if (horizontal)
    ScrollView::setContentSize(Size(total, std::max(cross, m_viewSize.height)));
  else
    ScrollView::setContentSize(Size(std::max(cross, m_viewSize.width), total));
}

Vec2 TableView::offsetFromIndex(unsigned idx) const {
  // Not idx + 1: the "no row" index UINT32_MAX would wrap to 0.
  if (m_offsets.empty() || idx >= m_offsets.size() - 1) return {};
  if (m_direction == ScrollViewDirection::Horizontal) return Vec2(m_offsets[idx], 0);
  float y = m_offsets[idx];
  // Top-down rows are measured from the container's top edge: with heights 40, 60, 50 row 0 starts
  // at 150 - 40 = 110 and row 2 at 0.
  if (m_fillOrder == TableViewVerticalFillOrder::TopDown) y = getContainerSize().height - m_offsets[idx + 1];
  return Vec2(0, y);
}

// Each row includes its lower edge but not its upper one, so a shared border belongs to one row.
// The coordinate across the direction is ignored.
int TableView::indexFromOffset(const Vec2& p) const {
  unsigned n = m_offsets.empty() ? 0 : static_cast<unsigned>(m_offsets.size() - 1);
  for (unsigned i = 0; i < n; ++i) {
    Vec2 o = offsetFromIndex(i);
    float len = m_offsets[i + 1] - m_offsets[i];
    if (m_direction == ScrollViewDirection::Horizontal) {
      if (p.x >= o.x && p.x < o.x + len) return static_cast<int>(i);
    } else if (p.y >= o.y && p.y < o.y + len) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Hands back the cell that has been free longest, or null when there is none and the source must
// create one.
TableViewCell* TableView::dequeueCell() {
  if (m_free.empty()) return nullptr;
  TableViewCell* c = m_free.front();
  m_free.erase(m_free.begin());
  c->autorelease();  // the free list's reference
  return c;
}

// Finds only cells currently laid out; a row outside the view gives null.
TableViewCell* TableView::cellAtIndex(unsigned idx) const {
  for (auto* c : m_used)
    if (c->getIdx() == idx) return c;
  return nullptr;
}

// The cell must be in m_used. The delegate is told first, while the cell still has its index and
// its parent.
void TableView::recycle(TableViewCell* cell) {
  if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
  // Taken before removeChild(), which may drop the last other reference.
  cell->retain();
  m_free.push_back(cell);
  m_used.erase(std::find(m_used.begin(), m_used.end(), cell));
  if (m_touched == cell) m_touched = nullptr;
  cell->reset();
  m_container->removeChild(cell, true);
}

// Recycles cells that left the view, then asks the source for rows that came into it. With a
// vertical offset of -100 and a view 80 high, the visible span is 100 to 180.
void TableView::layoutVisible() {
  if (!m_source || m_reloading) return;
  // Rows counted afresh at each use: the data source or the delegate may reload in between.
  auto rows = [this] { return static_cast<unsigned>(m_offsets.size() - 1); };
  Vec2 off = getContentOffset();
  bool horizontal = m_direction == ScrollViewDirection::Horizontal;
  float lo = horizontal ? -off.x : -off.y;
  float hi = lo + (horizontal ? m_viewSize.width : m_viewSize.height);
  auto visible = [&](unsigned i) {
    Vec2 o = offsetFromIndex(i);
    float a = horizontal ? o.x : o.y, len = m_offsets[i + 1] - m_offsets[i];
    return a < hi && a + len > lo;
  };
  // Walks a copy, because recycle() erases from m_used.
  auto used = m_used;
  for (auto* c : used) {
    if (std::find(m_used.begin(), m_used.end(), c) == m_used.end()) continue;  // recycled by a reload
    // The row count is tested first, since visible() reads m_offsets at index i + 1.
    if (c->getIdx() >= rows() || !visible(c->getIdx())) recycle(c);
  }
  for (unsigned i = 0; i < rows(); ++i) {
    if (!visible(i) || cellAtIndex(i)) continue;
    m_reloading = true;  // the data source may scroll or reload; not from inside this loop
    unsigned reloads = m_reloadCount;
    TableViewCell* cell = m_source->tableCellAtIndex(this, i);
    m_reloading = false;
    // A reload made during the call ran with m_reloading set, so its own layout returned at once;
    // the count is what reveals it.
    if (reloads != m_reloadCount) {
      // The rows changed under this loop: its cell is for the old rows; lay the new ones out.
      layoutVisible();
      return;
    }
    if (!cell) continue;
    cell->setIdx(i);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(i));
    if (cell->getParent() != m_container) m_container->addChild(cell);
    // The source may return a cell already in use, which must not be listed twice.
    if (std::find(m_used.begin(), m_used.end(), cell) == m_used.end()) m_used.push_back(cell);
  }
}

void TableView::reloadData() {
  ++m_reloadCount;
  auto used = m_used;
  for (auto* c : used) recycle(c);
  computeOffsets();
  // Scrolling starts over on every reload: a vertical table shows the top of its content, which is
  // row 0 in top-down order.
  if (m_direction == ScrollViewDirection::Horizontal)
    ScrollView::setContentOffset(Vec2(0, 0));
  else
    ScrollView::setContentOffset(Vec2(0, minContainerOffset().y));
  layoutVisible();
}

// Recycling leaves the row empty, so the layout asks the source for it again. Sizes are not
// measured anew; a changed height needs reloadData().
void TableView::updateCellAtIndex(unsigned idx) {
  if (!m_source || m_offsets.empty() || idx >= m_offsets.size() - 1) return;
  if (TableViewCell* c = cellAtIndex(idx)) recycle(c);
  layoutVisible();
}

void TableView::scrolled() {
  // Rows are laid out before the delegate hears of the scroll, so it finds the cells of the new
  // position.
  if (!m_offsets.empty()) layoutVisible();
  ScrollView::scrolled();
}

void TableView::onExit() {
  m_touched = nullptr;
  ScrollView::onExit();
}

bool TableView::ccTouchBegan(Touch* touch, Event* e) {
  if (!ScrollView::ccTouchBegan(touch, e)) return false;
  // Conversion to container space takes the current scroll offset into account.
  int idx = indexFromOffset(m_container->convertToNodeSpace(touch->getLocation()));
  m_touched = idx >= 0 ? cellAtIndex(static_cast<unsigned>(idx)) : nullptr;
  if (m_touched && m_tableDelegate) m_tableDelegate->tableCellHighlight(this, m_touched);
  return true;
}

void TableView::ccTouchMoved(Touch* touch, Event* e) {
  ScrollView::ccTouchMoved(touch, e);
  // The base call may have set m_touchMoved, and its scrolling may have recycled the touched cell
  // and cleared m_touched.
  if (m_touched && m_touchMoved) {
    if (m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, m_touched);
    m_touched = nullptr;
  }
}

void TableView::ccTouchEnded(Touch* touch, Event* e) {
  // Read before the base call, which may move the content back and recycle cells.
  TableViewCell* cell = m_touched;
  m_touched = nullptr;
  bool tap = !m_touchMoved;
  ScrollView::ccTouchEnded(touch, e);
  if (!cell || !tap) return;
  // The delegate may reload the table from its callbacks; this reference keeps the cell alive
  // through both.
  RefPtr<TableViewCell> keep(cell);
  if (m_tableDelegate) {
    m_tableDelegate->tableCellUnhighlight(this, cell);
    if (viewRectInWorld().containsPoint(touch->getLocation())) m_tableDelegate->tableCellTouched(this, cell);
  }
}

void TableView::ccTouchCancelled(Touch* touch, Event* e) {
  if (m_touched && m_tableDelegate) m_tableDelegate->tableCellUnhighlight(this, m_touched);
  m_touched = nullptr;
  ScrollView::ccTouchCancelled(touch, e);
}

}  // namespace zge
