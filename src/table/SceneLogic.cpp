/*
 * Turns the game server's table messages into changes of the shared SceneData record, and the
 * view's requests into messages to the server. Live messages enter at onGameLogicMessage and
 * reconnection snapshots at onSceneMessage. A handler checks the body, writes the state and then
 * notifies the listener, which passes the number on to the view within the same call, so the state
 * has to be complete before the notice goes out. Requests come back through onViewUpdata, which
 * builds a record from the table state and hands it to sendSeverData. Between messages,
 * m_bottomInHand remembers whether the own hand already includes the bottom cards.
 */
#include "table/SceneLogic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/EntityMgr.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "table/CardRules.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/UserItem.h"

namespace {

constexpr size_t kMaxPlays = 84;  // 28 tricks of three plays

// Accepts a body of exactly the record's size; a shorter or longer one is refused and leaves *out
// unwritten. The handlers therefore put this call first in their || chains, so that later
// conditions read a filled record. Copying instead of casting avoids reading the body through a
// misaligned pointer.
template <typename T>
bool readRecord(const uint8_t* body, uint16_t size, T* out) {
  if (!body || size != sizeof(T)) return false;
  std::memcpy(out, body, sizeof(T));
  return true;
}

// Counts from the wire are used as copy lengths and loop bounds, so they are cut to the row they
// index before use: 40 cards against a limit of 28 become 28, and the message is still processed.
uint8_t clampCount(unsigned count, unsigned limit, const char* what) {
  if (count > limit) {
    zge::log("table: %s %u clamped to %u", what, count, limit);
    return static_cast<uint8_t>(limit);
  }
  return static_cast<uint8_t>(count);
}

// Copies `count` cards and clears the rest of the row, so nothing beyond the count is a card.
void copyCards(uint8_t* dst, size_t dstSize, const uint8_t* src, size_t count) {
  // This bounds the write to the destination row only; src must itself hold count bytes, which the
  // callers ensure by clamping first.
  count = std::min(count, dstSize);
  std::memcpy(dst, src, count);
  std::memset(dst + count, 0, dstSize - count);
}

// Replaces the whole hand. Clearing first leaves the slots beyond the received cards at zero, the
// mark of a free slot that removeFromHand writes and takeBottomIntoHand looks for. The sort covers
// the whole array, free slots included.
void sortHandFromWire(SceneData* d, const uint8_t* cards, size_t count) {
  std::memset(d->m_ByteHandCard, 0, sizeof d->m_ByteHandCard);
  std::memcpy(d->m_ByteHandCard, cards, std::min(count, sizeof d->m_ByteHandCard));
  cardrules::sortByDealKey(d->m_ByteHandCard, sizeof d->m_ByteHandCard);
}

bool isSuitByte(uint8_t suit) { return suit == 0x00 || suit == 0x10 || suit == 0x20 || suit == 0x30; }

// A hand joins the table state only when it can be real: the card rules size their work by the
// deck, which holds every card twice.
bool handIsReal(const uint8_t* cards, size_t count, const char* what) {
  uint8_t bad = 0;
  if (cardrules::checkHandBytes(cards, count, &bad)) return true;
  zge::log("table: %s holds 0x%02X, no card of the deck or a third copy", what, bad);
  return false;
}

}  // namespace

// Looks up the own user item through the entity manager. If a link in that chain is absent, me
// stays null and init(IUserItem*) refuses to build the layer.
SceneLogic* SceneLogic::create() {
  IUserItem* me = nullptr;
  if (EntityMgr::exists()) {
    Actor* actor = EntityMgr::instance()->getActor();
    if (actor && actor->getRoomFrame()) me = actor->getRoomFrame()->getMeUserItem();
  }
  return createWith(me);
}

SceneLogic* SceneLogic::createWith(IUserItem* me) { return zge::createAndInit<SceneLogic>(me); }

SceneLogic::SceneLogic() = default;

// Pairs with the addObserver call in init, so no expression notice is delivered to a destroyed
// layer.
SceneLogic::~SceneLogic() { zge::NotificationCenter::getInstance()->removeObserver(this, "MSG_UI_ANS_EXPRESSION"); }

// Fails on purpose: the layer needs an own user item, so it can only be brought up through the
// overload that takes one.
bool SceneLogic::init() { return false; }

bool SceneLogic::init(IUserItem* me) {
  if (!zge::Layer::init()) return false;
  if (!me) {
    zge::log("SceneLogic: no own user item");
    return false;
  }
  // The item is borrowed, not owned. It belongs to the room, and a room reset deletes it.
  m_me = me;
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(SceneLogic::onExpression),
                                                      "MSG_UI_ANS_EXPRESSION");
  return true;
}

