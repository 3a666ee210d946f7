// A person at the table scene: looks at what is on screen each frame and answers the own turns by
// touches alone (the bidding panel's zero button or a score cell, a trump cell, eight cards and
// the bury button, cards and the play button), choosing the cards by the client's own rules as
// the headless driver does.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Menu.h"
#include "platform/engine/TestKit.h"
#include "table/CallBet.h"
#include "table/CardRules.h"
#include "table/PlayerPokerManager.h"
#include "table/PokerCard.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "zv_myclass/GraySprite.h"

namespace tablescene {

class TablePerson {
 public:
  // How the person bids: 0 at the first turn (and so becomes the banker), or the opening 100 and
  // a pass at every later turn.
  enum class Goal { BidZero, OpenThenPass };
  // Stop before answering a turn of this kind (the tests stop a hand at a chosen point).
  enum class Turn { None, Bid, Trump, Bury, Play };

  explicit TablePerson(Goal bidding = Goal::OpenThenPass) : m_bidding(bidding) {}
  // Stops at that turn once it has played `afterPlays` times.
  void stopAt(Turn t, int afterPlays = 0) {
    m_stopAt = t;
    m_stopAfterPlays = afterPlays;
  }
  // The turn the person waits at, once reached (None while playing on).
  Turn waiting() const { return m_waiting; }

  // One look at the screen; acts when a turn has stood still long enough.
  void look(SceneView* view, double dt) {
    m_waiting = Turn::None;
    if (!view) return;
    const Turn t = turnOf(view);
    if (t != m_turn) {
      m_turn = t;
      m_since = 0;
      return;
    }
    m_since += dt;
    if (t == Turn::None || m_since < kSettle) return;
    if (t == m_stopAt && m_plays >= m_stopAfterPlays) {
      m_waiting = t;
      return;
    }
    m_since = -kRetry;  // one try, then a pause before another
    switch (t) {
      case Turn::Bid: bid(view); break;
      case Turn::Trump: nameTrump(view); break;
      case Turn::Bury: bury(view); break;
      case Turn::Play: play(view); break;
      default: break;
    }
  }

  int plays() const { return m_plays; }
  int bids() const { return m_bids; }
  std::vector<std::string> notes;

  // What turn the screen offers the player.
  static Turn turnOf(SceneView* view) {
    SceneData* d = view->sceneData();
    PlayerPokerManager* cards = view->cardLayer();
    if (!d || !cards || view->stage() != SceneView::Stage::Dealt && view->stage() != SceneView::Stage::Seating)
      return Turn::None;
    if (CallBet* panel = view->biddingPanel()) {
      if (panel->getMode() == CallBet::kModeBidding) return Turn::Bid;
      if (panel->getMode() == CallBet::kModeTrump && zge::isVisibleInTree(panel->getTrumpCell(0))) return Turn::Trump;
    }
    if (zge::isVisibleInTree(cards->buryHint()) && zge::isVisibleInTree(cards->maiPaiButton())) return Turn::Bury;
    if (zge::isVisibleInTree(cards->outCardButton()) && !cards->isTouchLocked() && d->m_WCurrentUser == 0)
      return Turn::Play;
    return Turn::None;
  }

  // A point of the hand card that no card above it covers; false when none.
  static bool uncovered(PlayerPokerManager* cards, int index, zge::Vec2* at) {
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

  // Raises exactly these cards (a multiset of bytes), by tapping hand cards.
  static bool select(PlayerPokerManager* cards, std::vector<uint8_t> wanted) {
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

 private:
  static constexpr double kSettle = 0.8;  // a person looks before tapping
  static constexpr double kRetry = 2.0;

  static void tapCard(PlayerPokerManager* cards, int index) {
    zge::Vec2 at;
    if (uncovered(cards, index, &at)) zge::tapAt(at);
  }

  void bid(SceneView* view) {
    CallBet* panel = view->biddingPanel();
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

  void nameTrump(SceneView* view) {
    // Hearts, the second cell.
    notes.push_back("trump hearts");
    zge::tapNode(view->biddingPanel()->getTrumpCell(1));
  }

  void bury(SceneView* view) {
    SceneData* d = view->sceneData();
    std::vector<uint8_t> hand;
    for (uint8_t c : d->m_ByteHandCard)
      if (cardrules::isCard(c)) hand.push_back(c);
    if (hand.size() < 8) return;
    // The lowest cards by the play order: the last eight.
    cardrules::sortByPlayKey(hand.data(), hand.size(), d->m_byteNtFlower);
    std::vector<uint8_t> chosen(hand.end() - 8, hand.end());
    notes.push_back("bury");
    if (select(view->cardLayer(), chosen)) zge::tapNode(view->cardLayer()->maiPaiButton());
  }

  void play(SceneView* view) {
    SceneData* d = view->sceneData();
    PlayerPokerManager* cards = view->cardLayer();
    const uint8_t nt = d->m_byteNtFlower;
    uint8_t out[cardrules::kMaxPlay] = {};
    size_t n = 0;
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
      if (lead.empty()) return;
      n = cardrules::chooseFollow(d->m_ByteHandCard, cardrules::kHandSlots, lead.size(), lead.data(), nt, out);
    }
    if (n == 0) return;
    notes.push_back("play " + std::to_string(n));
    if (select(cards, std::vector<uint8_t>(out, out + n)) && zge::tapNode(cards->outCardButton())) ++m_plays;
  }

  Goal m_bidding;
  Turn m_stopAt = Turn::None;
  int m_stopAfterPlays = 0;
  Turn m_waiting = Turn::None;
  Turn m_turn = Turn::None;
  double m_since = 0;
  int m_plays = 0, m_bids = 0;
};

}  // namespace tablescene
