/*
 * Builds the side area of the card draw and keeps its level ladder, list and information box in
 * step with taps and replies. initWith makes the nodes; refreshDengJiTab then puts the user's
 * level on the ladder, and setReply fills the box and stores the two line lists. A badge tap goes
 * through onDengjiTabClick, which locks the ladder and calls the level callback; the owner unlocks
 * it with setTabsEnabled and can step back with restoreTab. A tab tap and a new reply both end in
 * showList, which picks what the list panel shows.
 */
#include "rewards/LuckDrawSidePanel.h"

#include <cstdio>

#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "rewards/DrawListTable.h"
#include "zv_myclass/ImageButton.h"
#include "zv_myclass/SuperRichText.h"

using zge::Vec2;

namespace {
zge::Sprite* pic(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

const char kNoWinners[] = "亲，暂无大奖玩家，\n快试试手气吧！";
const char kNoRecords[] = "亲，暂无抽奖记录，\n快试试手气吧！";
const char kLoginRules[] =
    "<font color='ff0000' size='18'>只要来登陆，就能领福利！</font><br/><font size='10' OPACITY='0'>_<br/></font><img src = "
    "'share_img_wjlb_line.png'/><font color='2C0C03' size='18'><br/>一大波福利来袭：只要您每<br/>天坚持登陆游戏，就能获得<br/>"
    "翻牌机会哦~ 各种金币礼券<br/>等您来拿！多多游戏来翻牌<br/>吧！（注意：每个等级对应<br/>的奖励是不同的哦~ 等级越<br/>高，奖励越"
    "高！）<br/></font><font size='18' color='ff0000'>额外奖励：岁数有额外的奖<br/>励加成哦~<br/></font>";
const char kRoundsRules[] =
    "<font color='ff0000' size='18'>只要玩游戏，就能领福利！</font><br/><font size='10' OPACITY='0'>_<br/></font><img src = "
    "'share_img_wjlb_line.png'/><font color='2C0C03' size='18'><br/>一大波福利来袭：只要您每<br/>天进行一定局数的游戏，就<br/>"
    "能获得翻牌机会哦~ 各种金<br/>币礼券等您来拿！多多游戏<br/>来翻牌吧！（注意：每个等<br/>级对应的奖励是不同的哦~<br/>等级越高"
    "，奖励越高！）<br/></font><font size='18' color='ff0000'>额外奖励：岁数有额外的奖<br/>励加成哦~<br/></font>";
// The first index is the ListTab value; the second is 0 for the chosen tab's picture and 1 for the
// unchosen one.
const char* const kCaptions[3][2] = {{"taa_btn_djwj0.png", "taa_btn_djwj1.png"},
                                     {"taa_btn_cjjl0.png", "taa_btn_cjjl1.png"},
                                     {"taa_btn_cjgz0.png", "taa_btn_cjgz1.png"}};
// Tints for a row's badge and name: white leaves a picture as drawn, 110 of 255 dims it to about
// 43 percent.
const zge::Color3B kDark(110, 110, 110);
const zge::Color3B kNormal(255, 255, 255);
}  // namespace

LuckDrawSidePanel* LuckDrawSidePanel::create(int kind, const zge::Size& size, std::function<void(int)> onLevel) {
  auto* p = new LuckDrawSidePanel();
  if (p->initWith(kind, size, std::move(onLevel))) {
    p->autorelease();
    return p;
  }
  // The node is not autoreleased yet at this point, so a failed one has to be deleted by hand.
  delete p;
  return nullptr;
}

// Turns login days into one of four fixed bar lengths, not a ratio. With milestones at 3, 7 and 15
// days, 2 days give 10, 3 give 20, 8 give 60 and 15 give 100. The tests run in order, so they rely
// on rising milestones. setReply works back from these values to the number of dots, so change
// both together.
int LuckDrawSidePanel::progressPercent(int days, const std::string rules[3]) {
  const int m1 = drawreply::milestoneDays(rules[0]);
  const int m2 = drawreply::milestoneDays(rules[1]);
  const int m3 = drawreply::milestoneDays(rules[2]);
  if (days < m1) return 10;
  if (days < m2) return 20;
  if (days < m3) return 60;
  return 100;
}

bool LuckDrawSidePanel::initWith(int kind, const zge::Size& size, std::function<void(int)> onLevel) {
  if (!zge::Node::init()) return false;
  m_kind = kind;
  m_onLevel = std::move(onLevel);
  setContentSize(size);

  // Level ladder: row i (1..7, bottom to top) is level i.
  zge::Sprite* bg = pic("cj_img_mbd.png");
  // The content is scaled by 960/1136 along X about its centre: these are its visible edges.
  const float half = size.width / 2 * 1136.0f / 960.0f;
  // For a width of 960, half is 568 and left is -88: the ladder is placed from the visible edge,
  // not from the dialog's own origin.
  const float left = size.width / 2 - half;
  bg->setPosition(left + 140, size.height / 2 - 20);
  addChild(bg);
  const Vec2 centre = bg->getPosition();
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  const int gender = u ? u->cbGender : 1;
  for (int i = 0; i < 7; ++i) {
    zge::Sprite* row = pic("cj_img_djbg.png");
    const float h = row->getContentSize().height;
    // Row 3 sits level with the background's centre, row 0 three row heights below it and row 6
    // three above.
    row->setPosition(centre.x - 5, centre.y + static_cast<float>(i - 3) * h);
    addChild(row, 2);
    m_rows[i] = row;
    const Vec2 at = row->getPosition();
    zge::Sprite* mark = pic("cj_img_yydjyq.png");
    mark->setPosition(at);
    mark->setVisible(false);
    addChild(mark, 2);
    m_marks[i] = mark;
    const std::string badge = CGlobalMath::getUserLevel(i + 1, gender);
    ImageButton* b = ImageButton::create(badge, badge, this, menu_selector(LuckDrawSidePanel::onDengjiTabClick), -2);
    if (b) {
      b->setName("ld_level" + std::to_string(i + 1));
      b->setScale(0.6f);
      // The tag is the zero-based row that onDengjiTabClick reads back, while the node name and
      // the pictures count from 1.
      b->setTag(i);
      b->setPosition(at.x - 23 - 60, at.y - 19 + 20);
      addChild(b, 3);
    }
    // Stays null when the badge could not be made, which is why later uses of m_badges test the
    // pointer first.
    m_badges[i] = b;
    char name[32];
    std::snprintf(name, sizeof name, "cj_font_img%d.png", i + 1);
    zge::Sprite* n = pic(name);
    n->setPosition(at.x + 20, at.y);
    addChild(n, 4);
    m_names[i] = n;
  }
  m_highlight = pic("cj_img_djtab.png");
  m_indicator = pic("cj_img_xzfgyq.png");
  addChild(m_highlight, 1);
  addChild(m_indicator, 2);
  // Needs the rows and both markers in place, since moveSelection uses them without a null test.
  moveSelection(0);

  // The list panel with its three tabs.
  auto* panel = zge::Scale9Sprite::createWithSpriteFrameName("share_img_list_bg.png");
  if (!panel) return false;
  panel->setContentSize({245, 300});
  // For a width of 960 this is 480 + 568 - 122.5 - 10 = 915.5, which leaves 10 units between the
  // panel and the visible right edge.
  const float right = size.width / 2 + half - 245 / 2.0f - 10;
  panel->setPosition(right, size.height / 2 + 30);
  panel->setVisible(false);
  addChild(panel, 100000000);
  m_listPanel = panel;
  m_hint = zge::LabelTTF::create(kNoWinners, "HelveticaNeue-Bold", 18);
  m_hint->setName("ld_list_hint");
  m_hint->setColor(zge::Color3B(70, 4, 3));
  m_hint->setPosition(245 / 2.0f, 150);
  panel->addChild(m_hint, 2);
  m_list = DrawListTable::create({235, 275});
  m_list->setPosition(5, 10);
  panel->addChild(m_list, 1);
  m_rules = SuperRichText::create();
  if (m_rules) {
    m_rules->renderHtml(kind == 2 ? kLoginRules : kRoundsRules);
    m_rules->setPosition(245 / 2.0f, 150 + 10);
    m_rules->setVisible(false);
    panel->addChild(m_rules, 1);
  }
  auto* tabs = zge::Menu::create();
  for (int t = 0; t < 3; ++t) {
    auto* item = zge::MenuItemSprite::create(pic("taa_img_tbbg1.png"), pic("taa_img_tbbg1.png"), this,
                                             menu_selector(LuckDrawSidePanel::tabMenuClick));
    item->setTag(t);
    item->setName("ld_listtab" + std::to_string(t));
    zge::Sprite* c = pic(kCaptions[t][1]);
    c->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
    // Tag 1 is how showList finds the caption again to swap its picture.
    item->addChild(c, 1, 1);
    tabs->addChild(item);
    m_tabItems[t] = item;
  }
  tabs->alignItemsHorizontallyWithPadding(0);
  tabs->setTouchPriority(-201);
  // The panel is 300 high, so +150 is its top edge; the remaining 19 lifts the tabs above that
  // edge.
  tabs->setPosition(panel->getPositionX(), panel->getPositionY() + 150 - 7 + 26);
  tabs->setVisible(false);
  addChild(tabs, 100000002);
  // The menu is a sibling of the panel, not its child, so hiding the panel does not hide the tabs.
  // Both get the same one-second delay and appear together.
  for (zge::Node* n : {static_cast<zge::Node*>(panel), static_cast<zge::Node*>(tabs)})
    n->runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::Show::create()));

  // Information box.
  auto* note = zge::LabelTTF::create("对局的次数每日0点后刷新计算", "HelveticaNeue-Bold", 18);
  note->setColor(zge::Color3B(225, 169, 101));
  note->setPosition(panel->getPositionX(), panel->getPositionY() - 150 - 20);
  addChild(note, 5);
  auto* box = zge::Scale9Sprite::createWithSpriteFrameName("share_img_list_bg.png");
  box->setContentSize({270, 60});
  box->setPosition(panel->getPositionX(), note->getPositionY() - 20 - 30);
  addChild(box, 5);
  m_box = box;
  zge::Sprite* title = pic(kind == 2 ? "cj_img_lxdl.png" : "cj_img_djcs.png");
  title->setPosition(0, 30);
  box->addChild(title, 2);
  // Comes last because it touches the tab items, the list, the hint and the rules text. Both line
  // lists are still empty, so the winners hint is set until setReply brings lines.
  showList(kWinners);
  return true;
}