// Read from the user item on each call instead of being cached, so a change of seat takes effect
// with the next message. Without an item the result is kNoChair, which viewChairOf turns into "no
// seat" for whatever chair is asked about.
uint16_t SceneLogic::ownChair() const { return m_me ? m_me->getChairID() : kNoChair; }

uint16_t SceneLogic::switchViewChairID(unsigned chair) const { return viewChairOf(chair, ownChair()); }

int SceneLogic::getViewGender(uint16_t view) const {
  if (!m_data) return 0;
  switch (view) {
    case 0: return m_data->m_iSelfGender;
    case 1: return m_data->m_iLeftGender;
    case 2: return m_data->m_iRightGender;
    default: return 0;
  }
}

void SceneLogic::sendViewMessage(int message) {
  if (m_listener) m_listener->onLogicUpdata(message);
}

// Returns 1 when the transport took the message, which says nothing about the server's answer. A
// closed connection and a failed send both raise LV_CONNECTION_LOST and return 0, so callers need
// no notice of their own. A transport set in m_transport takes precedence over the connection
// manager's.
int SceneLogic::sendSeverData(uint16_t sub, const void* body, uint16_t size) {
  ITableTransport* t = m_transport ? m_transport : connectionManagerTransport();
  if (!t || !t->gameConnectionUp()) {
    zge::log("table: game connection down, sub %u not sent", sub);
    sendViewMessage(LV_CONNECTION_LOST);
    return 0;
  }
  if (!t->sendGame(sub, body, size)) {
    zge::log("table: sub %u could not be sent", sub);
    sendViewMessage(LV_CONNECTION_LOST);
    return 0;
  }
  return 1;
}

// Clears one slot for each listed card. The deck holds every card twice, so the search has to stop
// at the first match: a hand with two copies of a card keeps one after a single copy is played.
// Other slots do not move, and a card that is not in the hand changes nothing.
void SceneLogic::removeFromHand(const uint8_t* cards, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!cardrules::isCard(cards[i])) continue;
    for (uint8_t& slot : m_data->m_ByteHandCard) {
      if (slot == cards[i]) {
        slot = 0;
        break;
      }
    }
  }
}

// Tests the eight bottom cards before onXuanZhu stores them. While the bottom is still outside the
// hand, both are checked as one set of 36 + 8 = 44 bytes, which also catches a third copy split
// between them. Once the hand includes the bottom, joining them would count those cards twice, so
// the eight are checked alone.
bool SceneLogic::bottomFitsHand(const uint8_t* bottom) const {
  // Checked with the hand it joins (or sits beside) unless the hand already holds it.
  uint8_t joined[sizeof m_data->m_ByteHandCard + 8];
  size_t n = 0;
  if (!m_bottomInHand) {
    std::memcpy(joined, m_data->m_ByteHandCard, sizeof m_data->m_ByteHandCard);
    n = sizeof m_data->m_ByteHandCard;
  }
  std::memcpy(joined + n, bottom, 8);
  return handIsReal(joined, n + 8, "bottom");
}

// Reads m_WBanker, so it must run after the banker's view chair has been stored. If the banker has
// no seat, the gender is 0.
void SceneLogic::setBankerGender() { m_data->m_iBankerGender = getViewGender(m_data->m_WBanker); }

void SceneLogic::takeBottomIntoHand() {
  // The bottom joins the hand at once; only its display waits. Later bids or buries then always
  // see the full 36 cards.
  if (m_bottomInHand) return;
  // Setting the flag first makes the step happen once per deal: a repeated banker message finds it
  // set and adds no second set of bottom cards. onGameStart, restoreDeal and restoreBid clear it
  // again.
  m_bottomInHand = true;
  // The search for a free slot goes by value, so it works wherever the sort placed the zeros. It
  // resumes after the last slot filled and stops when the hand is full. The hand is not sorted
  // again here.
  size_t next = 0;
  for (uint8_t card : m_data->m_ByteArrayBackCard) {
    if (!cardrules::isCard(card)) continue;
    while (next < sizeof m_data->m_ByteHandCard && m_data->m_ByteHandCard[next] != 0) ++next;
    if (next >= sizeof m_data->m_ByteHandCard) break;
    m_data->m_ByteHandCard[next++] = card;
  }
}

