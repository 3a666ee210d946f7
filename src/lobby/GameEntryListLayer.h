// The lobby's entry tiles: a horizontal table view of GameEntryItem tiles from a fixed list.
#pragma once
#include <vector>

#include "lobby/GameEntryItem.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollView.h"

// Acts as both data source and delegate of its own table, so the table's questions about count,
// size and cells are answered from m_rows. The touch and scroll callbacks are empty, since the
// tiles react through their own buttons.
class GameEntryListLayer : public zge::Layer, public zge::TableViewDataSource, public zge::TableViewDelegate {
 public:
  static constexpr int kTileTag = 777;
  static GameEntryListLayer* create();
  bool init() override;
  const char* kind() const override { return "GameEntryListLayer"; }

  void scrollViewDidZoom(zge::ScrollView*) override {}
  void scrollViewDidScroll(zge::ScrollView*) override {}
  void tableCellTouched(zge::TableView*, zge::TableViewCell*) override {}
  // The two rows of init() take 2 x 300 = 600 of the 806 wide view.
  zge::Size cellSizeForTable(zge::TableView*) override { return {300, 340}; }
  zge::TableViewCell* tableCellAtIndex(zge::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(zge::TableView*) override { return static_cast<unsigned>(m_rows.size()); }

  const std::vector<GameEntryItemData>& rows() const { return m_rows; }
  zge::TableView* tableView() const { return m_table; }

 private:
  // Cell index equals row index, so a changed list needs a reloadData().
  std::vector<GameEntryItemData> m_rows;
  zge::TableView* m_table = nullptr;
};