// Tints the badge and name only. The index is not checked here, so callers must keep it within 0
// to 6.
void LuckDrawSidePanel::drawRow(int i, bool normal) {
  const zge::Color3B& c = normal ? kNormal : kDark;
  if (m_badges[i]) m_badges[i]->setColor(c);
  if (m_names[i]) m_names[i]->setColor(c);
}

// Moves the two marker pictures and nothing else: m_selected is for the caller to set. The
// indicator goes to the row's left edge.
void LuckDrawSidePanel::moveSelection(int i) {
  if (i < 0 || i > 6) return;
  m_highlight->setPosition(m_rows[i]->getPosition());
  m_indicator->setPosition(m_rows[i]->getPosition() + Vec2(-m_rows[i]->getContentSize().width / 2, 0));
}

// Resets the ladder to a level clamped to 1..7. For level 4, rows 0 to 2 are disabled and marked,
// and row 3 is lit and selected. m_previous is set to the same row, so restoreTab has nothing to
// undo. The level callback is not called and the tab lock is left as it was.
void LuckDrawSidePanel::refreshDengJiTab(int level) {
  const int L = level < 1 ? 1 : level > 7 ? 7 : level;
  m_level = L;
  m_selected = m_previous = L - 1;
  for (int i = 0; i < 7; ++i) {
    m_marks[i]->setVisible(false);
    if (m_badges[i]) m_badges[i]->setDisabled(false);
    drawRow(i, false);
    if (i < L - 1) {
      if (m_badges[i]) m_badges[i]->setDisabled(true);
      m_marks[i]->setVisible(true);
    }
  }
  moveSelection(L - 1);
  drawRow(L - 1, true);
}