// Returns 1 when a handler applied the message, 0 when it was refused or the number is unknown.
// The handlers use m_data without testing it and rely on the check made here.
int SceneLogic::onGameLogicMessage(uint16_t sub, const void* body, uint16_t size) {
  zge::log("wSubCmdID:%d...", sub);
  if (!m_data) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(body);
  switch (sub) {
    case SUB_BID: return onCallBet(b, size);
    case SUB_DEAL: return onGameStart(b, size);
    case SUB_BANKER: return onXuanZhu(b, size);
    case SUB_TRUMP: return onDingZhu(b, size);
    case SUB_PLAY_BEGINS: return onBeginOut(b, size);
    case SUB_PLAY: return onOutCardInfo(b, size);
    case SUB_BURIED: return onMaiPai(b, size);
    case SUB_LAST_TRICK: return onLastOutCard(b, size);
    case SUB_POINTS: return onGamePoint(b, size);
    case SUB_HAND_END: return onGameEnd(b, size);
    case SUB_THROW: return onThrowCard(b, size);
    case SUB_TRUSTEE: return onTrustee(b, size);
    case SUB_CONCEDED: return onGiveUp(b, size);
    case SUB_CELL: return onSubCell(b, size);
    default: return 0;
  }
}

int SceneLogic::onCallBet(const uint8_t* body, uint16_t size) {
  CMD_TableBidTurn m;
  if (!readRecord(body, size, &m)) {
    zge::log("叫分数据出错！");
    return 0;
  }
  zge::log("wSeat:%d,wNextSeat:%d,bPublic:%d,叫分倍率%d", m.wBidChair, m.wNextChair, m.cbCallScore,
           m.cbPublicLevel);
  m_data->m_WBidUser = switchViewChairID(m.wBidChair);
  // A next chair above 2 is stored as it came, whereas switchViewChairID would turn it into
  // kNoChair: 5 stays 5, while 0 to 2 become view chairs. m_WCurrentUser takes over the same
  // value, so its readers can also meet a number that is no seat.
  m_data->m_WNextBidUser = m.wNextChair <= 2 ? switchViewChairID(m.wNextChair) : m.wNextChair;
  m_data->m_ByteCallScore = m.cbCallScore;
  m_data->m_bPublicLevel = m.cbPublicLevel;
  m_data->m_WCurrentUser = m_data->m_WNextBidUser;
  sendViewMessage(LV_BID_TURN);
  return 1;
}

// A new deal replaces the hand and starts without the bottom. The cards are checked before
// anything is written, so a refused deal leaves the previous state in place and sends no notice.
int SceneLogic::onGameStart(const uint8_t* body, uint16_t size) {
  CMD_TableDeal m;
  if (!readRecord(body, size, &m) || !handIsReal(m.cbCards, sizeof m.cbCards, "deal")) {
    zge::log("游戏开始数据出错！");
    return 0;
  }
  m_data->m_WSelfChairID = ownChair();
  m_bottomInHand = false;
  sortHandFromWire(m_data, m.cbCards, sizeof m.cbCards);
  zge::log("游戏开始数据处理！%d", m_data->m_WSelfChairID);
  sendViewMessage(LV_DEAL);
  return 1;
}

int SceneLogic::onXuanZhu(const uint8_t* body, uint16_t size) {
  CMD_TableBankerInfo m;
  if (!readRecord(body, size, &m) || m.wBanker > 2 || !bottomFitsHand(m.cbBackCard)) {
    zge::log("选主数据出错！");
    return 0;
  }
  // The banker is kept twice: m_WOrcBanker as the server's chair number and m_WBanker as the chair
  // seen from here. With own chair 1, server banker 2 becomes view chair 1, the left seat.
  m_data->m_WOrcBanker = m.wBanker;
  m_data->m_WBanker = switchViewChairID(m.wBanker);
  m_data->m_ByteBankerScore = m.cbBankerScore;
  std::memcpy(m_data->m_ByteArrayBackCard, m.cbBackCard, 8);
  m_data->m_bPublicLevel = m.cbPublicLevel;
  m_data->m_bFalowGiveUp = m.dwMayConcede != 0 ? 1 : 0;
  // The banker leads the first trick, so the current player and both leader fields start at that
  // seat.
  m_data->m_WOneOut = m_data->m_WFirstOut = m_data->m_WCurrentUser = m_data->m_WBanker;
  setBankerGender();
  // Only the own seat as banker receives the cards. For other bankers the bottom is merely stored
  // in m_ByteArrayBackCard. This comes before the notice, so the view finds the hand complete.
  if (m_data->m_WBanker == 0) takeBottomIntoHand();
  sendViewMessage(LV_BANKER);
  return 1;
}

