// The card draw's left side and side list: a ladder of seven level tabs choosing which level's
// prizes are dealt, a box saying how draws are earned, and a list with three tabs (big-prize
// winners, the user's draw records, the rules). Server lines are markup, never a format.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "rewards/DrawReplyReader.h"

namespace zge {
class LabelTTF;
class Menu;
class MenuItemSprite;
class Sprite;
class ProgressTimer;
}  // namespace zge
class ImageButton;
class DrawListTable;
class SuperRichText;

class LuckDrawSidePanel : public zge::Node {
 public:
  enum ListTab { kWinners = 0, kRecords = 1, kRules = 2 };
  // kind: 1 rounds, 2 login. onLevel(tag) asks for the prizes of the tab (0..6).
  static LuckDrawSidePanel* create(int kind, const zge::Size& dialogSize, std::function<void(int)> onLevel);
  const char* kind() const override { return "LuckDrawSidePanel"; }
  bool initWith(int kind, const zge::Size& dialogSize, std::function<void(int)> onLevel);

  // The user's level L (1..7): rows below are reached and disabled, row L selected.
  void refreshDengJiTab(int level);
  void onDengjiTabClick(zge::Ref* badge);
  // Back to the tab selected before the last click (its request failed).
  void restoreTab();
  void setTabsEnabled(bool on) { m_tabsEnabled = on; }
  bool tabsEnabled() const { return m_tabsEnabled; }
  int getSelected() const { return m_selected; }
  ImageButton* getBadge(int i) const { return i >= 0 && i < 7 ? m_badges[i] : nullptr; }
  zge::Sprite* getReachedMark(int i) const { return i >= 0 && i < 7 ? m_marks[i] : nullptr; }

  // The reply's lists and the information box's figures.
  void setReply(const drawreply::DrawReply& reply);
  void tabMenuClick(zge::Ref* item);
  void showList(int tab);
  int getListTab() const { return m_listTab; }
  zge::LabelTTF* getHint() const { return m_hint; }
  DrawListTable* getList() const { return m_list; }
  float getProgress() const { return m_progress; }

  // The login box's bar in percent for the login days and the three milestones' texts.
  static int progressPercent(int loginDays, const std::string rules[3]);

 private:
  void drawRow(int i, bool normal);
  void moveSelection(int i);

  int m_kind = 2;
  std::function<void(int)> m_onLevel;
  zge::Sprite* m_rows[7] = {};
  ImageButton* m_badges[7] = {};
  zge::Sprite* m_names[7] = {};
  zge::Sprite* m_marks[7] = {};
  zge::Sprite* m_highlight = nullptr;
  zge::Sprite* m_indicator = nullptr;
  int m_selected = 0;
  int m_previous = 0;
  int m_level = 1;
  bool m_tabsEnabled = false;
  zge::Node* m_listPanel = nullptr;
  zge::LabelTTF* m_hint = nullptr;
  DrawListTable* m_list = nullptr;
  SuperRichText* m_rules = nullptr;
  zge::MenuItemSprite* m_tabItems[3] = {};
  int m_listTab = kWinners;
  std::vector<std::string> m_list1, m_list2;
  zge::Node* m_box = nullptr;
  zge::ProgressTimer* m_bar = nullptr;
  float m_progress = 0;
};
