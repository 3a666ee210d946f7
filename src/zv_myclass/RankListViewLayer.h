// The scrolling ranking list of the match hall's detail panel: one row per rank, with medal
// pictures for the first three.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ScrollView.h"

// The text pointer has to stay valid only until RankListViewLayer::create returns.
struct rankItemData {
  uint32_t rank = 0;
  const char* text = nullptr;  // the caller's; the list copies it
};

// One row's picture. The pointers refer to child nodes that the tree keeps alive, and they are
// null until init has run.
class RankItem : public zge::Node {
 public:
  using zge::Node::init;
  static RankItem* create(uint32_t rank, const std::string& text);
  bool init(uint32_t rank, const std::string& text);
  const char* kind() const override { return "RankItem"; }
  // Call only after a successful init, since the medal and label are used without a test.
  void setData(uint32_t rank, const std::string& text);
  zge::Sprite* getMedal() const { return m_medal; }
  zge::LabelTTF* getLabel() const { return m_label; }
  static const char* medalFrame(uint32_t rank);

 private:
  zge::Sprite* m_medal = nullptr;
  zge::LabelTTF* m_label = nullptr;
  zge::Sprite* m_line = nullptr;
};

// Acts as its own table's data source and delegate, so the table holds pointers back to this layer
// and must not be used after it is gone.
class RankListViewLayer : public zge::Layer, public zge::TableViewDataSource, public zge::TableViewDelegate {
 public:
  using zge::Layer::init;
  enum { kTagItem = 777 };
  // Lower numbers are served first, so the table gets touches ahead of delegates with higher ones.
  static constexpr int kTablePriority = -20001;
  static RankListViewLayer* create(const std::vector<rankItemData>& rows, const zge::Size& size);
  bool init(const std::vector<rankItemData>& rows, const zge::Size& size);
  const char* kind() const override { return "RankListViewLayer"; }
  zge::TableView* getTableView() const { return m_table; }

  zge::Size cellSizeForTable(zge::TableView* table) override;
  zge::TableViewCell* tableCellAtIndex(zge::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(zge::TableView* table) override;
  // Rows are for display only; a tap does nothing.
  void tableCellTouched(zge::TableView* table, zge::TableViewCell* cell) override { (void)table, (void)cell; }

 private:
  // Owns its text, unlike rankItemData, because cells are built long after init returns.
  struct Row {
    uint32_t rank;
    std::string text;
  };
  std::vector<Row> m_rows;
  zge::TableView* m_table = nullptr;
};