// The suit byte must be 0x00, 0x10, 0x20 or 0x30; another value is refused and the trump set
// before stays.
int SceneLogic::onDingZhu(const uint8_t* body, uint16_t size) {
  CMD_TableTrumpSuit m;
  if (!readRecord(body, size, &m) || !isSuitByte(m.cbSuit)) {
    zge::log("定主数据出错！");
    return 0;
  }
  m_data->m_byteNtFlower = m.cbSuit;
  zge::log("m_SceneData->m_byteNtFlower:%d...", m.cbSuit);
  sendViewMessage(LV_TRUMP);
  return 1;
}

int SceneLogic::onBeginOut(const uint8_t*, uint16_t) {
  sendViewMessage(LV_PLAY_BEGINS);
  return 1;
}

int SceneLogic::onOutCardInfo(const uint8_t* body, uint16_t size) {
  CMD_TableCardsPlayed m;
  if (!readRecord(body, size, &m) || m.wOutChair > 2) {
    zge::log("出牌数据出错！");
    return 0;
  }
  uint8_t count = clampCount(m.cbCount, 28, "play count");
  m_data->m_WOutCardUser = switchViewChairID(m.wOutChair);
  // Unlike the two leader fields below, the current player is always overwritten: a chair above 2
  // becomes kNoChair.
  m_data->m_WCurrentUser = switchViewChairID(m.wCurrentChair);
  // A chair above 2 is no seat: the previous leader stays.
  if (m.wFirstOut <= 2) m_data->m_WFirstOut = switchViewChairID(m.wFirstOut);
  if (m.wOneOut <= 2) m_data->m_WOneOut = switchViewChairID(m.wOneOut);
  zge::log("m_SceneData->m_WFirstOut:%d...%d", m_data->m_WFirstOut, m.wFirstOut);
  zge::log("m_SceneData->m_WOneOut:%d...%d", m_data->m_WOneOut, m.wOneOut);
  m_data->m_bTurnOver = m.bTurnOver != 0 ? 1 : 0;
  m_data->m_ByteOutCardCount = count;
  copyCards(m_data->m_OutCardData, sizeof m_data->m_OutCardData, m.cbCards, count);
  m_data->m_BIsBaoZhu = m.bBaoZhu;
  m_data->m_BZhuNum = m.cbZhuNum;
  m_data->m_BZhuDuiBun = m.cbZhuDui;
  // 5 is neither a view chair nor the starting value -1. It records that cards have been played in
  // this hand, until onLastOutCard stores the real winner.
  m_data->m_iLastTurnWinner = 5;
  // Own cards leave the hand here, when the server reports the play, and not when VL_PLAY sends
  // it. A play the server does not confirm therefore costs no cards.
  if (m_data->m_WOutCardUser == 0) removeFromHand(m_data->m_OutCardData, count);
  sendViewMessage(LV_PLAYED);
  return 1;
}

int SceneLogic::onMaiPai(const uint8_t* body, uint16_t size) {
  CMD_TableBuried m;
  if (!readRecord(body, size, &m)) {
    zge::log("埋底数据出错！");
    return 0;
  }
  uint8_t count = clampCount(m.cbCount, 8, "buried count");
  copyCards(m_data->m_ByteBuriedCard, 8, m.cbCards, count);
  // Only the banker buries, so only an own banker's hand shrinks. The cards are taken out one at a
  // time, which lets a buried pair remove both copies.
  if (m_data->m_WBanker == 0) {
    for (int i = 0; i < count; ++i) {
      zge::log("埋底数据 [%d]", m.cbCards[i]);
      removeFromHand(&m.cbCards[i], 1);
    }
  }
  sendViewMessage(LV_BURIED);
  return 1;
}

int SceneLogic::onLastOutCard(const uint8_t* body, uint16_t size) {
  CMD_TableLastTrick m;
  if (!readRecord(body, size, &m) || m.wWinner > 2) {
    zge::log("最后一手出牌数据出错！");
    return 0;
  }
  // The leader of the finished trick is copied from m_WOneOut, the value the last play or throw
  // message left there.
  m_data->m_WFirstOut = m_data->m_WOneOut;
  m_data->m_iLastTurnWinner = switchViewChairID(m.wWinner);
  uint8_t count = clampCount(m.cbCount, 28, "last trick count");
  m_data->m_ByteLastTurnCount = count;
  // One count serves all three seats. The rows keep the order in which the record sends them,
  // while the winner above is converted to a view chair, so readers must not index the rows with
  // m_iLastTurnWinner directly.
  for (int chair = 0; chair < 3; ++chair)
    copyCards(m_data->m_ByteLastTurnCard[chair], 28, m.cbCards[chair], count);
  zge::log("last out winner:%d...%d", m_data->m_iLastTurnWinner, m.wWinner);
  sendViewMessage(LV_LAST_TRICK);
  return 1;
}

