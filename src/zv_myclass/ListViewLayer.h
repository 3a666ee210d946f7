// The drop-down list of remembered accounts under the login screen's account field. A picked
// row is posted as "MSG_UI_ANS_USERSEND" with a tagUserObj; a tap outside the list asks the
// owner to close it through the callback the owner sets.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/ScrollView.h"

class tagUserObj : public zge::Ref {
 public:
  static tagUserObj* create(const std::string& account);
  char szAccount[32] = {};
};

class ListViewLayer : public zge::Layer, public zge::TableViewDataSource, public zge::TableViewDelegate {
 public:
  enum { kTagLabel = 123 };
  static constexpr size_t kRowBuffer = 50;  // UTF-8 bytes per row, terminator included

  // Empty and not yet initialised: the owner calls setCeLLText, then init.
  static ListViewLayer* create();
  bool init() override;
  const char* kind() const override { return "ListViewLayer"; }

  // Rows are the GB2312 pieces of text ended by '}'.
  void setCeLLText(const std::string& text);
  const std::vector<std::string>& getRows() const { return m_rows; }
  zge::TableView* getTableView() const { return m_table; }
  void setDismissCallback(std::function<void(ListViewLayer*)> cb) { m_dismiss = std::move(cb); }

  zge::Size cellSizeForTable(zge::TableView* table) override;
  zge::TableViewCell* tableCellAtIndex(zge::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(zge::TableView* table) override;
  void tableCellTouched(zge::TableView* table, zge::TableViewCell* cell) override;

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;

  // The pieces of a '}' list (no conversion): a trailing '}' adds no empty row.
  static std::vector<std::string> splitRows(const std::string& text);

 private:
  bool outsideTable(zge::Touch* touch) const;
  std::vector<std::string> m_rows;
  zge::TableView* m_table = nullptr;
  bool m_beganOutside = false;
  std::function<void(ListViewLayer*)> m_dismiss;
};
