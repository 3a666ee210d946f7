/*
 * Plays one seat of a three-player card table without drawing anything. Game messages go through
 * the shared queue and are handed to the SceneLogic one per frame by update(), while snapshots go
 * to it directly. The logic writes its results into m_data and reports codes through
 * onLogicUpdata(); react() then works through those codes, traces them and answers for the seat.
 * An answer is written into m_data first and then announced with onViewUpdata(). open() must come
 * before any message, because a closed table ignores them.
 */
#include "tools/driver/TablePlayer.h"

#include <algorithm>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/MessageQueue.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "table/CardRules.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/UserItem.h"

namespace zvtest {

namespace {

const char* const kCheckKey = "table-connection-check";

zge::Scheduler* scheduler() { return zge::Director::getInstance()->getScheduler(); }
// Fetched through the actor at each use, so no pointer to the room is kept between calls.
RoomFrame* room() { return EntityMgr::instance()->createActor()->getRoomFrame(); }

bool isPointCard(uint8_t c) { return cardrules::cardPoints(c) > 0; }

}  // namespace

// Jokers are tested first because the two tables have no entry for them. Otherwise the suit's high
// digit and the rank are the indexes: suit 0x20 with rank 6 reads "♥7", and rank 13 is the ace.
std::string cardText(uint8_t c) {
  if (c == cardrules::kBigJoker) return "大王";
  if (c == cardrules::kSmallJoker) return "小王";
  if (!cardrules::isCard(c)) return "--";
  static const char* const suits[4] = {"♦", "♣", "♥", "♠"};
  static const char* const ranks[14] = {"", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
  return std::string(suits[cardrules::suitOf(c) >> 4]) + ranks[cardrules::rankOf(c)];
}

// Slots that hold no card are skipped, so a whole hand array can be passed with its gaps; a list
// without cards reads "-".
std::string cardsText(const uint8_t* cards, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    if (!cardrules::isCard(cards[i])) continue;
    if (!s.empty()) s += ' ';
    s += cardText(cards[i]);
  }
  return s.empty() ? "-" : s;
}

const char* trumpName(uint8_t nt) {
  switch (cardrules::trumpSuitOf(nt)) {
    case 0x00: return "♦ diamonds";
    case 0x10: return "♣ clubs";
    case 0x20: return "♥ hearts";
    case 0x30: return "♠ spades";
    default: return "none";
  }
}

TablePlayer::TablePlayer(std::function<void(const std::string&)> trace) : m_trace(std::move(trace)) {
  initSceneData(&m_data);
}

TablePlayer::~TablePlayer() {
  // Scheduled targets are retained, so nothing is scheduled any more when this runs.
  GBEvent::instance()->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(TablePlayer::onUpdateTable));
  GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(TablePlayer::onControlMessageGame));
  GBEvent::instance()->unregist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(TablePlayer::onMessageScene));
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  // Gives back the reference taken in ensureLogic() when close() has not already done so.
  if (m_logic) m_logic->release();
}

void TablePlayer::say(const std::string& line) {
  if (m_trace) m_trace(line);
}

// Starts from nothing: close() first, so that no handler is registered twice and the old logic is
// gone before m_data is reset. The new logic is made later by ensureLogic(), since the player's
// own user item may not exist until the game server has answered.
void TablePlayer::open() {
  close();
  // Messages left from an earlier table are dropped, as a new table scene does.
  g_GlobalUnits.m_messageQueue.clear();
  initSceneData(&m_data);
  prepareSceneDataForView(&m_data);
  m_pending.clear();
  m_lead.clear();
  m_trick.clear();
  // Above 100, which bidTurn() reads as no bid made yet.
  m_bound = 105;
  m_trumpSent = m_burySent = false;
  m_tricks = m_pointsCounted = 0;
  m_lost = m_handEnded = m_held = false;
  m_clock = 0;
  // Negative means that nothing has been handed out, so the first message records no gap.
  m_lastHandout = -1;
  m_refusals = m_handled = m_restored = m_afterEnd = 0;
  m_ownPlays = m_trusteeEntered = 0;
  m_subs.clear();
  m_gaps.clear();

  GBEvent::instance()->regist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(TablePlayer::onUpdateTable));
  GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(TablePlayer::onControlMessageGame));
  GBEvent::instance()->regist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(TablePlayer::onMessageScene));
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(TablePlayer::onNetworkShut),
                                                      "MSG_UI_ANS_NETWORKSHUT");
  scheduler()->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
  scheduler()->schedule([this](float dt) { checkConnection(dt); }, this, 1.0f, zge::Scheduler::kRepeatForever, 0.0f,
                        false, kCheckKey);
  // The two flags part at the end of a hand: m_polling goes false while m_open stays true, so late
  // messages are still received and counted.
  m_open = m_polling = true;
  zge::log("===========启动消息队列！");
}