int SceneLogic::onGamePoint(const uint8_t* body, uint16_t size) {
  CMD_TablePoints m;
  if (!readRecord(body, size, &m)) {
    zge::log("得分消息出错！");
    return 0;
  }
  uint8_t count = clampCount(m.cbCount, 28, "point card count");
  m_data->m_ByteGamePoint = m.cbGained;
  m_data->m_ByteScoreCardCount = count;
  copyCards(m_data->m_ByteScoreCard, 28, m.cbCards, count);
  m_data->m_bScoreLevel = m.cbLevel;
  zge::log("onGamePoint bScoreLevel=%d", m.cbLevel);
  sendViewMessage(LV_POINTS);
  return 1;
}

int SceneLogic::onGameEnd(const uint8_t* body, uint16_t size) {
  CMD_TableHandEnd m;
  if (!readRecord(body, size, &m)) {
    zge::log("游戏结束数据出错！");
    return 0;
  }
  // Scores are cleared first because the loop skips chairs without a view seat. If the own chair
  // is unknown, all three are skipped and the scores stay 0 instead of showing the previous
  // hand's.
  std::memset(m_data->m_iSeatScore, 0, sizeof m_data->m_iSeatScore);
  for (unsigned chair = 0; chair < 3; ++chair) {
    uint16_t view = switchViewChairID(chair);
    zge::log("游戏结束加桌子消费前的数据  玩家%d#####分数%d", chair, m.lScore[chair]);
    if (view > 2) continue;
    // Both figures come from the server: add them wide and keep the sum in range.
    int64_t sum = static_cast<int64_t>(m.lScore[chair]) + m.lTableFee;
    // The fee is added back to the score: -300 with a fee of 50 is stored as -250. Scores and end
    // records are placed by view chair, so index 0 is the own seat.
    m_data->m_iSeatScore[view] = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    m_data->m_SeatEnd[view] = m.seat[chair];
  }
  m_data->m_iEndPoint = m.lEndPoint;
  m_data->m_iTableFee = m.lTableFee;
  m_data->m_iEndValue = m.lEndValue;
  m_data->m_iKouDiPoint = m.lKouDi;
  m_data->m_iMultiple = m.cbMultiple;
  m_data->m_iBankerWin = m.bBankerWin != 0 ? 1 : 0;
  std::memcpy(m_data->m_ByteBuriedCard, m.cbBottom, 8);
  m_data->m_bScoreLevel = m.cbLevel;
  m_data->m_ByteResultLevel = m.cbLevel;
  sendViewMessage(LV_HAND_END);
  return 1;
}

int SceneLogic::onThrowCard(const uint8_t* body, uint16_t size) {
  CMD_TableThrowResult m;
  if (!readRecord(body, size, &m) || m.cbChair > 2) {
    zge::log("甩牌数据出错！");
    return 0;
  }
  uint8_t tried = clampCount(m.cbTried, 28, "throw tried");
  // Limiting the standing cards to the tried ones keeps tried - stands below from going negative
  // and reading ahead of the array.
  uint8_t stands = clampCount(m.cbStands, tried, "throw stands");
  zge::log("serverThrowCard.iCardCount:%d...", tried);
  zge::log("serverThrowCard.iResultCount:%d...", stands);
  m_data->m_WCurrentUser = switchViewChairID(m.wCurrentChair);
  uint16_t leader = switchViewChairID(m.cbChair);
  m_data->m_WOutCardUser = m_data->m_WFirstOut = m_data->m_WOneOut = leader;
  m_data->m_ByteOutCardCount = stands;
  // The cards that stand are the last ones of the tried list: with 5 tried and 2 standing, the
  // copy starts at index 3 and takes entries 3 and 4. Only these leave the own hand further down;
  // the others were never removed from it.
  copyCards(m_data->m_OutCardData, sizeof m_data->m_OutCardData, m.cbCards + (tried - stands), stands);
  m_data->m_BIsBaoZhu = m.bBaoZhu;
  m_data->m_BZhuNum = m.cbZhuNum;
  m_data->m_BZhuDuiBun = m.cbZhuDui;
  // A cut-down lead opens a trick; it never closes one.
  m_data->m_bTurnOver = 0;
  m_data->m_iLastTurnWinner = 5;
  if (leader == 0) removeFromHand(m_data->m_OutCardData, stands);
  sendViewMessage(LV_THROW_CUT);
  return 1;
}

