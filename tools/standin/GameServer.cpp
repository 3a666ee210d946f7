/*
 * Plays one game server of the lobby: it logs users in, seats each with two bots, runs their hands
 * and books the result in the account store. Packets enter through onPacket, which demands a game
 * login first, then queueing, seating, a scene and the start of a hand. Hands advance from client
 * requests and from a clock, which is a ticker thread or, in stepped mode, calls to step. One
 * mutex covers the maps of connections and seats and another the running games. The code lets go
 * of the game mutex before settling a hand, because settling takes it again.
 */
#include "tools/standin/GameServer.h"

#include <climits>

#include <asio.hpp>

#include <cstdio>

#include "table/TableProto.h"
#include "tools/standin/StandinWire.h"

namespace standin {

namespace {
constexpr uint8_t US_FREE = 1, US_SIT = 2, US_PLAY = 5;
// Tables are numbered 0 to 49 and chairs 0 to 2. The value 0xFFFF in either field means not
// seated.
constexpr uint16_t kTables = 50, kChairs = 3;
}  // namespace

// The account store is held by reference and must outlive this object, whose destructor stops the
// threads that use it.
GameServer::GameServer(AccountStore& accounts, const GameServerOptions& options, uint32_t keepAliveMs)
    : m_accounts(accounts), m_options(options), m_keepAliveMs(keepAliveMs) {
  m_faults.noOpponents = options.noOpponents;
}

std::vector<int32_t> GameServer::queueAnswers() {
  std::lock_guard<std::mutex> lock(m_answerMutex);
  return m_queueAnswers;
}

// Each answer is recorded first, whatever follows. With the no-opponents fault on and no table
// yet, answer 1 gets silence, answer 2 gets a seat, and any other value gets a notice and no seat.
// In all other cases the user goes on to be seated.
void GameServer::queueRequest(PacketServer::Connection& c, Seat& s, int32_t answer) {
  {
    std::lock_guard<std::mutex> lock(m_answerMutex);
    m_queueAnswers.push_back(answer);
  }
  if (m_faults.noOpponents && !s.handStarted && s.table == 0xFFFF) {
    if (answer == 1) {
      std::fprintf(stderr, "standin game %u: user %u keeps waiting for players of the level\n", m_options.serverId,
                   s.userId);
      return;
    }
    if (answer != 2) {
      std::string text = utf8ToGb("目前没有空闲的同等级别玩家");
      Body b(4 + text.size());
      // A notice is a 16-bit type, a 16-bit byte count and then the GB text without a closing
      // zero; the count is taken after the conversion from UTF-8.
      b.u16(0, 0x0004).u16(2, static_cast<uint16_t>(text.size())).raw(4, text.data(), text.size());
      send(c, 10, 100, b.bytes());
      return;
    }
  }
  seat(c, s);
}

GameServer::~GameServer() { stop(); }

// Reaches the next hand only, since startHand gives each game its own copy.
void GameServer::setTableOptions(const TableOptions& options) {
  std::lock_guard<std::mutex> lock(m_tableMutex);
  m_tableOptions = options;
}

bool GameServer::start() {
  if (!m_options.listening) {
    // Take a free port and let it go again, so the list names a port where nobody listens.
    asio::io_context io;
    // With port 0 the system picks a free one. The acceptor closes when it goes out of scope, and
    // the number stays in m_port for the server list.
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_options.port));
    m_port = a.local_endpoint().port();
    return true;
  }
  m_server.setKeepAliveInterval(std::chrono::milliseconds(m_keepAliveMs));
  m_server.setStepped(m_stepped);
  // The callbacks are set before the start because packets can arrive as soon as the port is open.
  m_server.setHandler([this](PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& b) {
    onPacket(c, main, sub, b);
  });
  m_server.setOnDisconnect([this](PacketServer::Connection& c) { onDisconnect(c); });
  if (!m_server.start(m_options.port)) {
    std::fprintf(stderr, "standin: game server %u cannot listen on %u\n", m_options.serverId, m_options.port);
    return false;
  }
  m_port = m_server.port();
  // In stepped mode there is no ticker; the tables move only when step is called.
  if (m_stepped) return true;
  // Must be set before the thread exists, or tickLoop could read false and end at once.
  m_ticking = true;
  m_ticker = std::thread([this] { tickLoop(); });
  return true;
}

// Handles waiting packets before moving the tables, so a request already received counts before
// the bots' time passes. Zero seconds does network work only.
void GameServer::step(double seconds) {
  if (!m_stepped || !m_server.running()) return;
  m_server.step(seconds);
  if (seconds > 0) {
    tickTables(seconds);
    // What the bots did goes out now, not a frame later.
    m_server.step(0);
  }
}