// Can be called repeatedly, or before any open(): the m_open test guards the unregistering, and
// the logic pointer is cleared after its release.
void TablePlayer::close() {
  if (m_open) {
    GBEvent::instance()->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(TablePlayer::onUpdateTable));
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this,
                                  GBEVENT_ARG_HANDLER(TablePlayer::onControlMessageGame));
    GBEvent::instance()->unregist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(TablePlayer::onMessageScene));
    zge::NotificationCenter::getInstance()->removeAllObservers(this);
    scheduler()->unscheduleAllForTarget(this);
  }
  m_open = m_polling = false;
  if (m_logic) {
    m_logic->release();
    m_logic = nullptr;
  }
}

// Makes the logic at the first message that needs it. False means that the own user item, or the
// logic itself, is not there yet, and the caller then leaves its message unhandled.
bool TablePlayer::ensureLogic() {
  if (m_logic) return true;
  IUserItem* me = room()->getMeUserItem();
  if (!me) return false;
  m_logic = SceneLogic::createWith(me);
  if (!m_logic) return false;
  // This reference keeps the logic alive across frames; close() or the destructor gives it back.
  m_logic->retain();
  // The logic works on this object's own m_data, which is how answers written there reach it.
  m_logic->setSceneLogicData(&m_data);
  m_logic->setListener(this);
  // A reconnection brings no event 8: take the table's users from the room.
  const uint16_t table = me->getTableID();
  // 0xFFFF stands for no table, so there are no neighbours to look up.
  if (table != 0xFFFF) {
    for (uint32_t id : room()->searchUser(table)) {
      TableUserArg a{id};
      onUpdateTable(a);
    }
  }
  return true;
}

// ---- events ----

void TablePlayer::onUpdateTable(const TableUserArg& arg) {
  IUserItem* item = room()->getUserItem(arg.dwUserID);
  IUserItem* me = room()->getMeUserItem();
  if (!item || !item->getUserData() || !me) return;
  const uint16_t chair = item->getChairID();
  const uint16_t view = viewChairOf(chair, me->getChairID());
  // Views run 0 for the own seat, 1 for left and 2 for right. Anything higher is not a seat at
  // this table and must not index m_UserData.
  if (view > 2) return;
  const tagUserData* u = item->getUserData();
  // The whole record is copied, so the table's data does not depend on the room keeping its item.
  std::memcpy(&m_data.m_UserData[view], u, sizeof(tagUserData));
  switch (view) {
    case 0:
      m_data.m_WOrcSelfChairID = chair;
      m_data.m_iSelfGender = u->cbGender;
      break;
    case 1:
      m_data.m_WOrcLeftPlayerChairID = chair;
      m_data.m_iLeftGender = u->cbGender;
      break;
    default:
      m_data.m_WOrcRightPlayerChairID = chair;
      m_data.m_iRightGender = u->cbGender;
      break;
  }
}

void TablePlayer::onControlMessageGame(const GameMessageArg& m) {
  if (!m_open) return;
  // The stated size is cut to the argument's buffer, so the node is not built from bytes beyond
  // it.
  const uint32_t size = std::min<uint32_t>(m.size, sizeof m.data);
  // Counts messages that arrive after the end of the hand. They are still queued, but update() no
  // longer runs to take them out.
  if (!m_polling) ++m_afterEnd;
  MessageNode* node = MessageNode::create(kMessageDelay, kMessagePriority, m.wSubCmdID, m.data, size);
  if (node) g_GlobalUnits.m_messageQueue.offerMessage(node);
}

