/*
 * Lays out the match list from g_GlobalUnits as a horizontally scrolling strip of cards inside the
 * panel of a frame it creates. init builds frame, strip and cards; show then attaches the dialog
 * to the panel and opens the frame. Later a card reports that its detail panel opens or closes,
 * and the strip moves the cards after it.
 */
#include "rewards/BiSaiChangDialog.h"

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "rewards/BiSaiChangItem.h"
#include "zv_myclass/ImageButton.h"

// Follows the object's lifetime, not its visibility: set in the constructor, cleared in the
// destructor, and read by the registry through the second lambda.
bool BiSaiChangDialog::isShowed = false;

namespace {
const bool kRegistered = [] {
  DialogRegistry::set(
      "BiSaiChangDialog",
      [](const DialogArgs&) -> zge::Node* {
        BiSaiChangDialog* d = BiSaiChangDialog::create();
        if (d) d->show();
        return d;
      },
      [] { return BiSaiChangDialog::isShowed; });
  return true;
}();
}  // namespace

BiSaiChangDialog::BiSaiChangDialog() { isShowed = true; }
BiSaiChangDialog::~BiSaiChangDialog() { isShowed = false; }

BiSaiChangDialog* BiSaiChangDialog::create() { return zge::createAndInit<BiSaiChangDialog>(); }

bool BiSaiChangDialog::init() {
  if (!zge::Layer::init()) return false;
  m_frame = TaskAndActivityDialogBase::create(TAA_MATCH_HALL);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  const zge::Size bg = m_frame->getPanel()->getContentSize();
  setContentSize(bg);
  m_container = zge::Layer::create();
  const std::vector<tagGameMatchServer*>& matches = g_GlobalUnits.m_matchServers;
  m_container->setContentSize(zge::Size(kCardStep * matches.size(), bg.height));
  m_scroll = zge::ScrollView::create(bg, m_container);
  m_scroll->setDirection(zge::ScrollViewDirection::Horizontal);
  m_scroll->setName("match-strip");
  addChild(m_scroll);
  m_scroll->setContentSize(m_container->getContentSize());
  int i = 0;
  // Tag and position follow the number of cards made, not the list index, so a skipped entry
  // leaves no gap: if the second of three is null, the third match gets tag 1 and x 300.
  for (const tagGameMatchServer* m : matches) {
    if (!m) continue;
    BiSaiChangItem* card = BiSaiChangItem::create(m, this);
    if (!card) continue;
    card->setTag(i);
    card->setPosition({kCardStep * i, 0});
    m_container->addChild(card);
    m_cards.push_back(card);
    ++i;
  }
  return true;
}

void BiSaiChangDialog::show() {
  if (!m_frame) return;
  // Not scaled: the strip is laid out for the frame's own size.
  zge::Sprite* panel = m_frame->getPanel();
  if (!getParent()) panel->addChild(this);
  m_frame->show();
}

void BiSaiChangDialog::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
}

void BiSaiChangDialog::onExit() {
  ZV_Music::stopAllSound();
  setKeypadEnabled(false);
  zge::Layer::onExit();
}

void BiSaiChangDialog::keyBackClicked() {
  // Switched off before the dismissal, so further back presses do not reach this layer while the
  // frame closes.
  setKeypadEnabled(false);
  if (m_frame) m_frame->dismiss();
}

void BiSaiChangDialog::cardDetailToggled(BiSaiChangItem* card, float width, bool open) {
  const float d = open ? width : -width;
  zge::Size cs = m_container->getContentSize();
  cs.width += d;
  m_container->setContentSize(cs);
  m_scroll->setContentSize(cs);
  bool later = false;
  // The flag is set after the test, so the toggled card stays put and only the cards behind it
  // move.
  for (BiSaiChangItem* c : m_cards) {
    if (later) c->runAction(zge::MoveBy::create(0.2f, {d, 0}));
    if (c == card) later = true;
  }
  if (!open) return;
  // Room right of the details button in the window; the strip scrolls when the panel needs more.
  ImageButton* button = card->getDetailButton();
  const zge::Vec2 at = button->convertToWorldSpace(zge::Vec2(0, 0));
  const float room = zge::Director::getInstance()->getWinSize().width - at.x;
  // With a 250 wide panel and the button at x 700 of an 800 wide window, need is 280 and room 100,
  // so the strip scrolls 180 to the left.
  const float need = width + 30;
  if (need > room) {
    zge::Vec2 offset = m_scroll->getContentOffset();
    offset.x -= need - room;
    m_scroll->setContentOffsetInDuration(offset, 0.2f);
  }
}