void GameServer::stop() {
  m_ticking = false;
  // The ticker sends through m_server, so it is joined before that is stopped. A second call finds
  // nothing to join and is harmless, which matters because the destructor calls stop too.
  if (m_ticker.joinable()) m_ticker.join();
  m_server.stop();
}

// The table games' clock on the ticker thread: bots act and idle clients go into automatic play.
void GameServer::tickLoop() {
  while (m_ticking) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tickTables(0.1);
  }
}

// Finished games stay in the map for handRecord and are skipped here, so a hand is settled once.
// The ids of hands that end now are collected and settled after the block, since finishHand locks
// m_tableMutex itself.
void GameServer::tickTables(double seconds) {
  std::vector<uint32_t> ended;
  {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (auto& kv : m_tables) {
      if (!kv.second.game || kv.second.game->finished()) continue;
      kv.second.game->tick(seconds);
      flushTable(kv.first, kv.second);
      if (kv.second.game->finished()) ended.push_back(kv.first);
    }
  }
  for (uint32_t id : ended) finishHand(id);
}

// The caller holds m_tableMutex and the table has a game. Messages are taken before the connection
// is looked up, so those for an absent client are dropped rather than saved up. Messages for the
// bots' seats are skipped.
void GameServer::flushTable(uint32_t, Table& t) {
  std::vector<TableMessage> out = t.game->takeOutgoing();
  std::shared_ptr<PacketServer::Connection> c = m_server.connection(t.connection);
  if (!c) return;  // the client is away; the hand goes on and its scene is sent on return
  for (const TableMessage& m : out)
    if (m.seat == t.chair) send(*c, 100, m.sub, m.body);
}

// Settles a hand in three steps, each under its own lock: free the seat for another hand, read the
// result, book it. The user keeps the table and chair, which is what lets request 101/558 deal
// again.
void GameServer::finishHand(uint32_t userId) {
  ++m_finished;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_seats.find(userId);
    if (it != m_seats.end()) {
      it->second.handStarted = false;
      it->second.status = US_SIT;
    }
  }
  int32_t change = 0;
  uint64_t connection = 0;
  {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    auto it = m_tables.find(userId);
    if (it != m_tables.end() && it->second.game) {
      change = it->second.game->goldChange(it->second.chair);
      connection = it->second.connection;
    }
  }
  Account a;
  if (m_accounts.modify(userId, [&](Account& live) {
        // The lock may by now name another server, and then it is left alone.
        if (live.lockedServer == m_options.serverId) {
          live.lockedServer = 0;
          live.lockedKind = 0;
        }
        // The hand's result goes into the account, and the client hears its new gold (2/102).
        const int64_t gold = static_cast<int64_t>(live.gold) + change;
        // The sum is made in 64 bits and clamped: 2147483600 plus 100 is stored as 2147483647
        // instead of wrapping to a negative balance.
        live.gold = gold > INT32_MAX ? INT32_MAX : gold < INT32_MIN ? INT32_MIN : static_cast<int32_t>(gold);
        // Copied out so that the message below shows the balance just written, not one read
        // earlier.
        a = live;
        return true;
      })) {
    if (std::shared_ptr<PacketServer::Connection> c = m_server.connection(connection)) {
      Body b(52);
      b.u32(8, userId).i32(16, a.gold).i32(20, a.coupons);
      send(*c, 2, 102, b.bytes());
    }
  }
}

bool GameServer::handRecord(uint32_t userId, HandRecord* out) {
  if (!out) return false;
  std::lock_guard<std::mutex> lock(m_tableMutex);
  auto it = m_tables.find(userId);
  if (it == m_tables.end() || !it->second.game) return false;
  const TableGame& g = *it->second.game;
  out->finished = g.finished();
  out->chair = it->second.chair;
  // The gold change reads as 0 until the hand is over. A record lasts until the user's next hand
  // replaces it or the table is removed at a disconnect.
  out->goldChange = g.finished() ? g.goldChange(it->second.chair) : 0;
  out->banker = g.banker();
  out->trump = g.trump();
  out->contract = g.contract();
  out->points = g.catcherPoints();
  out->tricks = g.tricksPlayed();
  out->bankerWon = g.bankerWon();
  out->conceded = g.conceded();
  out->story = g.story();
  return true;
}