int SceneLogic::onTrustee(const uint8_t* body, uint16_t size) {
  CMD_TableTrustee m;
  if (!readRecord(body, size, &m)) {
    zge::log("托管消息数据有误");
    return 0;
  }
  zge::log("收到托管：椅子：%d,标示：%d", m.wChair, m.cbFlag);
  // The notice is for the own seat and for a nonzero flag. The range test matters when the own
  // chair is unknown: kNoChair would otherwise equal a chair of 0xFFFF in the message.
  if (m.wChair == ownChair() && m.wChair <= 2 && m.cbFlag != 0) sendViewMessage(LV_TRUSTEE);
  return 1;
}

// Conceding changes no table state and sends no view message; it only plays a sound in the
// banker's gender, as setBankerGender last stored it.
int SceneLogic::onGiveUp(const uint8_t*, uint16_t) {
  if (m_listener) m_listener->playActionSound("banhe", m_data->m_iBankerGender);
  return 1;
}

int SceneLogic::onSubCell(const uint8_t* body, uint16_t size) {
  if (!body || size <= 16) return 0;
  uint16_t kind;
  uint32_t cell;
  std::memcpy(&kind, body, 2);
  // The amount lies at offset 8 for kinds 2 and 5 and at offset 4 for the others. Both reads end
  // by byte 12, within the more than 16 bytes required above.
  std::memcpy(&cell, body + ((kind == 2 || kind == 5) ? 8 : 4), 4);
  m_data->m_lCellScore = cell;
  return 1;
}

// Rebuilds the table from a snapshot, then replays the notices the view would have received up to
// that phase. Own chair and status are written before the body is checked, so they change even if
// the restore fails. A status outside the listed ones restores nothing more but still reports
// LV_RESTORED.
int SceneLogic::onSceneMessage(uint8_t status, const void* body, uint16_t size) {
  if (!m_data) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(body);
  uint16_t own = ownChair();
  m_data->m_WSelfChairID = own;
  m_data->m_WOrcSelfChairID = own;
  m_data->m_iGameStatus = status;
  zge::log("duanxian:%d...[服务端椅子号：%d]", status, own);
  int ok = 1;
  switch (status) {
    case GS_DEAL: ok = restoreDeal(b, size); break;
    case GS_BID: ok = restoreBid(b, size); break;
    case GS_BANKER:
    case GS_TRUMP: ok = restoreTrump(status, b, size); break;
    case GS_PLAY: ok = restorePlay(b, size); break;
    default: break;
  }
  if (!ok) return 0;
  // LV_RESTORED goes first and the rest follow in the order of a live hand. GS_TRUMP, for example,
  // sends restored, bid turn, banker and trump; GS_PLAY sends only the first.
  sendViewMessage(LV_RESTORED);
  if (status == GS_BID || status == GS_BANKER || status == GS_TRUMP) sendViewMessage(LV_BID_TURN);
  if (status == GS_BANKER || status == GS_TRUMP) sendViewMessage(LV_BANKER);
  if (status == GS_TRUMP) sendViewMessage(LV_TRUMP);
  return 1;
}

int SceneLogic::restoreDeal(const uint8_t* body, uint16_t size) {
  CMD_TableSceneDeal m;
  if (!readRecord(body, size, &m) || !handIsReal(m.cbCards, sizeof m.cbCards, "snapshot hand")) {
    zge::log("断线重连数据出错！");
    return 0;
  }
  m_data->m_lCellScore = m.dwCellScore;
  m_bottomInHand = false;
  sortHandFromWire(m_data, m.cbCards, sizeof m.cbCards);
  return 1;
}

int SceneLogic::restoreBid(const uint8_t* body, uint16_t size) {
  CMD_TableSceneBid m;
  if (!readRecord(body, size, &m) || !handIsReal(m.cbCards, sizeof m.cbCards, "snapshot hand")) {
    zge::log("断线重连数据出错！");
    return 0;
  }
  m_data->m_lCellScore = m.dwCellScore;
  m_data->m_bPublicLevel = m.cbPublicLevel;
  zge::log("GS_WAIT_PUBLIC m_bPublicLevel=%d", m.cbPublicLevel);
  m_data->m_WBidUser = switchViewChairID(m.wBidChair);
  m_data->m_WNextBidUser = switchViewChairID(m.wNextChair);
  m_data->m_WCurrentUser = m_data->m_WNextBidUser;
  m_data->m_ByteCallScore = m.cbCallScore;
  m_bottomInHand = false;
  sortHandFromWire(m_data, m.cbCards, sizeof m.cbCards);
  return 1;
}

