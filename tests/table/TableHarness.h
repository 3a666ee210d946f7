// Three headless clients (SceneLogic + SceneData each) seated at a stand-in TableGame, without
// sockets: the game's main-100 messages go to each seat's SceneLogic, and each client answers its
// turns by the client's own card rules, through SceneLogic's requests.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "table/CardRules.h"
#include "table/SceneLogic.h"
#include "tools/standin/table/TableGame.h"
#include "zv_net/UserItem.h"

namespace tabletest {

// Plays a hand in memory, with no sockets. Table::pump() takes the game's messages, hands each to
// its seat's SceneLogic, lets that client react, then carries the queued requests back, until a
// pass moves nothing. A client never acts inside a SceneLogic callback: onLogicUpdata() and
// sendGame() only queue, and react() later answers the queued views by filling SceneData fields
// and calling onViewUpdata(). Seats in SceneData are view chairs, where 0 is the client itself,
// while messages and requests carry the table chair.
class Client : public ISceneLogicListener, public ITableTransport {
 public:
  Client(unsigned chair, standin::TableGame* game) : m_chair(chair), m_game(game) {
    tagUserData u{};
    u.dwUserID = 10001 + chair;
    u.wChairID = static_cast<uint16_t>(chair);
    m_me = std::make_unique<CUserItem>(u);
    initSceneData(&data);
    prepareSceneDataForView(&data);
    logic = SceneLogic::createWith(m_me.get());
    // Pairs with the release() in the destructor, since logic is a raw pointer.
    logic->retain();
    logic->setSceneLogicData(&data);
    logic->setListener(this);
    logic->setTransport(this);
  }
  // The body runs before the members are destroyed, so data and m_me still exist at this release.
  ~Client() override { logic->release(); }

  void onLogicUpdata(int m) override {
    // views keeps the whole history for tests to inspect; m_pendingViews is emptied by each
    // react().
    views.push_back(m);
    m_pendingViews.push_back(m);
  }
  bool gameConnectionUp() override { return connected; }
  bool sendGame(uint16_t sub, const void* body, uint16_t size) override {
    const uint8_t* p = static_cast<const uint8_t*>(body);
    // Copies the body, so the caller's buffer need not outlive this call.
    m_requests.push_back({static_cast<uint16_t>(m_chair), sub, std::vector<uint8_t>(p, p + size)});
    return true;
  }

  // Reacts to the view messages received since the last call.
  void react() {
    std::vector<int> pending;
    // Swapped out first because the handlers below call into logic, which may notify this listener
    // again; such views wait for the next react() and cannot disturb the loop.
    pending.swap(m_pendingViews);
    for (int m : pending) {
      // Runs before the asleep check and before play(): a sleeping client still tracks the trick,
      // and chooseFollow() needs the current lead.
      if (m == LV_PLAYED || m == LV_THROW_CUT || m == LV_RESTORED) noteLead(m);
      if (asleep) continue;
      switch (m) {
        case LV_BID_TURN: bidTurn(); break;
        case LV_BANKER:
          if (data.m_WBanker == 0 && !concede) chooseTrump();
          else if (data.m_WBanker == 0) logic->onViewUpdata(VL_CONCEDE);
          break;
        case LV_TRUMP:
          if (data.m_WBanker == 0) bury();
          break;
        case LV_PLAY_BEGINS:
          if (data.m_WBanker == 0) play();
          break;
        case LV_PLAYED:
        case LV_THROW_CUT:
          if (data.m_WCurrentUser == 0) play();
          break;
        case LV_RESTORED:
          if (data.m_iGameStatus == GS_PLAY && data.m_WCurrentUser == 0) play();
          break;
        default: break;
      }
    }
  }

  std::vector<standin::TableMessage> takeRequests() {
    std::vector<standin::TableMessage> r;
    r.swap(m_requests);
    return r;
  }

  // The own hand's cards, sorted, empty slots left out.
  std::vector<uint8_t> handCards() const {
    std::vector<uint8_t> v;
    for (uint8_t c : data.m_ByteHandCard)
      if (c) v.push_back(c);
    std::sort(v.begin(), v.end());
    return v;
  }

  SceneData data;
  SceneLogic* logic = nullptr;
  std::vector<int> views;
  bool connected = true;
  bool asleep = false;   // does not act: the server's time-out takes over
  bool offline = false;  // receives nothing (a dropped connection)
  bool concede = false;  // concedes when banker
  bool throwTrumps = false;  // leads all its trumps when it can
  int plays = 0;
  std::vector<uint8_t> lead;  // the lead of the trick being played