void LuckDrawSidePanel::onDengjiTabClick(zge::Ref* badge) {
  auto* b = dynamic_cast<zge::Node*>(badge);
  if (!b || !m_tabsEnabled || b->getTag() == m_selected) return;
  const int tag = b->getTag();
  if (tag < 0 || tag > 6) return;
  // Locked before the callback runs, so a second tap starts no other request until the owner calls
  // setTabsEnabled(true).
  m_tabsEnabled = false;
  m_previous = m_selected;
  m_selected = tag;
  // Rows under the user's own were already dimmed by refreshDengJiTab and their badges disabled,
  // so dimming can start at m_level - 1.
  for (int i = m_level - 1; i < 7; ++i) drawRow(i, false);
  drawRow(tag, true);
  moveSelection(tag);
  if (m_onLevel) m_onLevel(tag);
}

// Undoes the last tap without calling the level callback or touching the lock. Afterwards both
// indices are equal, so a second call does nothing. A tap whose request succeeded also leaves
// m_previous on the older row, so call this only after a failure.
void LuckDrawSidePanel::restoreTab() {
  if (m_selected == m_previous) return;
  drawRow(m_selected, false);
  m_selected = m_previous;
  drawRow(m_selected, true);
  moveSelection(m_selected);
}

void LuckDrawSidePanel::setReply(const drawreply::DrawReply& r) {
  m_list1 = r.list1;
  m_list2 = r.list2;
  showList(m_listTab);
  // Clearing the box keeps repeated replies from piling up nodes. It also takes away the title,
  // which is why that is made again below.
  m_box->removeAllChildren();
  zge::Sprite* title = pic(m_kind == 2 ? "cj_img_lxdl.png" : "cj_img_djcs.png");
  title->setPosition(0, 30);
  m_box->addChild(title, 2);
  const zge::Size bs = m_box->getContentSize();
  if (m_kind == 2) {
    zge::Sprite* groove = pic("cj_img_dicao.png");
    groove->setPosition(bs.width / 2, bs.height / 2 + 5);
    m_box->addChild(groove);
    m_bar = zge::ProgressTimer::create(pic("cj_img_line.png"));
    m_bar->setType(zge::ProgressTimerType::Bar);
    // With the midpoint at the left and change along X only, the bar grows from left to right.
    m_bar->setMidpoint({0, 0.5f});
    m_bar->setBarChangeRate({1, 0});
    m_bar->setScaleY(1.3f);
    m_bar->setPosition(groove->getContentSize().width / 2 - 5, groove->getContentSize().height / 2);
    groove->addChild(m_bar);
    const int pct = progressPercent(r.loginTimes, r.rule);
    m_progress = static_cast<float>(pct);
    m_bar->setPercentage(m_progress);
    // Reads progressPercent's steps backwards: 10 means no milestone reached, 20 one, 60 two and
    // 100 all three.
    const int reached = pct >= 100 ? 3 : pct >= 60 ? 2 : pct >= 20 ? 1 : 0;
    const float right = groove->getPositionX() + groove->getContentSize().width / 2 - 1;
    for (int k = 0; k < 3; ++k) {
      // The third dot sits at the groove's right end, the second 62 units and the first 124 units
      // left of it.
      const float x = right - static_cast<float>(2 - k) * 62;
      zge::Sprite* dot = pic("cj_img_yuandian.png");
      dot->setScale(1.3f);
      dot->setPosition(x, groove->getPositionY());
      dot->setVisible(k < reached);
      m_box->addChild(dot, 2);
      auto* label = zge::LabelTTF::create(r.rule[k], "HelveticaNeue-Bold", 14);
      label->setColor(zge::Color3B(67, 10, 3));
      label->setPosition(x, groove->getPositionY() - 16);
      m_box->addChild(label, 2);
      auto* count = zge::LabelAtlas::create(std::to_string(r.ruleDays[k]), "taa_img_baishuzi.png", 20, 23, '0');
      // The number ends where the picture after it begins, so a two-digit count grows to the left
      // and does not cover that picture.
      count->setAnchorPoint({1, 0});
      count->setPosition(x - 10, groove->getPositionY() + 2);
      zge::Sprite* ci = pic("taa_img_ci.png");
      ci->setAnchorPoint({0, 0});
      ci->setPosition(x - 10, groove->getPositionY() + 2);
      if (k >= reached) {
        count->setColor(zge::Color3B(153, 153, 153));
        ci->setColor(zge::Color3B(153, 153, 153));
      }
      m_box->addChild(count, 2);
      m_box->addChild(ci, 2);
    }
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "每玩%d局游戏", r.gamesPerDraw);
    auto* label = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 18);
    label->setColor(zge::Color3B(67, 10, 3));
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(50, bs.height / 2);
    m_box->addChild(label, 2);
    float x = 50 + label->getContentSize().width + 4;
    zge::Sprite* kcj = pic("cj_font_kcj.png");
    kcj->setAnchorPoint({0, 0.5f});
    kcj->setPosition(x, bs.height / 2);
    m_box->addChild(kcj, 2);
    x += kcj->getContentSize().width + 2;
    auto* one = zge::LabelAtlas::create("1", "taa_img_baishuzi.png", 20, 23, '0');
    one->setScale(0.8f);
    one->setAnchorPoint({0, 0.5f});
    one->setPosition(x, bs.height / 2);
    m_box->addChild(one, 2);
    zge::Sprite* ci = pic("taa_img_ci.png");
    ci->setScale(0.8f);
    ci->setAnchorPoint({0, 0.5f});
    // The digit's 20-wide cell at scale 0.8 takes 16 units; taking off 5 pulls the picture closer
    // to it.
    ci->setPosition(x + 16 - 5, bs.height / 2);
    m_box->addChild(ci, 2);
  }
}

