// Scroll and table views.
//
// A scroll view shows the part of its container that lies in its view rectangle. The content
// offset is the container's position; it is kept between the minimum (view size less the
// scaled container size, per axis, never above 0) and 0. Dragging moves the container along the
// view's direction; a touch claims only when it begins inside the visible view. Animated offset
// changes take 0.15 s (or the given time). The view registers, when entering, at its touch
// priority without swallowing, so buttons inside can still take the touch.
// A table view lays its cells out from the data source and keeps only the visible ones; cells
// leaving the view go to a free list that dequeueCell hands back out.
#pragma once
#include <set>
#include <vector>

#include "platform/engine/Node.h"

namespace zge {

class ScrollView;
class TableView;
class TableViewCell;

enum class ScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
  virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer {
 public:
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  bool initWithViewSize(const Size& viewSize, Node* container);
  const char* kind() const override { return "ScrollView"; }

  void setContentOffset(const Vec2& offset, bool animated = false);
  void setContentOffsetInDuration(const Vec2& offset, float dt);
  Vec2 getContentOffset() const;
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const { return {}; }
  void setViewSize(const Size& s);
  const Size& getViewSize() const { return m_viewSize; }
  void setContainer(Node* c);
  Node* getContainer() const { return m_container; }
  // The container's size (the scrolled content).
  void setContentSize(const Size& s) override;
  Size getContainerSize() const;
  void setDirection(ScrollViewDirection d) { m_direction = d; }
  ScrollViewDirection getDirection() const { return m_direction; }
  void setBounceable(bool b) { m_bounceable = b; }
  bool isBounceable() const { return m_bounceable; }
  void setDelegate(ScrollViewDelegate* d) { m_delegate = d; }
  ScrollViewDelegate* getDelegate() const { return m_delegate; }
  bool isDragging() const { return m_dragging; }
  bool isTouchMoved() const { return m_touchMoved; }
  // The view rectangle in world space.
  Rect viewRectInWorld() const;

  void registerWithTouchDispatcher() override;
  // A drag in progress ends here: its touch no longer reaches the view.
  void onExit() override;
  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchMoved(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;

 protected:
  virtual void scrolled();
  Vec2 clampOffset(const Vec2& o) const;
  Node* m_container = nullptr;
  Size m_viewSize;
  ScrollViewDirection m_direction = ScrollViewDirection::Both;
  bool m_bounceable = true;
  bool m_dragging = false, m_touchMoved = false;
  ScrollViewDelegate* m_delegate = nullptr;
};

class TableViewCell : public Node {
 public:
  static TableViewCell* create() { return createAndInit<TableViewCell>(); }
  const char* kind() const override { return "TableViewCell"; }
  unsigned getIdx() const { return m_idx; }
  void setIdx(unsigned i) { m_idx = i; }
  void reset() { m_idx = UINT32_MAX; }

 private:
  unsigned m_idx = UINT32_MAX;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual Size cellSizeForTable(TableView* table) {
    (void)table;
    return {};
  }
  virtual Size tableCellSizeForIndex(TableView* table, unsigned idx) {
    (void)idx;
    return cellSizeForTable(table);
  }
  // Null is allowed (the row stays empty).
  virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
  virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
  virtual void tableCellHighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
  virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
  virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
};

enum class TableViewVerticalFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
 public:
  static TableView* create(TableViewDataSource* source, const Size& size);
  ~TableView() override;
  const char* kind() const override { return "TableView"; }
  void setDataSource(TableViewDataSource* s) { m_source = s; }
  TableViewDataSource* getDataSource() const { return m_source; }
  void setTableDelegate(TableViewDelegate* d) {
    m_tableDelegate = d;
    setDelegate(d);
  }
  TableViewDelegate* getTableDelegate() const { return m_tableDelegate; }
  void setVerticalFillOrder(TableViewVerticalFillOrder o);
  TableViewVerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

  void reloadData();
  TableViewCell* dequeueCell();
  TableViewCell* cellAtIndex(unsigned idx) const;
  void updateCellAtIndex(unsigned idx);
  // Offset of cell idx inside the container (its bottom-left corner).
  Vec2 offsetFromIndex(unsigned idx) const;
  // The row at a point of the container, or -1.
  int indexFromOffset(const Vec2& containerPoint) const;
  size_t usedCellCount() const { return m_used.size(); }
  size_t freeCellCount() const { return m_free.size(); }

  void onExit() override;
  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchMoved(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;

 protected:
  void scrolled() override;

 private:
  void computeOffsets();
  void layoutVisible();
  void recycle(TableViewCell* cell);
  TableViewDataSource* m_source = nullptr;
  TableViewDelegate* m_tableDelegate = nullptr;
  TableViewVerticalFillOrder m_fillOrder = TableViewVerticalFillOrder::BottomUp;
  std::vector<float> m_offsets;  // cumulative along the direction, n + 1 values
  std::vector<TableViewCell*> m_used;  // children of the container
  std::vector<TableViewCell*> m_free;  // retained
  TableViewCell* m_touched = nullptr;
  bool m_reloading = false;
  unsigned m_reloadCount = 0;
};

}  // namespace zge