// A snapshot does not pass through the queue: it is applied at once, and react() answers it in the
// same call.
void TablePlayer::onMessageScene(const GameSceneArg& s) {
  if (!m_open || !ensureLogic()) return;
  const uint16_t size = static_cast<uint16_t>(std::min<uint32_t>(s.size, sizeof s.data));
  if (m_logic->onSceneMessage(s.cbGameStatus, s.data, size)) {
    ++m_restored;
  } else {
    ++m_refusals;
    say("snapshot of status " + std::to_string(s.cbGameStatus) + " refused");
  }
  react();
}

void TablePlayer::onNetworkShut(zge::Ref*) {
  // Only a mark is left here; the table is not closed from inside the notification.
  if (m_open) m_lost = true;
}

// Codes are just stored here. react() takes them after the logic's call has returned, so the seat
// does not answer from inside the logic's own message handling.
void TablePlayer::onLogicUpdata(int message) { m_pending.push_back(message); }

// ---- frame loop ----

void TablePlayer::update(float dt) {
  // At most one message is handled per frame, with the seat's reaction to it finished before the
  // next one is polled.
  m_clock += dt;
  MessageNode* node = g_GlobalUnits.m_messageQueue.pollMessage(dt);
  if (!node) return;
  if (!ensureLogic()) return;
  // The time between two handouts on the table's own clock: 1.5 s and then 2.0 s records 0.5.
  if (m_lastHandout >= 0) m_gaps.push_back(m_clock - m_lastHandout);
  m_lastHandout = m_clock;
  const uint16_t sub = node->wSubCmdID;
  m_subs.push_back(sub);
  const uint16_t size = static_cast<uint16_t>(std::min<uint32_t>(node->size, 0xFFFF));
  if (m_logic->onGameLogicMessage(sub, node->data, size)) {
    ++m_handled;
  } else {
    ++m_refusals;
    say("table message " + std::to_string(sub) + " (" + std::to_string(size) + " bytes) refused");
  }
  react();
  // Runs after react(), so the result is traced before the hand counts as ended, and it applies
  // even if the logic refused the message. The once-a-second connection check stays scheduled.
  if (sub == SUB_HAND_END) {
    zge::log("===========游戏结束，消息队列 停止工作！");
    scheduler()->unscheduleUpdate(this);
    m_polling = false;
    m_handEnded = true;
  }
}

void TablePlayer::checkConnection(float) {
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  if (d->GetGameSocketState()) return;
  // The check removes itself once the connection is down, so a loss is noted once.
  scheduler()->unschedule(kCheckKey, this);
  m_lost = true;
}

// ---- the seat's answers ----

std::string TablePlayer::seatName(uint16_t view) const {
  static const char* const names[3] = {"me", "left", "right"};
  if (view > 2) return "nobody";
  // Before the own chair is known it is above 2, and the chair number is left out. With own chair
  // 2, view 1 is chair (2 + 1) % 3 = 0, giving "left (chair 0)".
  const uint16_t own = m_data.m_WSelfChairID;
  if (own > 2) return names[view];
  return std::string(names[view]) + " (chair " + std::to_string((own + view) % 3) + ")";
}