int SceneLogic::restoreTrump(uint8_t status, const uint8_t* body, uint16_t size) {
  CMD_TableSceneTrump m;
  // Two statuses share this record. At GS_BANKER no trump has been chosen yet, so the suit byte is
  // neither checked nor stored.
  if (!readRecord(body, size, &m) || m.wBanker > 2 || (status == GS_TRUMP && !isSuitByte(m.cbTrump)) ||
      !handIsReal(m.cbCards, sizeof m.cbCards, "snapshot hand")) {
    zge::log("断线重连数据出错！");
    return 0;
  }
  m_data->m_lCellScore = m.dwCellScore;
  m_data->m_WOrcBanker = m.wBanker;
  m_data->m_WBanker = switchViewChairID(m.wBanker);
  m_data->m_WCurrentUser = m_data->m_WFirstOut = m_data->m_WOneOut = m_data->m_WBanker;
  if (status == GS_TRUMP) m_data->m_byteNtFlower = m.cbTrump;
  sortHandFromWire(m_data, m.cbCards, sizeof m.cbCards);
  m_bottomInHand = true;  // the snapshot's hand already holds it
  m_data->m_ByteBankerScore = m.cbBankerScore;
  m_data->m_bPublicLevel = m.cbPublicLevel;
  setBankerGender();
  return 1;
}

int SceneLogic::restorePlay(const uint8_t* body, uint16_t size) {
  // The record is large; keep it off the stack of the engine thread.
  static CMD_TableScenePlay m;
  if (!readRecord(body, size, &m) || m.wBanker > 2 || !isSuitByte(m.cbTrump) ||
      !handIsReal(m.cbHandCards, sizeof m.cbHandCards, "snapshot hand")) {
    zge::log("断线重连，打牌时，数据出错！");
    return 0;
  }
  SceneData* d = m_data;
  d->m_lCellScore = m.dwCellScore;
  zge::log("rc outStruct.lCellScore:%u...", m.dwCellScore);
  d->m_WOrcBanker = m.wBanker;
  d->m_WBanker = switchViewChairID(m.wBanker);
  d->m_WCurrentUser = d->m_WOutCardUser = switchViewChairID(m.wCurrentChair);
  // If the snapshot names no leader, the player whose turn it is counts as the leader. Hence
  // m_WCurrentUser has to be set first.
  d->m_WOneOut = m.wOneOut <= 2 ? switchViewChairID(m.wOneOut) : d->m_WCurrentUser;
  d->m_WFirstOut = d->m_WOneOut;
  zge::log("rc outStruct.wBanker:%d...wCurrentUser:%d...wOneOut:%d...", m.wBanker, m.wCurrentChair, m.wOneOut);
  std::memcpy(d->m_ByteBuriedCard, m.cbBottom, 8);
  d->m_byteNtFlower = m.cbTrump;
  d->m_ByteScoreCardCount = clampCount(m.cbScoreCount, 28, "snapshot point cards");
  copyCards(d->m_ByteScoreCard, 28, m.cbScoreCards, d->m_ByteScoreCardCount);
  sortHandFromWire(d, m.cbHandCards, sizeof m.cbHandCards);
  m_bottomInHand = true;
  bool anyPlayed = false;
  // These rows are copied in the snapshot's own chair order, without switchViewChairID, as is the
  // history below. m_iSeatScore, by contrast, is indexed by view chair.
  for (int chair = 0; chair < 3; ++chair) {
    d->m_ByteTurnCount[chair] = clampCount(m.cbTurnCount[chair], 28, "snapshot trick count");
    copyCards(d->m_ByteTurnCard[chair], 28, m.cbTurnCards[chair], d->m_ByteTurnCount[chair]);
    anyPlayed = anyPlayed || d->m_ByteTurnCount[chair] != 0;
  }
  d->m_ByteGamePoint = static_cast<uint8_t>(m.dwGamePoint & 0xFF);
  d->m_bScoreLevel = m.cbScoreLevel;
  d->m_ByteBankerScore = m.cbBankerScore;
  d->m_bPublicLevel = m.cbPublicLevel;
  zge::log("rc outStruct.bPublicCnt:%d...", m.cbPublicLevel);
  d->m_ByteOutHandCnt = clampCount(m.cbOutHandCount, kMaxPlays, "snapshot plays");
  zge::log("rc outStruct.bOutHandCnt:%d...", d->m_ByteOutHandCnt);
  // All 28 tricks are rewritten whatever m_ByteOutHandCnt says, so entries from an earlier state
  // cannot survive the restore.
  for (int t = 0; t < kMaxTricks; ++t) {
    for (int chair = 0; chair < 3; ++chair) {
      d->m_ByteHistoryCount[t][chair] = clampCount(m.cbHistoryCount[t][chair], 28, "snapshot history count");
      copyCards(d->m_ByteHistoryCard[t][chair], 28, m.cbHistoryCards[t][chair], d->m_ByteHistoryCount[t][chair]);
    }
  }
  // Cards were played: the end of this hand is no concession.
  if (d->m_ByteOutHandCnt != 0 || anyPlayed) d->m_iLastTurnWinner = 5;
  setBankerGender();
  return 1;
}