bool GameServer::send(PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
  // The exchange reads and clears the fault in one step, so a single packet is damaged even when
  // two threads send at once.
  if (m_faults.wrongCheckCode.exchange(false)) {
    std::vector<uint8_t> bytes = c.encode(main, sub, body.data(), body.size());
    if (bytes.size() > 1) bytes[1] ^= 0x5A;  // the check code
    return c.sendRaw(bytes.data(), bytes.size());
  }
  return c.send(main, sub, body.data(), body.size());
}

void GameServer::bad(PacketServer::Connection& c, const char* what, uint16_t main, uint16_t sub, size_t size) {
  std::fprintf(stderr, "standin game %u: %s %u/%u (%zu bytes), closing\n", m_options.serverId, what, main, sub, size);
  c.close();
}

// A fixed part of 152 bytes followed by tagged text blocks. Each name is cut to 31 bytes after
// conversion, so with its closing zero it takes at most 32.
std::vector<uint8_t> GameServer::userRecord(uint32_t userId, const std::string& account, const std::string& nick,
                                            int32_t gold, int32_t coupons, uint16_t face, uint8_t gender,
                                            uint16_t table, uint16_t chair, uint8_t status) const {
  Body b(152);
  b.u16(0, face).u32(4, userId).u8(28, gender).u16(32, table).u16(34, chair).u8(36, status);
  b.i32(44, gold).i32(48, coupons);
  std::string acc = utf8ToGb(account), nk = utf8ToGb(nick);
  acc.resize(std::min<size_t>(acc.size(), 31));
  nk.resize(std::min<size_t>(nk.size(), 31));
  b.ext(3, acc + '\0').ext(11, nk + '\0').ext(306, utf8ToGb("湖南省长沙市") + '\0').extEnd();
  return b.bytes();
}

std::vector<uint8_t> GameServer::statusRecord(uint32_t userId, uint16_t table, uint16_t chair, uint8_t status) const {
  Body b(12);
  b.u32(0, userId).u16(4, table).u16(6, chair).u8(8, status);
  return b.bytes();
}

void GameServer::sendBots(PacketServer::Connection& c, const Seat& s, bool arriving) {
  static const char* const kNames[2] = {"机器人甲", "机器人乙"};
  for (uint16_t i = 0; i < 2; ++i) {
    // Two ids per table: table 3 gives kBotIdBase + 6 and + 7. startHand repeats this formula, and
    // the two must stay equal or the client gets a status for users it has never seen.
    const uint32_t id = kBotIdBase + s.table * 2u + i;
    // The bots take the chairs after the user's, round the table: chair 0 leaves 1 and 2, chair 2
    // leaves 0 and 1.
    const uint16_t chair = static_cast<uint16_t>((s.chair + 1 + i) % kChairs);
    const uint8_t status = s.handStarted ? US_PLAY : US_SIT;
    // On arrival the bots are introduced without a table and then moved to it by a status message;
    // on a return to a running hand they are described as already seated.
    if (arriving) {
      send(c, 2, 100, userRecord(id, "bot" + std::to_string(id), kNames[i], 100000, 0, 21, 2, 0xFFFF, 0xFFFF, US_FREE));
      send(c, 2, 101, statusRecord(id, s.table, chair, status));
    } else {
      send(c, 2, 100, userRecord(id, "bot" + std::to_string(id), kNames[i], 100000, 0, 21, 2, s.table, chair, status));
    }
  }
}

// onPacket has checked for 48 bytes, which covers the digest field at 12 to 44. The refusal fault
// answers before the account is read. A refusal is a 32-bit code followed by zero-terminated text.
void GameServer::gameLogin(PacketServer::Connection& c, const std::vector<uint8_t>& body) {
  Reader r(body);
  const uint32_t userId = r.u32(8);
  const std::string digest = r.text(12, 33);
  if (m_faults.refuseLogin) {
    Body b(4);
    b.u32(0, 6);
    std::vector<uint8_t> out = b.bytes();
    std::string t = utf8ToGb("服务器维护中，请稍后再试");
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(0);
    send(c, 1, 101, out);
    return;
  }
  Account a;
  // An unknown user and a wrong digest get the same answer.
  if (!m_accounts.findById(userId, a) || a.passwordMd5 != digest) {
    Body b(4);
    b.u32(0, 1);
    std::vector<uint8_t> out = b.bytes();
    std::string t = utf8ToGb("登录校验失败");
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(0);
    send(c, 1, 101, out);
    return;
  }
  Seat* seat = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // This entry ties later packets of the connection to the user; without it onPacket closes the
    // connection.
    m_connUser[c.id()] = userId;
    Seat& s = m_seats[userId];
    s.userId = userId;
    s.online = true;
    s.sceneAsked = false;
    // A hand still running keeps its table and chair, so the user returns to it. Otherwise an old
    // seat is forgotten and the user has to queue again.
    if (!s.handStarted) {
      s.table = 0xFFFF;
      s.chair = 0xFFFF;
      s.status = US_FREE;
    }
    seat = &s;
  }
  Body info(16);
  info.u16(2, kTables).u16(4, kChairs);
  send(c, 3, 100, info.bytes());
  send(c, 2, 100, userRecord(userId, a.account, a.nickname, a.gold, a.coupons, a.face, a.gender, seat->table,
                             seat->chair, seat->status));
  if (seat->handStarted) sendBots(c, *seat, false);
  send(c, 1, 102, {});
}