// Turns the logic's codes into trace lines and into this seat's answers. With m_style.idle set,
// the turns are traced but not answered.
void TablePlayer::react() {
  std::vector<int> pending;
  // The list is swapped out first: an answer sent below can make the logic report more codes, and
  // these must not grow the vector being walked. They wait in m_pending for the next react().
  pending.swap(m_pending);
  for (int m : pending) {
    switch (m) {
      case LV_DEAL:
        m_bound = 105;
        m_trumpSent = m_burySent = false;
        m_tricks = m_pointsCounted = 0;
        m_lead.clear();
        m_trick.clear();
        say("deal: my 28 cards " + cardsText(m_data.m_ByteHandCard, 28));
        break;
      case LV_BID_TURN:
        // A restore can repeat this code after the bidding is over, and it should not be traced as
        // a new bid.
        if (m_data.m_iGameStatus < GS_BANKER) {
          const uint8_t s = m_data.m_ByteCallScore;
          // A bidder above 2 is no seat, which marks the opening of the bidding.
          if (m_data.m_WBidUser > 2)
            say("bidding opens at " + std::to_string(s));
          else
            say("  " + seatName(m_data.m_WBidUser) + (s == 1 ? " passes" : " bids " + std::to_string(s)));
        }
        if (!m_style.idle) bidTurn();
        break;
      case LV_BANKER:
        say("banker: " + seatName(m_data.m_WBanker) + ", contract " + std::to_string(m_data.m_ByteBankerScore) +
            ", multiplier level " + std::to_string(m_data.m_bPublicLevel));
        if (m_data.m_WBanker == 0) say("  bottom " + cardsText(m_data.m_ByteArrayBackCard, 8));
        // Two guards against naming the trump twice: the flag covers an answer already sent, and
        // the status covers a banker code that comes when the hand already has its trump.
        if (m_data.m_WBanker == 0 && !m_style.idle && !m_trumpSent && m_data.m_iGameStatus != GS_TRUMP) {
          if (m_style.concede) {
            // Conceding takes the place of naming a trump, so it uses the same flag and one deal
            // gets one of the two answers.
            m_trumpSent = true;
            say("  I concede");
            m_logic->onViewUpdata(VL_CONCEDE);
          } else {
            chooseTrump();
          }
        }
        break;
      case LV_TRUMP:
        say(std::string("trump: ") + trumpName(m_data.m_byteNtFlower));
        if (m_data.m_WBanker == 0 && !m_style.idle && !m_burySent) bury();
        break;
      case LV_BURIED:
        say(m_data.m_WBanker == 0 ? "bottom buried: " + cardsText(m_data.m_ByteBuriedCard, 8) : "bottom buried");
        break;
      case LV_PLAY_BEGINS:
        say("play begins, the banker leads");
        if (m_data.m_WBanker == 0 && !m_style.idle) play();
        break;
      case LV_PLAYED:
      case LV_THROW_CUT:
        // Comes before play(), which follows the cards in m_lead: if this play opened the trick,
        // they have to be stored first.
        noteLead(m);
        notePlay();
        if (m == LV_THROW_CUT) m_trick += " (throw cut down)";
        if (m_data.m_WCurrentUser == 0 && !m_style.idle) play();
        break;
      case LV_POINTS:
        // Here the field is what one trick brought, so it is added: 15 and then 10 make 25.
        m_pointsCounted += m_data.m_ByteGamePoint;
        say("  catchers +" + std::to_string(m_data.m_ByteGamePoint) + " = " + std::to_string(m_pointsCounted) +
            ", point cards " + cardsText(m_data.m_ByteScoreCard, std::min<size_t>(m_data.m_ByteScoreCardCount, 28)));
        break;
      case LV_LAST_TRICK:
        say("final trick to " + seatName(static_cast<uint16_t>(m_data.m_iLastTurnWinner)));
        break;
      case LV_HAND_END:
        noteHandEnd();
        break;
      case LV_TRUSTEE:
        ++m_trusteeEntered;
        say("my seat went into automatic play");
        if (m_style.leaveTrustee && m_logic) m_logic->onViewUpdata(VL_LEAVE_TRUSTEE);
        break;
      case LV_RESTORED: {
        int finished = 0;
        // A trick counts as done when any seat has cards recorded for it in the history.
        for (int t = 0; t < kMaxTricks; ++t)
          if (m_data.m_ByteHistoryCount[t][0] || m_data.m_ByteHistoryCount[t][1] || m_data.m_ByteHistoryCount[t][2])
            ++finished;
        if (m_data.m_iGameStatus == GS_PLAY) m_tricks = finished;
        // The status says which answers were given before the connection dropped. At GS_PLAY both
        // flags are set, so neither the trump nor the bottom is sent again.
        if (m_data.m_iGameStatus >= GS_TRUMP) m_trumpSent = true;
        if (m_data.m_iGameStatus >= GS_PLAY) m_burySent = true;
        // Assigned, not added: after a restore the field is taken as the running total, and adding
        // would count earlier points twice.
        m_pointsCounted = m_data.m_ByteGamePoint;
        m_trick.clear();
        if (m_data.m_iGameStatus == GS_PLAY) restoreTrickText();
        say("table restored from the snapshot: status " + std::to_string(m_data.m_iGameStatus) + ", " +
            std::to_string(finished) + " tricks done, " + std::to_string(cardsInHand()) + " cards in hand");
        // The lead has to be rebuilt before play() below, or a restored turn would have nothing to
        // follow.
        noteLead(m);
        if (m_data.m_iGameStatus == GS_PLAY && m_data.m_WCurrentUser == 0 && !m_style.idle) play();
        break;
      }
      case LV_CONNECTION_LOST:
        m_lost = true;
        break;
      default:
        break;
    }
  }
}