void LuckDrawSidePanel::tabMenuClick(zge::Ref* item) {
  auto* n = dynamic_cast<zge::Node*>(item);
  if (!n) return;
  ZV_Music::playButtonSound();
  showList(n->getTag());
}

void LuckDrawSidePanel::showList(int tab) {
  if (tab < 0 || tab > 2) return;
  // Remembered so that setReply refreshes the tab the user is on.
  m_listTab = tab;
  for (int t = 0; t < 3; ++t) {
    const bool on = t == tab;
    m_tabItems[t]->setNormalImage(pic(on ? "taa_img_tbbg0.png" : "taa_img_tbbg1.png"));
    if (auto* c = dynamic_cast<zge::Sprite*>(m_tabItems[t]->getChildByTag(1)))
      c->setSpriteFrame(spriteFrame(kCaptions[t][on ? 0 : 1]));
  }
  if (m_rules) m_rules->setVisible(tab == kRules);
  m_list->setVisible(tab != kRules);
  m_hint->setVisible(false);
  if (tab == kRules) return;
  // The winners are in m_list2 and the user's records in m_list1, the reverse of the tab order.
  const std::vector<std::string>& lines = tab == kWinners ? m_list2 : m_list1;
  m_list->setLines(lines);
  if (lines.empty()) {
    m_hint->setString(tab == kWinners ? kNoWinners : kNoRecords);
    m_hint->setVisible(true);
  }
}