 private:
  void noteLead(int m) {
    if (m == LV_RESTORED) {
      lead.clear();
      for (int chair = 0; chair < 3; ++chair) {
        if (chair == static_cast<int>(data.m_WSelfChairID)) continue;
        uint16_t view = viewChairOf(chair, data.m_WSelfChairID);
        // The seat whose view chair is m_WOneOut led the trick; when no other seat matches, lead
        // stays empty.
        if (view == data.m_WOneOut && data.m_ByteTurnCount[chair])
          lead.assign(data.m_ByteTurnCard[chair], data.m_ByteTurnCard[chair] + data.m_ByteTurnCount[chair]);
      }
      return;
    }
    // Only the leader's own cards replace lead; the plays of the followers leave it as it was.
    if (data.m_WOutCardUser == data.m_WFirstOut)
      lead.assign(data.m_OutCardData, data.m_OutCardData + data.m_ByteOutCardCount);
  }
  void bidTurn() {
    // A restore past the bidding replays message 4 for the panel only.
    if (data.m_iGameStatus >= GS_BANKER) return;
    if (data.m_WNextBidUser != 0) {
      // The range leaves out 0 and 1, so a pass, sent as 1, does not lower the bound.
      if (data.m_ByteCallScore >= 2 && data.m_ByteCallScore <= 105) m_bound = data.m_ByteCallScore;
      return;
    }
    if (data.m_ByteCallScore >= 2 && data.m_ByteCallScore <= 105) m_bound = data.m_ByteCallScore;
    // Bids one step below the bound, but not under 85: 105 gives 100, 90 gives 85, and 85 would
    // give 80, so 1 is sent as a pass.
    int bid = m_bound > 100 ? 100 : m_bound - 5;
    data.m_iSelfBid = (m_bound > 100 || bid >= 85) ? bid : 1;
    logic->onViewUpdata(VL_BID);
  }
  void chooseTrump() {
    data.m_byteNtFlower = 0x20;
    logic->onViewUpdata(VL_TRUMP);
  }
  void bury() {
    std::vector<uint8_t> cards;
    for (uint8_t c : data.m_ByteHandCard)
      if (c) cards.push_back(c);
    cardrules::sortByPlayKey(cards.data(), cards.size(), data.m_byteNtFlower);
    // Takes the last eight in play-key order; with fewer than eight cards the start would lie
    // before the vector.
    std::copy(cards.end() - 8, cards.end(), data.m_ByteBuryCard);
    logic->onViewUpdata(VL_BURY);
  }
  void play() {
    uint8_t out[cardrules::kMaxPlay];
    size_t n = 0;
    if (data.m_WOneOut == 0) {
      if (throwTrumps) {
        for (uint8_t c : data.m_ByteHandCard)
          if (cardrules::isTrump(c, data.m_byteNtFlower)) out[n++] = c;
        // A single trump, or a set the rules refuse as a lead, is dropped, so chooseLead() picks
        // instead.
        if (n < 2 || !cardrules::canLead(n, out, data.m_byteNtFlower)) n = 0;
      }
      if (n == 0) n = cardrules::chooseLead(data.m_ByteHandCard, 36, data.m_byteNtFlower, out);
    } else {
      n = cardrules::chooseFollow(data.m_ByteHandCard, 36, lead.size(), lead.data(), data.m_byteNtFlower, out);
    }
    if (n == 0) return;
    cardrules::sortByPlayKey(out, n, data.m_byteNtFlower);
    data.m_ByteSelfOutCount = static_cast<uint8_t>(n);
    std::memcpy(data.m_ByteSelfOutCard, out, n);
    ++plays;
    logic->onViewUpdata(VL_PLAY);
  }

  unsigned m_chair;
  standin::TableGame* m_game;
  std::unique_ptr<CUserItem> m_me;
  std::vector<int> m_pendingViews;
  std::vector<standin::TableMessage> m_requests;
  // One step above the highest bid, so that a first bid comes out as 100.
  int m_bound = 105;
};

// The game and its three clients. pump() delivers messages and requests until nothing moves.
struct Table {
  explicit Table(const standin::TableOptions& o, bool clients = true) : game(o) {
    for (unsigned c = 0; c < 3; ++c) {
      // The Client is built even when clients is false, because pump() indexes seats for every
      // message.
      game.setClient(c, clients);
      seats[c] = std::make_unique<Client>(c, &game);
    }
  }
  void pump() {
    // Caps the passes, so an exchange that never settles ends instead of hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
      std::vector<standin::TableMessage> out = game.takeOutgoing();
      bool moved = !out.empty();
      for (const standin::TableMessage& m : out) {
        Client& cl = *seats[m.seat];
        // Dropped, not kept for later: a seat that comes back online does not receive what it
        // missed.
        if (cl.offline) continue;
        if (!cl.logic->onGameLogicMessage(m.sub, m.body.data(), static_cast<uint16_t>(m.body.size()))) ++decodeFailures;
        // Reacts after each single message, while data still shows the state that message left.
        cl.react();
      }
      for (auto& s : seats) {
        for (const standin::TableMessage& r : s->takeRequests()) {
          // A refused request counts as movement too, so the game's answer is fetched in the next
          // pass.
          moved = true;
          if (!game.onRequest(r.seat, r.sub, r.body)) ++refusals;
        }
      }
      if (!moved) return;
    }
  }
  void start() {
    game.start();
    pump();
  }
  // Plays the hand out, letting time pass for time-outs and bots.
  void run(double step = 0.5, int maxSteps = 20000) {
    pump();
    // The step limit ends a hand that never finishes; the defaults allow 20000 * 0.5 = 10000 units
    // of game time.
    for (int i = 0; i < maxSteps && !game.finished(); ++i) {
      game.tick(step);
      pump();
    }
  }
  standin::TableGame game;
  std::unique_ptr<Client> seats[3];
  int decodeFailures = 0;
  int refusals = 0;
};

}  // namespace tabletest
