/*
 * Lays eight cards out in two rows and, on a button press, walks them all at once through random
 * slots. init builds the layer and fixes the slot centres. showCardRandomAni draws three orders
 * into m_routes and starts one chain per card: runMoveAction plays a leg taken from legs, and the
 * callback closing that leg starts the next. A card's whole path is therefore settled before it
 * moves. show puts the layer into a ModelDialog, which dismiss asks to close.
 */
#include "rewards/UIExtractCard.h"

#include <cstdlib>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"
#include "rewards/MoveSprite.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/MyMenuItem.h"

// The slot each card goes to first: card 0 to slot 5, card 1 to slot 4. It must hold each of 0 to
// 7 once, since the random rounds also draw from a copy of it.
const int UIExtractCard::kStartTable[kCards] = {5, 4, 7, 0, 2, 1, 3, 6};

namespace {
const char kSheet[] = "UIExtractCard.plist";

const bool kRegistered = [] {
  // Nothing opens it; the slot lets a road or a test reach it as any other dialog.
  DialogRegistry::set(
      "UIExtractCard",
      [](const DialogArgs&) -> zge::Node* {
        UIExtractCard* d = UIExtractCard::create();
        if (d) d->show();
        return d;
      },
      [] { return false; });
  return true;
}();
}  // namespace

// The sheet has to be loaded before init, which makes the button from its frame.
UIExtractCard::UIExtractCard() { zge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }
UIExtractCard::~UIExtractCard() {
  // The sheet's own frame goes with the dialog; the cards' pictures belong to the reward sheet.
  zge::SpriteFrameCache::getInstance()->removeSpriteFrameByName("UIExtractCard_btn_x.png");
}

UIExtractCard* UIExtractCard::create() { return zge::createAndInit<UIExtractCard>(); }

// r = 2^30 with n = 8 gives 0.5 x 8 = 4. A negative r counts as 0. For n = 0 the result is no
// valid index, so callers test for an empty list first.
size_t UIExtractCard::randomIndex(long r, size_t n) {
  if (n == 0) return 0;
  const double f = static_cast<double>(r < 0 ? 0 : r) / 2147483648.0;
  size_t i = static_cast<size_t>(f * static_cast<double>(n));
  return i < n ? i : n - 1;
}

// Eight calls on a list of eight distinct values empty it and leave a permutation in route.
void UIExtractCard::getRandomNum(std::vector<int>& list, std::vector<int>& route, long r) {
  if (list.empty()) return;
  const int v = list[randomIndex(r, list.size())];
  route.push_back(v);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == v) {
      // The erase invalidates the iterator, so the loop has to stop here.
      list.erase(it);
      break;
    }
}

// From 0 to 5 the way leads over 4; from 6 to 1 it leads over 2.
int UIExtractCard::viaSlot(int from, int to) {
  const bool sameRow = (from < 4) == (to < 4);
  const bool sameColumn = from % 4 == to % 4;
  if (!sameRow && !sameColumn) return from < 4 ? from + 4 : from - 4;
  return to;
}

bool UIExtractCard::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  setContentSize(win);
  addChild(zge::LayerColor::create(zge::Color4B(0, 0, 0, 180), win.width, win.height));
  zge::MenuItemSprite* go = MyMenuItem::createMyMenuItem("UIExtractCard_btn_x.png", "UIExtractCard_btn_x.png", this,
                                                         menu_selector(UIExtractCard::showCardRandomAni));
  go->setName("extract-shuffle");
  zge::Menu* menu = zge::Menu::create(go);
  menu->setPosition({win.width / 2, go->getContentSize().height / 2 + 10});
  addChild(menu, 5);
  m_cardLayer = zge::Node::create();
  m_cardLayer->setContentSize(win);
  addChild(m_cardLayer, 1);
  for (int i = 0; i < kCards; ++i) {
    m_cards[i] = MoveSprite::create("taa_img_rwk.png", "taa_img_kb.png", "taa_img_kb.png");
    if (!m_cards[i]) return false;
    m_cards[i]->setScale(0.5f);
    m_cardLayer->addChild(m_cards[i]);
  }
  // Sizes unscaled, as the slots were always reckoned.
  const zge::Size cs = m_cards[0]->getContentSize();
  // Four columns leave five equal gaps, two rows leave three. With a window 960 wide and cards of
  // 200, gx is 32 and the first centres lie at 132 and 364.
  const float gx = (win.width - 4 * cs.width) / 5;
  const float gy = (win.height - 2 * cs.height) / 3;
  for (int i = 0; i < kCards; ++i) {
    const float x = (i % 4) * (gx + cs.width) + gx + cs.width / 2;
    const float y = i < 4 ? gy + cs.height / 2 : 2 * gy + 1.5f * cs.height;
    m_slots.push_back({x, y});
    m_cards[i]->setPosition(m_slots[i]);
  }
  setTouchMode(zge::TouchMode::OneByOne);
  setTouchEnabled(true);
  return true;
}