int TablePlayer::cardsInHand() const {
  int n = 0;
  for (uint8_t c : m_data.m_ByteHandCard)
    if (cardrules::isCard(c)) ++n;
  return n;
}

// Lets the style's callback keep back an answer. True means that the caller must send nothing;
// m_held records that this happened, and open() clears it.
bool TablePlayer::holds(TurnKind kind) {
  if (!m_style.hold || !m_style.hold(kind, m_data)) return false;
  m_held = true;
  return true;
}

void TablePlayer::bidTurn() {
  // A restore past the bidding repeats message 4 for the panel only.
  if (m_data.m_iGameStatus >= GS_BANKER) return;
  const uint8_t called = m_data.m_ByteCallScore;
  // Done before the turn test below, so bids between the other seats lower the bound as well.
  // Values above 105 are ignored.
  if (called != 1 && called <= 105) m_bound = std::min<int>(m_bound, called);  // 1 is a pass
  if (m_data.m_WNextBidUser != 0) return;
  if (holds(TurnKind::Bid)) return;
  // Strength: jokers and sevens count double, twos and aces once.
  int strength = 0;
  for (uint8_t c : m_data.m_ByteHandCard) {
    if (!cardrules::isCard(c)) continue;
    // Rank 6 is the seven; ranks 1 and 13 below are the two and the ace.
    if (cardrules::isJoker(c) || cardrules::rankOf(c) == 6) strength += 2;
    else if (cardrules::rankOf(c) == 1 || cardrules::rankOf(c) == 13) strength += 1;
  }
  const bool first = m_bound > 100;  // the opening bidder may not pass
  // Bids go down in steps of 5, so with 85 standing the next one is 80.
  const int next = first ? 100 : m_bound - 5;
  // The lowest bid the hand is good for. Strength 12 or less gives 100, 16 gives 100 - 5 * 4 = 80,
  // and 20 or more stops at 60. At strength 16 a standing 85 is answered with 80, but a standing
  // 80 would need 75, so the seat passes.
  const int target = std::max(60, 100 - 5 * std::max(0, strength - 12));
  const bool want = m_style.alwaysBid || next >= target;
  // The test for next >= 0 holds even with alwaysBid: at a bound of 0 the next bid would be -5, so
  // 1, the pass, is sent.
  const int bid = (first || (next >= 0 && want)) ? next : 1;
  // Has to be stored before VL_BID is sent, because that call carries no value of its own.
  m_data.m_iSelfBid = bid;
  say(std::string("  I ") + (bid == 1 ? "pass" : "bid " + std::to_string(bid)));
  m_logic->onViewUpdata(VL_BID);
}

void TablePlayer::chooseTrump() {
  if (holds(TurnKind::Trump)) return;
  // The side suit held longest (the jokers, sevens and twos are trumps anyway).
  int count[4] = {0, 0, 0, 0};
  for (uint8_t c : m_data.m_ByteHandCard) {
    if (!cardrules::isCard(c) || cardrules::isJoker(c)) continue;
    const int r = cardrules::rankOf(c);
    if (r == 1 || r == 6) continue;
    ++count[cardrules::suitOf(c) >> 4];
  }
  // Starts at spades and changes only for a strictly longer suit, so ties go to the higher index.
  // With 5 diamonds, 5 clubs, 3 hearts and 4 spades, clubs win and 0x10 is stored.
  int best = 3;
  for (int s = 3; s >= 0; --s)
    if (count[s] > count[best]) best = s;
  m_data.m_byteNtFlower = static_cast<uint8_t>(best << 4);
  m_trumpSent = true;
  say(std::string("  I name ") + trumpName(m_data.m_byteNtFlower));
  m_logic->onViewUpdata(VL_TRUMP);
}