void GameServer::seat(PacketServer::Connection& c, Seat& s) {
  if (s.handStarted) return;  // back into a running hand: already seated by the game login
  if (m_faults.refuseSeat) {
    send(c, 2, 103, {});
    return;
  }
  // A user who already has a table keeps it. New tables are given out in turn, with 0 following
  // 49. The number is for display to the client; games are stored by user id.
  if (s.table == 0xFFFF) {
    std::lock_guard<std::mutex> lock(m_mutex);
    s.table = m_nextTable;
    m_nextTable = static_cast<uint16_t>((m_nextTable + 1) % kTables);
    s.chair = 0;
  }
  s.status = US_SIT;
  s.sceneAsked = false;
  send(c, 2, 101, statusRecord(s.userId, s.table, s.chair, US_SIT));
  sendBots(c, s, true);
  ++m_seated;
  if (m_faults.reconnectMessage) {
    std::string text = utf8ToGb("服务器即将维护，请重新连接");
    Body b(4 + text.size());
    b.u16(0, 0x0008).u16(2, static_cast<uint16_t>(text.size())).raw(4, text.data(), text.size());
    send(c, 10, 100, b.bytes());
  }
  if (m_faults.dropAfterSeat) c.close();
}

// Shows the state of the hand, or status 0 and 16 zero bytes when none is running.
void GameServer::sendScene(PacketServer::Connection& c, Seat& s) {
  uint8_t handStatus = 0;
  std::vector<uint8_t> scene;
  {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    auto it = m_tables.find(s.userId);
    if (s.handStarted && it != m_tables.end() && it->second.game) {
      // Points the table at the present connection, so that after a return the hand's messages
      // reach the client again.
      it->second.connection = c.id();
      handStatus = it->second.game->snapshot(s.chair, &scene);
    }
  }
  if (s.handStarted && handStatus == 0) handStatus = 1;  // dealt, nothing bid yet
  Body status(2);
  status.u8(0, handStatus);
  send(c, 101, 100, status.bytes());
  if (scene.empty()) scene.assign(16, 0);
  send(c, 101, 101, scene);
}

void GameServer::startHand(PacketServer::Connection& c, Seat& s) {
  // Without a seat there is no chair to deal to, and no hand to settle.
  if (s.handStarted || s.table == 0xFFFF) return;
  s.handStarted = true;
  s.status = US_PLAY;
  ++m_hands;
  send(c, 2, 101, statusRecord(s.userId, s.table, s.chair, US_PLAY));
  for (uint16_t i = 0; i < 2; ++i)
    send(c, 2, 101,
         statusRecord(kBotIdBase + s.table * 2u + i, s.table, static_cast<uint16_t>((s.chair + 1 + i) % kChairs),
                      US_PLAY));
  // Marks the account as tied to this server while the hand is unfinished; finishHand clears the
  // mark.
  m_accounts.modify(s.userId, [&](Account& live) {
    live.lockedServer = m_options.serverId;
    live.lockedKind = kGameKind;
    return true;
  });
  // Sent before the game exists, so it reaches the client ahead of the deal.
  send(c, 100, 407, {});
  std::lock_guard<std::mutex> lock(m_tableMutex);
  TableOptions options = m_tableOptions;
  // Derived from the server and its hand count, so a run can be repeated: the seventh hand of
  // server 3 gets 300007.
  options.seed = m_options.serverId * 100000u + m_hands;
  Table& t = m_tables[s.userId];
  // Replaces the user's previous hand. The lock is held until the first messages are out, so the
  // ticker cannot advance a game that has no connection or chair yet.
  t.game = std::make_unique<TableGame>(options);
  t.connection = c.id();
  t.chair = s.chair;
  t.game->setClient(s.chair, true);
  t.game->start();
  flushTable(s.userId, t);
}

