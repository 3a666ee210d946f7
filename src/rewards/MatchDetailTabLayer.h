// The details panel of a match card: award, rule and ranking tabs.
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge
class BiSaiChangItem;
class ImageButton;

// Qualification kinds of the award page.
enum qualificationsType { QUALIFY_PRELIMINARY = 0, QUALIFY_SECOND = 1, QUALIFY_FINAL = 2 };

// Create it with a card: init fails on null, and the setters need the nodes that init builds.
class MatchDetailTabLayer : public zge::Layer {
 public:
  // The values double as button tags and as indices into m_plates and m_buttons.
  enum Tab { TAB_AWARD = 0, TAB_RULE = 1, TAB_RANK = 2 };
  static MatchDetailTabLayer* create(BiSaiChangItem* card);
  MatchDetailTabLayer();
  ~MatchDetailTabLayer() override;
  const char* kind() const override { return "MatchDetailTabLayer"; }
  bool init(BiSaiChangItem* card);
  void setTitle(const std::string& text);
  void setQualifications(int kind);
  void refreshTableSelect(int index);
  void onTab(zge::Ref* sender);
  void showRanking(zge::Ref* object);

  int selectedTab() const { return m_selected; }
  // Any index other than award or rule gives the ranking page. The result can be null, as the rule
  // and ranking pages are built late.
  zge::Node* page(int tab) const { return tab == TAB_AWARD ? m_award : tab == TAB_RULE ? m_rule : m_rank; }
  ImageButton* tabButton(int tab) const { return tab >= 0 && tab < 3 ? m_buttons[tab] : nullptr; }
  zge::LabelTTF* getTitleLabel() const { return m_title; }
  // Null until the rule tab is first opened.
  zge::LabelTTF* getRuleLabel() const { return m_ruleLabel; }

 private:
  BiSaiChangItem* m_card = nullptr;  // the card owns the panel
  // Its picture size becomes the panel's content size.
  zge::Sprite* m_bg = nullptr;
  zge::Sprite* m_plates[3] = {};
  ImageButton* m_buttons[3] = {};
  zge::LabelTTF* m_title = nullptr;
  zge::Node* m_award = nullptr;
  zge::Node* m_rule = nullptr;
  zge::Node* m_rank = nullptr;
  // Replaced by a new node on each setQualifications call, so do not keep a copy of the pointer.
  zge::Node* m_qualification = nullptr;
  zge::LabelTTF* m_ruleLabel = nullptr;
  int m_selected = TAB_AWARD;
};
