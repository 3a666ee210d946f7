/*
 * Shows the details of one match card as tabbed pages, of which one at most is visible after a
 * switch. init builds the tabs and the award page; a tap reaches refreshTableSelect through onTab,
 * which hides the pages, restyles the tabs and builds the rule page on first use. The ranking page
 * is made by showRanking, which runs on the ranking notification and not directly on the tap.
 * Award and rule texts both come from the shared match rule list, filtered by the card's match id
 * and the text kind.
 */
#include "rewards/MatchDetailTabLayer.h"

#include <vector>

#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Label.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "rewards/BiSaiChangItem.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/ImageButton.h"
#include "zv_myclass/RankListViewLayer.h"

namespace {
using zge::Size;
using zge::Vec2;

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

// Any tab other than 0 and 1 gets the ranking caption, so a bad index still yields a valid name.
const char* caption(int tab, bool chosen) {
  switch (tab) {
    case 0: return chosen ? "entry_font_jiangli.png" : "entry_font_jiangli1.png";
    case 1: return chosen ? "entry_font_guize.png" : "entry_font_guize2.png";
    default: return chosen ? "entry_font_paiming.png" : "entry_font_paiming1.png";
  }
}

// Anchored at its lower left corner, so the panel fills the page from the page's origin. The
// callers' plate positions depend on this: {100, 150} is the middle of the top edge of a 200 by
// 150 panel.
zge::Scale9Sprite* innerPanel(const Size& size) {
  zge::Scale9Sprite* p = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("entry_img_neikuang.png"));
  p->setPreferredSize(size);
  p->setAnchorPoint({0, 0});
  return p;
}

zge::Sprite* headedPlate(const char* frame, const char* word, const zge::Color3B& colour) {
  zge::Sprite* plate = frameSprite(frame);
  plate->setFlipX(true);
  zge::LabelTTF* l = zge::LabelTTF::create(word, "Arial", 18);
  l->setColor(colour);
  l->setPosition({plate->getContentSize().width / 2, plate->getContentSize().height / 2});
  plate->addChild(l);
  return plate;
}
}  // namespace

// The notification centre is given this object as the target, so the destructor has to remove it
// again or a later post would reach a deleted panel.
MatchDetailTabLayer::MatchDetailTabLayer() {
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(MatchDetailTabLayer::showRanking),
                                                      "MSG_UI_GAME_MATCH_RANKING");
}
MatchDetailTabLayer::~MatchDetailTabLayer() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

MatchDetailTabLayer* MatchDetailTabLayer::create(BiSaiChangItem* card) { return zge::createAndInit<MatchDetailTabLayer>(card); }

