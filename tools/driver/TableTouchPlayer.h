// A person at the table scene: looks at what is on screen each frame and answers the own turns by
// touches alone (the bidding panel's zero button or a score cell, a trump cell, eight cards and
// the bury button, cards and the play button), choosing the cards by the client's own rules as
// the headless TablePlayer does. It also tells when a step worth a look first shows ("deal",
// "bidding", "trump", "bury", "trick", "final-trick").
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

class SceneView;
class SceneControl;
class PlayerPokerManager;

namespace zvtest {

class Driver;

class TableTouchPlayer {
 public:
  // How the person bids: 0 at the first turn (and so becomes the banker), or the opening 100 and
  // a pass at every later turn.
  enum class Goal { BidZero, OpenThenPass };
  enum class Turn { None, Bid, Trump, Bury, Play };

  explicit TableTouchPlayer(Goal bidding = Goal::OpenThenPass) : m_bidding(bidding) {}
  // Stops before answering a turn of this kind once it has played `afterPlays` times (a test
  // stops a hand at a chosen point).
  void stopAt(Turn t, int afterPlays = 0) {
    m_stopAt = t;
    m_stopAfterPlays = afterPlays;
  }
  // The turn the person waits at, once reached (None while playing on).
  Turn waiting() const { return m_waiting; }
  // Called once per hand as each step worth a picture first shows.
  void setOnStep(std::function<void(const std::string&)> onStep) { m_onStep = std::move(onStep); }

  // One look at the screen; acts when a turn has stood still long enough.
  void look(SceneView* view, double dt);

  int plays() const { return m_plays; }
  int bids() const { return m_bids; }
  std::vector<std::string> notes;

  // What turn the screen offers the player.
  static Turn turnOf(SceneView* view);
  // A point of the hand card that no card above it covers; false when none.
  static bool uncovered(PlayerPokerManager* cards, int index, zge::Vec2* at);
  // Raises exactly these cards (a multiset of bytes), by tapping hand cards.
  static bool select(PlayerPokerManager* cards, std::vector<uint8_t> wanted);

 private:
  static constexpr double kSettle = 0.8;  // a person looks before tapping
  static constexpr double kRetry = 2.0;

  void watchSteps(SceneView* view, Turn t);
  void reached(const std::string& step);
  void bid(SceneView* view);
  void nameTrump(SceneView* view);
  void bury(SceneView* view);
  void play(SceneView* view);

  Goal m_bidding;
  std::function<void(const std::string&)> m_onStep;
  std::vector<std::string> m_seen;
  Turn m_turn = Turn::None;
  Turn m_stopAt = Turn::None, m_waiting = Turn::None;
  int m_stopAfterPlays = 0;
  double m_since = 0;
  int m_plays = 0, m_bids = 0;
};

// The running table scene, or null.
SceneControl* runningTable();

// The lobby's quick start: a game server, the own room record, "GOTO_GAME"; then frames until the
// table scene runs with the two other seats shown. False (with the driver's trace) otherwise.
bool enterTableFromLobby(Driver& driver, double seconds);

}  // namespace zvtest
