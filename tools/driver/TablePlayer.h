// The table scene without screens: takes the room's table events (8, 9, 10), paces the game
// messages through the global delayed message queue (0.5 s each), hands them to a SceneLogic, and
// answers the own seat's turns with choices made by the client's own card rules, sent through
// SceneLogic's requests. Runs on the engine's frame loop (a per-frame update and a 1 s connection
// check), so it follows whatever clock drives the director.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Ref.h"
#include "table/SceneData.h"
#include "table/SceneLogic.h"

namespace zvtest {

// The seat's decisions.
enum class TurnKind { Bid, Trump, Bury, Lead, Follow };

// How the own seat plays.
struct TableStyle {
  bool concede = false;       // as banker, concede instead of naming the trump
  bool alwaysBid = false;     // outbid everybody down to 0, so the seat becomes the banker
  bool leaveTrustee = true;   // take the seat out of automatic play as soon as it enters it
  bool idle = false;          // never act (the server's time-outs take over)
  // When set and true for a turn, the seat does not answer that turn (tests stop the hand at a
  // chosen point with it); the turn is answered again only after a later message or a restore.
  std::function<bool(TurnKind, const SceneData&)> hold;
};

class TablePlayer : public BaseObject, public zge::Ref, public ISceneLogicListener {
 public:
  static constexpr float kMessageDelay = 0.5f;
  static constexpr int32_t kMessagePriority = 100;

  // `trace` receives one readable line per step of the hand (the demo prints them).
  explicit TablePlayer(std::function<void(const std::string&)> trace = nullptr);
  ~TablePlayer() override;

  // A new table, as a fresh table scene: drops queued messages, resets the table state and starts
  // taking events, polling the queue and checking the connection.
  void open();
  // Leaves the table: stops everything and lets go of the protocol layer. Call it before the room
  // is reset, since the layer keeps the room's own user item.
  void close();
  bool isOpen() const { return m_open; }

  void setStyle(const TableStyle& style) { m_style = style; }
  const TableStyle& style() const { return m_style; }

  // What the table saw.
  const SceneData& data() const { return m_data; }
  bool handEnded() const { return m_handEnded; }
  bool polling() const { return m_polling; }
  bool connectionLost() const { return m_lost; }
  // Messages and snapshots SceneLogic refused (a wrong length): must stay 0.
  int refusals() const { return m_refusals; }
  int messagesHandled() const { return m_handled; }
  int snapshotsRestored() const { return m_restored; }
  // Handed-out game messages, in order (sub commands).
  const std::vector<uint16_t>& handled() const { return m_subs; }
  // Seconds of the frame clock between consecutive handouts.
  const std::vector<double>& handoutGaps() const { return m_gaps; }
  // Messages that arrived after the hand end and were left in the queue.
  int leftInQueue() const { return m_afterEnd; }
  int ownPlays() const { return m_ownPlays; }
  int cardsInHand() const;
  int tricksSeen() const { return m_tricks; }
  int trusteeEntered() const { return m_trusteeEntered; }
  // A turn the style's hold kept the seat from answering (cleared by open()).
  bool held() const { return m_held; }
  // The catchers' points as the client counted them from sub 63.
  int pointsCounted() const { return m_pointsCounted; }
  // The own result of the hand as the end record gives it (seat score minus the table fee).
  int32_t ownResult() const { return m_data.m_iSeatScore[0] - m_data.m_iTableFee; }

  // Table events.
  void onUpdateTable(const TableUserArg& arg);
  void onControlMessageGame(const GameMessageArg& arg);
  void onMessageScene(const GameSceneArg& arg);
  void onNetworkShut(zge::Ref*);

  // From SceneLogic.
  void onLogicUpdata(int message) override;

 private:
  void update(float dt);
  void checkConnection(float dt);
  bool ensureLogic();
  void react();
  void bidTurn();
  void chooseTrump();
  void bury();
  void play();
  void noteLead(int message);
  void notePlay();
  void restoreTrickText();
  void noteHandEnd();
  bool holds(TurnKind kind);
  void say(const std::string& line);
  std::string seatName(uint16_t view) const;

  std::function<void(const std::string&)> m_trace;
  TableStyle m_style;
  SceneData m_data{};
  SceneLogic* m_logic = nullptr;  // retained
  bool m_open = false;
  bool m_polling = false;
  bool m_lost = false;
  bool m_handEnded = false;
  bool m_held = false;
  std::vector<int> m_pending;  // view messages not yet answered

  // The hand as the seat follows it.
  std::vector<uint8_t> m_lead;  // the standing lead of the trick being played
  int m_bound = 105;            // lowest score called so far
  bool m_trumpSent = false, m_burySent = false;
  std::string m_trick;          // the trick being played, as text
  int m_tricks = 0;
  int m_pointsCounted = 0;

  double m_clock = 0;           // frame time summed since open()
  double m_lastHandout = -1;
  int m_refusals = 0, m_handled = 0, m_restored = 0, m_afterEnd = 0;
  int m_ownPlays = 0, m_trusteeEntered = 0;
  std::vector<uint16_t> m_subs;
  std::vector<double> m_gaps;
};

// Readable card texts: suit sign and rank ("♠A", "♥10"), "小王" and "大王".
std::string cardText(uint8_t card);
std::string cardsText(const uint8_t* cards, size_t count);
const char* trumpName(uint8_t ntFlower);

}  // namespace zvtest