bool MatchDetailTabLayer::init(BiSaiChangItem* card) {
  // The card is read here and again on later tab switches, so a panel without one is refused.
  if (!zge::Layer::init() || !card) return false;
  m_card = card;
  m_bg = frameSprite("entry_img_detailbg.png");
  m_bg->setAnchorPoint({0, 0});
  addChild(m_bg);
  const Size cs = m_bg->getContentSize();
  setContentSize(cs);
  // x is the left edge of the next tab. With plates 60 wide the tabs start at 10, 72 and 134.
  float x = 10;
  for (int i = 0; i < 3; ++i) {
    m_plates[i] = frameSprite(i == 0 ? "entry_img_xqtab.png" : "entry_img_xqtab1.png");
    m_plates[i]->setAnchorPoint({0, 1});
    m_plates[i]->setPosition({x, cs.height - 5});
    addChild(m_plates[i], 1);
    m_buttons[i] = ImageButton::create(caption(i, i == 0), caption(i, i == 0), this,
                                       menu_selector(MatchDetailTabLayer::onTab), -20000);
    m_buttons[i]->setTag(i);
    m_buttons[i]->setName(i == 0 ? "match-tab-award" : i == 1 ? "match-tab-rule" : "match-tab-rank");
    // The rectangle is centred on the button's own origin, reaching 40 units to either side and 20
    // up and down.
    m_buttons[i]->setTouchRect(zge::Rect(-40, -20, 80, 40));
    m_buttons[i]->setPosition({x + m_plates[i]->getContentSize().width / 2,
                               cs.height - 5 - m_plates[i]->getContentSize().height / 2});
    addChild(m_buttons[i], 2);
    x += m_plates[i]->getContentSize().width + 2;
  }
  // The award tab starts as the selected one, matching m_selected, and the selected tab's button
  // is kept disabled.
  m_buttons[0]->setEnable(false);

  // The award page: this match's award lines, numbered.
  m_award = zge::Node::create();
  m_award->setPosition({10, 10});
  addChild(m_award, 1);
  m_award->addChild(innerPanel(Size(200, 150)));
  zge::Sprite* plate = headedPlate("entry_img_titlebg_red.png", "奖励", {255, 209, 67});
  plate->setPosition({100, 150});
  m_award->addChild(plate, 1);
  std::vector<std::string> lines;
  // Collects all award lines of this match in list order; null entries are skipped.
  for (const tagGameMatchRule* r : g_GlobalUnits.m_matchRules)
    if (r && r->dwMatchID == card->match().dwMatchID && r->wTextKind == MATCH_TEXT_AWARD) lines.push_back(matchText(r->szText));
  // Built only once lines is complete: a later push_back could reallocate the vector and
  // invalidate c_str() pointers taken before it.
  std::vector<rankItemData> rows;
  for (size_t i = 0; i < lines.size(); ++i) rows.push_back({static_cast<uint32_t>(i + 1), lines[i].c_str()});
  if (RankListViewLayer* list = RankListViewLayer::create(rows, Size(200, 130))) {
    list->setPosition({10, 5});
    m_award->addChild(list, 1);
  }
  return true;
}

// The label is made on the first call and only gets new text afterwards. Its height comes from the
// content size, so init must have run.
void MatchDetailTabLayer::setTitle(const std::string& text) {
  if (!m_title) {
    m_title = zge::LabelTTF::create(text, "Arial", 18);
    m_title->setColor({240, 201, 135});
    m_title->setAnchorPoint({0, 0.5f});
    m_title->setPosition({10, getContentSize().height - 70});
    addChild(m_title, 3);
  } else {
    m_title->setString(text);
  }
}

// Rebuilds the whole line of text, picture and text, since the picture's width changes with the
// kind. Kinds other than second and final get the preliminary picture. The line belongs to the
// award page and hides with it, so init must have run.
void MatchDetailTabLayer::setQualifications(int kind) {
  if (m_qualification) m_qualification->removeFromParent();
  m_qualification = zge::Node::create();
  const char* pic = kind == QUALIFY_SECOND ? "entry_font_fszg.png" : kind == QUALIFY_FINAL ? "entry_font_juesaizige.png"
                                                                                          : "entry_font_chusaizige.png";
  zge::LabelTTF* a = zge::LabelTTF::create("获得", "Arial", 18);
  a->setColor({131, 23, 6});
  zge::Sprite* p = frameSprite(pic);
  zge::LabelTTF* b = zge::LabelTTF::create("及以下奖励！", "Arial", 18);
  b->setColor({131, 23, 6});
  float x = 0;
  for (zge::Node* n : {static_cast<zge::Node*>(a), static_cast<zge::Node*>(p), static_cast<zge::Node*>(b)}) {
    n->setAnchorPoint({0, 0.5f});
    n->setPosition({x, 0});
    m_qualification->addChild(n);
    x += n->getContentSize().width;
  }
  // x now holds the total width. The award panel is 200 wide, so a line of 180 starts at 100 - 90
  // = 10 and is centred.
  m_qualification->setPosition({100 - x / 2, 100 + 75});
  m_award->addChild(m_qualification, 2);
}

void MatchDetailTabLayer::onTab(zge::Ref* sender) {
  auto* b = dynamic_cast<ImageButton*>(sender);
  if (b) refreshTableSelect(b->getTag());
}