// Chooses exactly eight cards from the hand and sends them. The trump must be known by now, since
// it decides which cards count as side cards.
void TablePlayer::bury() {
  if (holds(TurnKind::Bury)) return;
  std::vector<uint8_t> cards;
  for (uint8_t c : m_data.m_ByteHandCard)
    if (cardrules::isCard(c)) cards.push_back(c);
  // Below eight cards the fill loop could not complete the set, so nothing is sent.
  if (cards.size() < 8) {
    say("  only " + std::to_string(cards.size()) + " cards to bury from");
    return;
  }
  const uint8_t nt = m_data.m_byteNtFlower;
  cardrules::sortByPlayKey(cards.data(), cards.size(), nt);
  // The lowest side cards without points first, then whatever is lowest.
  std::vector<uint8_t> side;
  for (uint8_t c : cards)
    if (!cardrules::isTrump(c, nt) && !isPointCard(c)) side.push_back(c);
  // The sort is stable, so cards of equal rank from different suits keep the order of the play
  // key.
  std::stable_sort(side.begin(), side.end(),
                   [](uint8_t a, uint8_t b) { return cardrules::rankOf(a) < cardrules::rankOf(b); });
  std::vector<uint8_t> chosen(side.begin(), side.begin() + std::min<size_t>(8, side.size()));
  std::vector<uint8_t> rest = cards;
  // Removes one copy per chosen card, so an identical second card stays in the rest. The search
  // succeeds because the side cards were taken from this same list.
  for (uint8_t c : chosen) rest.erase(std::find(rest.begin(), rest.end(), c));
  // Fills up from the end of the sorted rest: five side cards leave three to take here.
  while (chosen.size() < 8 && !rest.empty()) {
    chosen.push_back(rest.back());
    rest.pop_back();
  }
  std::copy(chosen.begin(), chosen.end(), m_data.m_ByteBuryCard);
  m_burySent = true;
  m_logic->onViewUpdata(VL_BURY);
}

// Plays for the own seat, as leader or follower. The chosen cards are checked against the rules
// before sending, and a choice that fails the check counts as none.
void TablePlayer::play() {
  const uint8_t nt = m_data.m_byteNtFlower;
  uint8_t out[cardrules::kMaxPlay] = {};
  size_t n = 0;
  // m_WOneOut is the view of the seat that leads the trick, so 0 means this one.
  const bool leading = m_data.m_WOneOut == 0;
  if (holds(leading ? TurnKind::Lead : TurnKind::Follow)) return;
  if (leading) {
    n = cardrules::chooseLead(m_data.m_ByteHandCard, cardrules::kHandSlots, nt, out);
    if (n && !cardrules::canLead(n, out, nt)) n = 0;
  } else if (!m_lead.empty()) {
    // Needs the lead stored by noteLead(); with an empty one, n stays 0 and nothing is sent.
    n = cardrules::chooseFollow(m_data.m_ByteHandCard, cardrules::kHandSlots, m_lead.size(), m_lead.data(), nt, out);
    // The play button's own check: what it would not light is never sent.
    if (n && !cardrules::isFollowAllowedCards(m_data.m_ByteHandCard, cardrules::kHandSlots, m_lead.size(),
                                              m_lead.data(), nt, out, n))
      n = 0;
  }
  if (n == 0) {
    say(leading ? "  no lead found" : "  no follow found");
    return;
  }
  cardrules::sortByPlayKey(out, n, nt);
  m_data.m_ByteSelfOutCount = static_cast<uint8_t>(n);
  // Cleared first, so that a shorter play does not leave cards of a longer one behind it.
  std::memset(m_data.m_ByteSelfOutCard, 0, sizeof m_data.m_ByteSelfOutCard);
  std::memcpy(m_data.m_ByteSelfOutCard, out, n);
  ++m_ownPlays;
  m_logic->onViewUpdata(VL_PLAY);
}