// The view fills the matching fields of the table state before it sends the number. The result is
// 1 if the transport took the request and 0 if it was unknown, failed a check or could not be
// sent.
int SceneLogic::onViewUpdata(int message) {
  if (!m_data) return 0;
  switch (message) {
    case VL_BID: {
      CMD_TableBid r{static_cast<uint8_t>(m_data->m_iSelfBid & 0xFF)};
      zge::log("把玩家叫的分数发给服务端 分数为:%d", r.cbScore);
      return sendSeverData(SUB_BID, &r, sizeof r);
    }
    case VL_TRUMP: {
      CMD_TableChooseTrump r{m_data->m_byteNtFlower};
      zge::log("把玩家叫主数据发给服务端 主牌为:%d", r.cbSuit);
      return sendSeverData(SUB_TRUMP, &r, sizeof r);
    }
    case VL_CONCEDE:
      return sendSeverData(SUB_CONCEDE);
    case VL_BURY: {
      CMD_TableBury r{};
      r.cbCount = 8;
      std::memcpy(r.cbCards, m_data->m_ByteBuryCard, 8);
      // A bury needs exactly eight real cards. One empty slot stops the whole request, and the
      // hand stays as it was, since cards are removed only in onMaiPai.
      for (uint8_t c : r.cbCards) {
        if (!cardrules::isCard(c)) {
          zge::log("table: bury holds an empty slot, not sent");
          return 0;
        }
      }
      return sendSeverData(SUB_BURY, &r, sizeof r);
    }
    case VL_PLAY: {
      CMD_TablePlayCards r{};
      r.wChair = ownChair();
      uint8_t count = m_data->m_ByteSelfOutCount;
      // This test comes before the loop and the copy because the count is their bound, and the row
      // holds 28 cards.
      if (count == 0 || count > 28) {
        zge::log("table: play of %d cards not sent", count);
        return 0;
      }
      for (int i = 0; i < count; ++i) {
        if (!cardrules::isCard(m_data->m_ByteSelfOutCard[i])) {
          zge::log("table: play holds an empty slot, not sent");
          return 0;
        }
      }
      r.cbCount = count;
      std::memcpy(r.cbCards, m_data->m_ByteSelfOutCard, count);
      return sendSeverData(SUB_PLAY, &r, sizeof r);
    }
    case VL_LEAVE_TRUSTEE: {
      CMD_TableTrustee r{};
      r.wChair = ownChair();
      return sendSeverData(SUB_TRUSTEE, &r, sizeof r);
    }
    default:
      return 0;
  }
}

// Closes the connection before the room is cleared. The reset deletes the user item that m_me
// points at; SceneControl compares that pointer with the room's before it passes on a view request
// or a queued message.
void SceneLogic::backOpt() {
  if (!EntityMgr::exists()) return;
  EntityMgr* mgr = EntityMgr::instance();
  if (mgr->getDispatch()) mgr->getDispatch()->closeCurrentSocket();
  if (mgr->getActor() && mgr->getActor()->getRoomFrame()) mgr->getActor()->getRoomFrame()->reset();
}

// Sends six bytes: wValue0 at offset 0, the own chair at 2 and wValue4 at 4. The chair comes from
// the user item, not from the notice. A null or foreign object fails the cast and is ignored.
void SceneLogic::onExpression(zge::Ref* record) {
  auto* rec = dynamic_cast<TableExpressionObj*>(record);
  if (!rec) return;
  uint8_t body[6];
  uint16_t own = ownChair();
  std::memcpy(body, &rec->wValue0, 2);
  std::memcpy(body + 2, &own, 2);
  std::memcpy(body + 4, &rec->wValue4, 2);
  sendSeverData(SUB_EXPRESSION, body, sizeof body);
}
