/*
 * Plays one seat of the card table through the user interface, deciding from the scene's data and
 * sprites and acting only by taps. A per-frame look works out which turn the screen offers,
 * reports newly shown steps, and lets the turn stand for a while before one handler answers it.
 * Handlers that need cards pick them with the shared card rules, raise exactly those sprites, and
 * press the confirming button only once the raised set matches. A try that falls short is not
 * undone; the next one starts from whatever is raised by then. A separate entry function brings
 * the client from the lobby to a running table.
 */
#include "tools/driver/TableTouchPlayer.h"

#include <algorithm>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/TestKit.h"
#include "table/CallBet.h"
#include "table/CardRules.h"
#include "table/PlayerPokerManager.h"
#include "table/PokerCard.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "table/TRQUserInfoFromSprite.h"
#include "zv_myclass/GraySprite.h"
#include "tools/driver/Driver.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/OwnUserData.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/UserItem.h"

namespace zvtest {

namespace {
// A card with no uncovered point is left untapped; select() finds it still wrong in its next
// round.
void tapCard(PlayerPokerManager* cards, int index) {
  zge::Vec2 at;
  if (TableTouchPlayer::uncovered(cards, index, &at)) zge::tapAt(at);
}

int cardsInHand(const SceneData* d) {
  int n = 0;
  for (uint8_t c : d->m_ByteHandCard)
    if (cardrules::isCard(c)) ++n;
  return n;
}

// Every seat's played cards of the trick lie on the table.
bool wholeTrickShown(PlayerPokerManager* cards) {
  // The first played sprite of each seat is enough, since a seat that has played shows at least
  // one card.
  for (int seat = 0; seat < 3; ++seat) {
    PokerCard* c = cards->outCard(seat, 0);
    if (!c || !c->isVisible() || !cardrules::isCard(static_cast<uint8_t>(c->getPokerByte()))) return false;
  }
  return true;
}
}  // namespace

// The cast gives null when another scene, or none, is running.
SceneControl* runningTable() {
  return dynamic_cast<SceneControl*>(zge::Director::getInstance()->getRunningScene());
}

void TableTouchPlayer::reached(const std::string& step) {
  if (std::find(m_seen.begin(), m_seen.end(), step) != m_seen.end()) return;
  // Recorded before the callback runs, so a callback that leads back here cannot report the step
  // twice.
  m_seen.push_back(step);
  if (m_onStep) m_onStep(step);
}

void TableTouchPlayer::watchSteps(SceneView* view, Turn t) {
  SceneData* d = view->sceneData();
  PlayerPokerManager* cards = view->cardLayer();
  if (!d || !cards) return;
  const bool dealt = view->stage() == SceneView::Stage::Dealt;
  if (dealt && cardsInHand(d) > 0) reached("deal");
  if (t == Turn::Bid) reached("bidding");
  if (t == Turn::Trump) reached("trump");
  if (t == Turn::Bury) reached("bury");
  // Counts only after this player has made a play itself; an empty hand then marks the trick as
  // the last one.
  if (dealt && m_plays > 0 && wholeTrickShown(cards)) {
    if (cardsInHand(d) == 0)
      reached("final-trick");
    else
      reached("trick");
  }
}

// Steps are watched before the timing checks, so they are reported even while the player is
// settling or stopped at a turn.
void TableTouchPlayer::look(SceneView* view, double dt) {
  m_waiting = Turn::None;
  if (!view) return;
  const Turn t = turnOf(view);
  watchSteps(view, t);
  // A different turn restarts the clock and the current dt is dropped, so the first try comes at
  // least 0.8 s of later frames after the change.
  if (t != m_turn) {
    m_turn = t;
    m_since = 0;
    return;
  }
  m_since += dt;
  if (t == Turn::None || m_since < kSettle) return;
  // With stopAt(Turn::Play, 3), three plays are made and the fourth is held here; m_waiting is set
  // again on each look while the turn lasts.
  if (t == m_stopAt && m_plays >= m_stopAfterPlays) {
    m_waiting = t;
    return;
  }
  // From -2.0 the clock must climb back to 0.8, so a turn that still stands is tried again after
  // 2.8 s. Set before the handler runs, it applies whether or not the handler manages to act.
  m_since = -kRetry;  // one try, then a pause before another
  switch (t) {
    case Turn::Bid: bid(view); break;
    case Turn::Trump: nameTrump(view); break;
    case Turn::Bury: bury(view); break;
    case Turn::Play: play(view); break;
    default: break;
  }
}

TableTouchPlayer::Turn TableTouchPlayer::turnOf(SceneView* view) {
  SceneData* d = view->sceneData();
  PlayerPokerManager* cards = view->cardLayer();
  if (!d || !cards || (view->stage() != SceneView::Stage::Dealt && view->stage() != SceneView::Stage::Seating))
    return Turn::None;
  // The bidding panel is asked first. In trump mode with its cells hidden, the checks below still
  // decide.
  if (CallBet* panel = view->biddingPanel()) {
    if (panel->getMode() == CallBet::kModeBidding) return Turn::Bid;
    if (panel->getMode() == CallBet::kModeTrump && zge::isVisibleInTree(panel->getTrumpCell(0))) return Turn::Trump;
  }
  if (zge::isVisibleInTree(cards->buryHint()) && zge::isVisibleInTree(cards->maiPaiButton())) return Turn::Bury;
  if (zge::isVisibleInTree(cards->outCardButton()) && !cards->isTouchLocked() && d->m_WCurrentUser == 0)
    return Turn::Play;
  return Turn::None;
}

// Tries a grid of 45 inner points, top row first and left to right. In a box 100 wide and 150 high
// at the origin, the first is (10, 125). Only visible, non-empty cards with a higher index count
// as covering. `at` is written only on success.
bool TableTouchPlayer::uncovered(PlayerPokerManager* cards, int index, zge::Vec2* at) {
  const zge::Node* c = cards->handCard(index);
  const zge::Rect box = c->getBoundingBox();
  for (int iy = 5; iy >= 1; --iy) {
    for (int ix = 1; ix <= 9; ++ix) {
      const zge::Vec2 p(box.origin.x + box.size.width * ix / 10, box.origin.y + box.size.height * iy / 6);
      bool covered = false;
      for (int j = index + 1; j < PlayerPokerManager::kHandSprites && !covered; ++j) {
        const PokerCard* o = cards->handCard(j);
        covered = o->isVisible() && o->getPokerRuleValue() != 0 && o->getBoundingBox().containsPoint(p);
      }
      if (!covered) {
        *at = cards->convertToWorldSpace(p);
        return true;
      }
    }
  }
  return false;
}

// Each round compares the raised cards with `wanted` afresh, then taps the differences. With A, A,
// B wanted and A, C raised, C is tapped down and one A and B are tapped up. Only the check at the
// start of a round reports success, so the set must match by the fourth check.
bool TableTouchPlayer::select(PlayerPokerManager* cards, std::vector<uint8_t> wanted) {
  for (int round = 0; round < 4; ++round) {
    std::vector<uint8_t> still = wanted;
    std::vector<int> extra;
    for (int i = 0; i < PlayerPokerManager::kHandSprites; ++i) {
      PokerCard* c = cards->handCard(i);
      if (!c->isVisible() || c->getPokerRuleValue() == 0 || c->getTag() != PlayerPokerManager::kTagSelected) continue;
      auto it = std::find(still.begin(), still.end(), static_cast<uint8_t>(c->getPokerByte()));
      if (it != still.end())
        still.erase(it);
      else
        extra.push_back(i);
    }
    if (still.empty() && extra.empty()) return true;
    for (int i : extra) tapCard(cards, i);
    for (uint8_t b : still) {
      // Searched from the highest index down, where fewer cards can lie on top.
      for (int i = PlayerPokerManager::kHandSprites - 1; i >= 0; --i) {
        PokerCard* c = cards->handCard(i);
        if (c->isVisible() && c->getPokerByte() == b && c->getTag() == PlayerPokerManager::kTagFree) {
          tapCard(cards, i);
          break;
        }
      }
    }
  }
  return false;
}

void TableTouchPlayer::bid(SceneView* view) {
  CallBet* panel = view->biddingPanel();
  // Counts tries at bidding, passes included.
  ++m_bids;
  if (m_bidding == Goal::BidZero) {
    notes.push_back("bid 0");
    zge::tapNode(panel->getZeroButton());
    return;
  }
  // Whoever opens bids the top cell, 100; later turns pass.
  if (panel->getBound() > 100 || !zge::isVisibleInTree(panel->getPassButton())) {
    notes.push_back("bid the top cell");
    zge::tapNode(panel->getCell(0));
    return;
  }
  notes.push_back("pass");
  zge::tapNode(panel->getPassButton());
}

void TableTouchPlayer::nameTrump(SceneView* view) {
  // Hearts, the second cell.
  notes.push_back("trump hearts");
  zge::tapNode(view->biddingPanel()->getTrumpCell(1));
}

void TableTouchPlayer::bury(SceneView* view) {
  SceneData* d = view->sceneData();
  std::vector<uint8_t> hand;
  for (uint8_t c : d->m_ByteHandCard)
    if (cardrules::isCard(c)) hand.push_back(c);
  if (hand.size() < 8) return;
  // The lowest cards by the play order: the last eight.
  cardrules::sortByPlayKey(hand.data(), hand.size(), d->m_byteNtFlower);
  // The sort puts high cards first; from 33 cards, indices 25 to 32 are taken.
  std::vector<uint8_t> chosen(hand.end() - 8, hand.end());
  notes.push_back("bury");
  if (select(view->cardLayer(), chosen)) zge::tapNode(view->cardLayer()->maiPaiButton());
}

void TableTouchPlayer::play(SceneView* view) {
  SceneData* d = view->sceneData();
  PlayerPokerManager* cards = view->cardLayer();
  const uint8_t nt = d->m_byteNtFlower;
  uint8_t out[cardrules::kMaxPlay] = {};
  size_t n = 0;
  // Seat 0 is the own seat, so here it leads the trick; any other value is the seat whose cards
  // must be followed.
  if (d->m_WOneOut == 0) {
    n = cardrules::chooseLead(d->m_ByteHandCard, cardrules::kHandSlots, nt, out);
  } else {
    // The lead as it lies on the table before its seat.
    std::vector<uint8_t> lead;
    for (int i = 0; i < PlayerPokerManager::kPlayedPerSeat; ++i) {
      PokerCard* c = cards->outCard(d->m_WOneOut, i);
      if (c && c->isVisible() && cardrules::isCard(static_cast<uint8_t>(c->getPokerByte())))
        lead.push_back(static_cast<uint8_t>(c->getPokerByte()));
    }
    // Without a visible lead there is nothing to follow yet, so the turn is left for a later try.
    if (lead.empty()) return;
    n = cardrules::chooseFollow(d->m_ByteHandCard, cardrules::kHandSlots, lead.size(), lead.data(), nt, out);
  }
  if (n == 0) return;
  notes.push_back("play " + std::to_string(n));
  // A play counts only when the selection matched and the button tap was accepted, which keeps the
  // stopAt() count in step with real presses.
  if (select(cards, std::vector<uint8_t>(out, out + n)) && zge::tapNode(cards->outCardButton())) ++m_plays;
}

bool enterTableFromLobby(Driver& driver, double seconds) {
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  RoomFrame* room = EntityMgr::instance()->createActor()->getRoomFrame();
  room->reset();
  d->resetGameServerList();
  if (!d->connectGameServer()) return false;
  tagUserData me = buildOwnUserData(driver.user());
  // The own record starts without a table or chair.
  me.wTableID = INVALID_TABLE;
  me.wChairID = INVALID_CHAIR;
  room->setMeUserItem(&me);
  // The table scene logs in to the game server itself once it is shown.
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  return driver.pump(
      [] {
        // Looked up anew on each check, because the running scene changes while frames are pumped.
        SceneControl* t = runningTable();
        if (!t || !t->getSceneView()) return false;
        SceneView* v = t->getSceneView();
        return v->seatPanel(1) && v->seatPanel(2) && v->seatPanel(1)->isVisible() && v->seatPanel(2)->isVisible();
      },
      seconds);
}

}  // namespace zvtest