// Keeps the cards that opened the trick for play() to follow. In normal play, only a play by the
// trick's first seat replaces them.
void TablePlayer::noteLead(int message) {
  if (message == LV_RESTORED) {
    m_lead.clear();
    const uint16_t own = m_data.m_WSelfChairID;
    for (unsigned chair = 0; chair < 3; ++chair) {
      // The own seat is skipped, because a trick it leads needs no lead to follow.
      if (chair == own) continue;
      // The count comes from the table data, so it is held to kMaxPlay before being used as a
      // length.
      const uint8_t count = std::min<uint8_t>(m_data.m_ByteTurnCount[chair], cardrules::kMaxPlay);
      if (viewChairOf(chair, own) == m_data.m_WOneOut && count)
        m_lead.assign(m_data.m_ByteTurnCard[chair], m_data.m_ByteTurnCard[chair] + count);
    }
    return;
  }
  if (m_data.m_WOutCardUser == m_data.m_WFirstOut) {
    const uint8_t count = std::min<uint8_t>(m_data.m_ByteOutCardCount, cardrules::kMaxPlay);
    m_lead.assign(m_data.m_OutCardData, m_data.m_OutCardData + count);
  }
}

void TablePlayer::restoreTrickText() {
  // The trick in progress, from its leader on; a finished one is already in the history.
  const uint16_t own = m_data.m_WSelfChairID;
  if (own > 2 || m_data.m_WOneOut > 2) return;
  int seats = 0;
  for (int c = 0; c < 3; ++c)
    if (m_data.m_ByteTurnCount[c]) ++seats;
  // No seats means that nothing has been played; three means that the trick is complete. Neither
  // leaves a trick in progress to describe.
  if (seats == 0 || seats == 3) return;
  // Walks the seats in playing order. With own chair 2 and the left seat leading, the views are 1,
  // 2, 0 and the chairs 0, 1, 2.
  for (uint16_t i = 0; i < 3; ++i) {
    const uint16_t view = static_cast<uint16_t>((m_data.m_WOneOut + i) % 3);
    const unsigned chair = (own + view) % 3;
    const uint8_t count = std::min<uint8_t>(m_data.m_ByteTurnCount[chair], cardrules::kMaxPlay);
    // Seats play in turn, so the first one without cards ends the trick so far.
    if (!count) break;
    if (!m_trick.empty()) m_trick += " | ";
    m_trick += seatName(view) + " " + cardsText(m_data.m_ByteTurnCard[chair], count);
  }
}

// Adds one play to the trick's line. When the turn is over, it counts the trick, traces the whole
// line and clears it for the next.
void TablePlayer::notePlay() {
  if (!m_trick.empty()) m_trick += " | ";
  m_trick += seatName(m_data.m_WOutCardUser) + " " +
             cardsText(m_data.m_OutCardData, std::min<uint8_t>(m_data.m_ByteOutCardCount, cardrules::kMaxPlay));
  if (!m_data.m_bTurnOver) return;
  ++m_tricks;
  // Once the turn is over, m_WOneOut names the winner, who also leads next.
  say("trick " + std::to_string(m_tricks) + ": " + m_trick + " -> " + seatName(m_data.m_WOneOut) + " wins");
  m_trick.clear();
}

void TablePlayer::noteHandEnd() {
  const SceneData& d = m_data;
  say("hand over: catchers " + std::to_string(d.m_iEndPoint) + " of contract " + std::to_string(d.m_ByteBankerScore) +
      (d.m_iKouDiPoint ? " (bottom bonus " + std::to_string(d.m_iKouDiPoint) + ")" : std::string()) + ", " +
      (d.m_iBankerWin ? "the banker wins" : "the banker loses") + ", multiplier " + std::to_string(d.m_iMultiple) +
      ", bottom " + cardsText(d.m_ByteBuriedCard, 8));
  // Scores are indexed by view, and the fee is taken off each one: a score of 200 with a fee of 20
  // prints 180.
  for (uint16_t v = 0; v < 3; ++v)
    say("  " + seatName(v) + ": " + std::to_string(d.m_iSeatScore[v] - d.m_iTableFee) + " gold (table fee " +
        std::to_string(d.m_iTableFee) + ")");
}

}  // namespace zvtest