// Moves the selection to a tab; an index outside 0 to 2 changes nothing.
void MatchDetailTabLayer::refreshTableSelect(int index) {
  if (index < 0 || index > 2) return;
  m_selected = index;
  for (int i = 0; i < 3; ++i) {
    // The rule and ranking pages are null until first needed, hence the test.
    if (page(i)) page(i)->setVisible(false);
    m_plates[i]->setSpriteFrame(spriteFrame(i == index ? "entry_img_xqtab.png" : "entry_img_xqtab1.png"));
    m_buttons[i]->setEnable(i != index);
    m_buttons[i]->setDisplayFrame(caption(i, i == index), caption(i, i == index));
  }
  if (index == TAB_AWARD) {
    m_award->setVisible(true);
  } else if (index == TAB_RULE) {
    // Built on the first visit and kept, so later visits only make it visible again.
    if (!m_rule) {
      m_rule = zge::Node::create();
      m_rule->setPosition({10, 10});
      addChild(m_rule, 1);
      m_rule->addChild(innerPanel(Size(190, 200)));
      zge::Sprite* plate = headedPlate("entry_img_titlebg_orange.png", "规则", {78, 20, 5});
      plate->setPosition({95, 200});
      m_rule->addChild(plate, 1);
      std::string text;
      for (const tagGameMatchRule* r : g_GlobalUnits.m_matchRules)
        if (r && r->dwMatchID == m_card->match().dwMatchID && r->wTextKind == MATCH_TEXT_RULE) {
          text = matchText(r->szText);
          // The rule page takes a single text, the first match; the award page gathers several.
          break;
        }
      // An unwrapped copy used only to measure the text; it is never added to the page.
      zge::LabelTTF* probe = zge::LabelTTF::create(text, "Arial", 16);
      // Estimates the wrapped height at 20 units per 180-wide line, plus 20 for a part-filled last
      // line. A text 2700 wide gives 15 * 20 + 20 = 320; an empty one gives 20.
      const float height = probe->getContentSize().width / 180 * 20 + 20;
      m_ruleLabel = zge::LabelTTF::create(text, "Arial", 16, Size(180, height), zge::TextHAlignment::Left);
      m_ruleLabel->setColor({150, 20, 6});
      m_ruleLabel->setAnchorPoint({0, 0});
      zge::Layer* inner = zge::Layer::create();
      inner->setContentSize(Size(180, height));
      inner->addChild(m_ruleLabel);
      zge::ScrollView* view = zge::ScrollView::create(Size(180, 190), inner);
      view->setDirection(zge::ScrollViewDirection::Vertical);
      view->setTouchPriority(-10000);
      view->setPosition({5, 5});
      view->setContentSize(inner->getContentSize());
      // Scrolls to the start of the text, as offset 0 would show the bottom. For a height of 320
      // in the 190-high view this is 190 - 320 = -130. The content size must be set first.
      view->setContentOffset(view->minContainerOffset());
      m_rule->addChild(view, 1);
    }
    m_rule->setVisible(true);
  } else {
    const uint32_t id = m_card->match().dwMatchID;
    if (g_GlobalUnits.m_matchRankings.count(static_cast<int>(id))) return;
    // Sent only while the card's time state is 2; in other states the tap asks for nothing.
    if (m_card->getBiSaiTimeState() == 2) m_card->matchRankingSignupSignOutReq(BiSaiChangItem::kSubRanking);
  }
}

// Handles the ranking notification and ignores its object. The scene is unlocked first, whether or
// not the page exists yet.
void MatchDetailTabLayer::showRanking(zge::Ref*) {
  LockSceneLayer::instance()->UnLockScene();
  if (!m_rank) {
    m_rank = zge::Node::create();
    m_rank->setPosition({10, 10});
    addChild(m_rank, 1);
    m_rank->addChild(innerPanel(Size(200, 150)));
    zge::Sprite* plate = headedPlate("entry_img_titlebg_red.png", "排名", {255, 209, 67});
    plate->setPosition({100, 150});
    m_rank->addChild(plate, 1);
  }
  for (int i = 0; i < 3; ++i)
    if (page(i)) page(i)->setVisible(i == TAB_RANK);
}