void UIExtractCard::show() {
  // A dialog that already has a host is not shown twice.
  if (m_host) return;
  m_host = ModelDialog::create(-1024);
  if (!m_host) return;
  m_host->addChild(this);
  m_host->setTouchNode(this);
  m_host->show(99999);
}

void UIExtractCard::dismiss() {
  if (m_host) m_host->dismiss();
}

void UIExtractCard::onMenuCloseClicked(zge::Ref*) { dismiss(); }

bool UIExtractCard::ccTouchBegan(zge::Touch*, zge::Event*) { return true; }

void UIExtractCard::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  const zge::Vec2 p = m_cardLayer->convertToNodeSpace(touch->getLocation());
  for (MoveSprite* c : m_cards) {
    if (!c || !c->getBoundingBox().containsPoint(p)) continue;
    // Squeeze and turn both take half a second, so they end together.
    c->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 0.25f, c->getScaleY()),
                                       zge::ScaleTo::create(0.25f, c->getScaleX(), c->getScaleY())));
    c->runAction(zge::RotateBy::create(0.5f, 0, -180));
  }
}

// The five slots of a card's path, from its own slot on: with routes starting 3, 6, 1, card 0 gets
// 0, 5, 3, 6, 1. Empty until all three routes are full.
std::vector<int> UIExtractCard::legs(int card) const {
  for (const std::vector<int>& r : m_routes)
    if (r.size() != kCards) return {};
  return {card, kStartTable[card], m_routes[0][card], m_routes[1][card], m_routes[2][card]};
}

void UIExtractCard::showCardRandomAni(zge::Ref*) {
  ZV_Music::playButtonSound();
  for (int k = 0; k < 3; ++k) {
    // A fresh pool per round, so that no two cards end a round in the same slot.
    std::vector<int> list(kStartTable, kStartTable + kCards);
    m_routes[k].clear();
    for (int j = 0; j < kCards; ++j) getRandomNum(list, m_routes[k], lrand48());
  }
  for (int j = 0; j < kCards; ++j) {
    // Paths begin at the card's own slot, and a chain still running from an earlier press would
    // pull against the new one.
    m_cards[j]->stopAllActions();
    m_cards[j]->setPosition(m_slots[j]);
    runMoveAction(j, 0);
  }
}

void UIExtractCard::runMoveAction(int j, int step) {
  if (step >= 4 || j < 0 || j >= kCards) return;
  const std::vector<int> path = legs(j);
  if (path.size() != 5) return;
  const int from = path[step], to = path[step + 1];
  MoveSprite* c = m_cards[j];
  const bool sameRow = (from < 4) == (to < 4);
  const bool sameColumn = from % 4 == to % 4;
  // After the last leg this calls step 4, which returns at once and ends the chain.
  auto next = zge::CallFunc::create([this, c, j, step] {
    c->setMode(MoveSprite::MODE_FACE);
    runMoveAction(j, step + 1);
  });
  // A diagonal leg is split at the corner into two moves of 0.1 s, as long together as a straight
  // one, so all cards stay in step.
  if (!sameRow && !sameColumn) {
    const int via = viaSlot(from, to);
    c->runAction(zge::Sequence::create(zge::MoveTo::create(0.1f, m_slots[via]),
                                       zge::CallFunc::create([c] { c->setMode(MoveSprite::MODE_BACK); }),
                                       zge::MoveTo::create(0.1f, m_slots[to]), next));
  } else {
    c->setMode(sameRow ? MoveSprite::MODE_BACK : MoveSprite::MODE_BACK2);
    c->runAction(zge::Sequence::create(zge::MoveTo::create(0.2f, m_slots[to]), next));
  }
}