// A refused request is counted and logged but does not close the connection, and waiting messages
// are sent either way. Requests for a finished hand are ignored.
void GameServer::onTableMessage(PacketServer::Connection& c, uint16_t sub, const std::vector<uint8_t>& body) {
  uint32_t userId = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connUser.find(c.id());
    if (it == m_connUser.end()) return;
    userId = it->second;
  }
  bool ended = false;
  bool played = false;
  {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    auto it = m_tables.find(userId);
    if (it == m_tables.end() || !it->second.game || it->second.game->finished()) return;
    it->second.connection = c.id();
    if (!it->second.game->onRequest(it->second.chair, sub, body)) {
      ++m_refusals;
      std::fprintf(stderr, "standin game %u: table request 100/%u refused\n", m_options.serverId, sub);
    } else {
      played = sub == SUB_PLAY;
    }
    flushTable(userId, it->second);
    ended = it->second.game->finished();
  }
  // Settled before the drop below, so a closing play still has its result booked.
  if (ended) finishHand(userId);
  if (played) {
    // The drop fault: the play is in, then the connection goes, mid-hand.
    const uint32_t plays = ++m_plays;
    uint32_t at = m_faults.dropAfterPlays.load();
    // The count covers all users of this server, and "at least" lets a limit set late still fire:
    // with 5 plays done, a limit of 2 acts on the sixth. The swap to 0 makes the drop happen once.
    if (at != 0 && plays >= at && m_faults.dropAfterPlays.compare_exchange_strong(at, 0)) {
      std::fprintf(stderr, "standin game %u: dropping connection %llu after %u plays\n", m_options.serverId,
                   static_cast<unsigned long long>(c.id()), plays);
      c.close();
    }
  }
}

void GameServer::onPacket(PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
  if (main == 1 && sub == 2) {
    if (body.size() < 48) return bad(c, "short game login", main, sub, body.size());
    return gameLogin(c, body);
  }
  Seat* s = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connUser.find(c.id());
    if (it != m_connUser.end()) {
      auto si = m_seats.find(it->second);
      if (si != m_seats.end()) s = &si->second;
    }
  }
  if (!s) return bad(c, "request before game login", main, sub, body.size());
  if (main == 2 && sub == 401) {
    if (body.size() < 40) return bad(c, "short queue request", main, sub, body.size());
    Reader r(body);
    return queueRequest(c, *s, static_cast<int32_t>(r.u32(36)));
  }
  // Accepted without an answer; falling through to the end would close the connection.
  if (main == 101 && sub == 1) return;
  if (main == 101 && sub == 558) {
    // Another hand at the same table.
    if (!s->handStarted && s->table != 0xFFFF) startHand(c, *s);
    return;
  }
  if (main == 101 && sub == 2) {
    // One scene per login or seating; repeated requests are ignored.
    if (s->sceneAsked || s->table == 0xFFFF) return;
    s->sceneAsked = true;
    return sendScene(c, *s);
  }
  if (main == 100 && sub == 406) return startHand(c, *s);
  // This and 406 must stand before the general case for 100, which would pass them to the game.
  if (main == 100 && sub == 5004) return;
  if (main == 100) return onTableMessage(c, sub, body);
  bad(c, "unknown command", main, sub, body.size());
}

void GameServer::onDisconnect(PacketServer::Connection& c) {
  uint32_t userId = 0;
  bool keepLock = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_connUser.find(c.id());
    if (it == m_connUser.end()) return;
    userId = it->second;
    m_connUser.erase(it);
    // The user is back on a newer connection: its seat, table and lock are that one's now.
    for (const auto& cu : m_connUser)
      if (cu.second == userId) return;
    auto si = m_seats.find(userId);
    if (si != m_seats.end()) {
      si->second.online = false;
      // A user who leaves in mid-hand keeps the seat, the table and the account's lock while the
      // hand plays on. Otherwise all three are released.
      keepLock = si->second.handStarted;
      if (!keepLock) m_seats.erase(si);
    }
  }
  if (!keepLock) {
    {
      std::lock_guard<std::mutex> lock(m_tableMutex);
      m_tables.erase(userId);
    }
    m_accounts.modify(userId, [&](Account& live) {
      // Returning false writes nothing when the account is not tied to this server.
      if (live.lockedServer != m_options.serverId) return false;
      live.lockedServer = 0;
      live.lockedKind = 0;
      return true;
    });
  }
}

}  // namespace standin
