// The draws' list of server lines (big-prize winners, draw records): a table of 245 x 55 rows,
// each line rendered as markup by SuperRichText exactly as received, never used as a format.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/ScrollView.h"

class DrawListTable : public zge::Node, public zge::TableViewDataSource, public zge::TableViewDelegate {
 public:
  static constexpr int kRowNodeTag = 777;
  static DrawListTable* create(const zge::Size& size);
  const char* kind() const override { return "DrawListTable"; }
  bool initWithSize(const zge::Size& size);

  void setLines(const std::vector<std::string>& lines);
  const std::vector<std::string>& getLines() const { return m_lines; }
  zge::TableView* getTable() const { return m_table; }

  zge::Size cellSizeForTable(zge::TableView*) override { return {245, 55}; }
  zge::TableViewCell* tableCellAtIndex(zge::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(zge::TableView*) override { return static_cast<unsigned>(m_lines.size()); }
  void tableCellTouched(zge::TableView*, zge::TableViewCell*) override {}

 private:
  std::vector<std::string> m_lines;
  zge::TableView* m_table = nullptr;
};
