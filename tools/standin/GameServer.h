// The stand-in game server: game login, the room's users, seating with two bots, the game
// status and scene, system messages and the start of a hand. Rules: StandinServers.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "tools/standin/AccountStore.h"
#include "tools/standin/PacketServer.h"
#include "tools/standin/table/TableGame.h"

namespace standin {

using zvstandin::PacketServer;

struct GameServerOptions {
  uint16_t serverId = 1;
  uint16_t port = 0;  // 0: a free port
  uint32_t online = 0;
  uint32_t maximum = 1000;
  bool listening = true;  // false: listed, but refuses connections
  bool noOpponents = false;  // starts GameFaults::noOpponents on
};

// Switches the tests flip to inject faults.
struct GameFaults {
  std::atomic<bool> refuseLogin{false};       // 1/101 with code 6 and a text
  std::atomic<bool> refuseSeat{false};        // 2/103 for 2/401
  std::atomic<bool> reconnectMessage{false};  // 10/100 with the reconnect flag after seating
  std::atomic<bool> dropAfterSeat{false};     // closes the connection after seating
  std::atomic<bool> wrongCheckCode{false};    // the next packet goes out with a bad check code
  // Once the server has taken this many card plays (100/60) from clients, it closes the
  // connection that sent the last one, once; 0: never.
  std::atomic<uint32_t> dropAfterPlays{0};
  // No players of the user's level: a first queue request (2/401, answer 0) gets 10/100 with the
  // match flag 0x0004 and no seat; answer 1 keeps the user waiting unseated, answer 2 (match more
  // widely) seats as usual.
  std::atomic<bool> noOpponents{false};
};

constexpr uint16_t kGameKind = 370;
constexpr uint32_t kBotIdBase = 900000;

class GameServer {
 public:
  GameServer(AccountStore& accounts, const GameServerOptions& options, uint32_t keepAliveMs);
  ~GameServer();
  // Stepped (set before start): no io thread and no ticker; the owner calls step().
  void setStepped(bool on) { m_stepped = on; }
  bool start();
  void stop();
  // Stepped mode: the sockets' ready work, then `seconds` for the keep-alives and every table.
  void step(double seconds);
  // The port it listens on (or, for a refusing server, the closed port it is listed with).
  uint16_t port() const { return m_port; }
  const GameServerOptions& options() const { return m_options; }
  GameFaults& faults() { return m_faults; }
  // The options of the hands started from now on (the seed stays the server's own); tests and
  // the demo shorten the bots' delay so that a whole hand takes seconds.
  void setTableOptions(const TableOptions& options);
  PacketServer& packets() { return m_server; }
  // Users seated so far (tests).
  uint32_t seatedCount() const { return m_seated; }
  uint32_t handsStarted() const { return m_hands; }

  // Main 100 from a seated client: handed to the table game of the user's table.
  void onTableMessage(PacketServer::Connection& c, uint16_t sub, const std::vector<uint8_t>& body);
  // Hands finished so far (tests).
  uint32_t handsFinished() const { return m_finished; }
  // Client requests the table game refused (tests).
  uint32_t tableRefusals() const { return m_refusals; }
  // Card plays (100/60) taken from clients so far; what GameFaults::dropAfterPlays counts.
  uint32_t playsTaken() const { return m_plays; }
  // The answers of the queue requests (2/401) taken so far, in order (tests).
  std::vector<int32_t> queueAnswers();

  // The hand at a user's table as the server sees it (tests and the demo); false when none.
  struct HandRecord {
    bool finished = false;
    uint16_t chair = 0xFFFF;   // the user's chair
    int32_t goldChange = 0;    // the user's result, table fee taken (once finished)
    uint16_t banker = 0xFFFF;
    uint8_t trump = 0;
    int contract = 0;
    int points = 0;            // the catchers' points, bottom bonus included at the end
    int tricks = 0;
    bool bankerWon = false;
    bool conceded = false;
    std::vector<std::string> story;
  };
  bool handRecord(uint32_t userId, HandRecord* out);

 private:
  struct Seat {
    uint32_t userId = 0;
    uint16_t table = 0xFFFF;
    uint16_t chair = 0xFFFF;
    uint8_t status = 1;
    bool sceneAsked = false;
    bool handStarted = false;
    bool online = false;
  };
  void onPacket(PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body);
  void onDisconnect(PacketServer::Connection& c);
  bool send(PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body);
  void bad(PacketServer::Connection& c, const char* what, uint16_t main, uint16_t sub, size_t size);
  void gameLogin(PacketServer::Connection& c, const std::vector<uint8_t>& body);
  void seat(PacketServer::Connection& c, Seat& s);
  void queueRequest(PacketServer::Connection& c, Seat& s, int32_t answer);
  void sendScene(PacketServer::Connection& c, Seat& s);
  void startHand(PacketServer::Connection& c, Seat& s);
  std::vector<uint8_t> userRecord(uint32_t userId, const std::string& account, const std::string& nick, int32_t gold,
                                  int32_t coupons, uint16_t face, uint8_t gender, uint16_t table, uint16_t chair,
                                  uint8_t status) const;
  std::vector<uint8_t> statusRecord(uint32_t userId, uint16_t table, uint16_t chair, uint8_t status) const;
  void sendBots(PacketServer::Connection& c, const Seat& s, bool arriving);
  // One hand of one user's table; guarded by m_tableMutex.
  struct Table {
    std::unique_ptr<TableGame> game;
    uint64_t connection = 0;
    uint16_t chair = 0;
  };
  // Sends what the table game queued for the client's chair; the bots' messages go nowhere.
  void flushTable(uint32_t userId, Table& t);
  void finishHand(uint32_t userId);
  void tickLoop();
  void tickTables(double seconds);

  AccountStore& m_accounts;
  GameServerOptions m_options;
  uint32_t m_keepAliveMs;
  GameFaults m_faults;
  TableOptions m_tableOptions;
  PacketServer m_server;
  uint16_t m_port = 0;
  std::mutex m_mutex;
  std::map<uint64_t, uint32_t> m_connUser;  // connection id -> user id
  std::map<uint32_t, Seat> m_seats;         // user id -> seat
  uint16_t m_nextTable = 0;
  std::atomic<uint32_t> m_seated{0};
  std::atomic<uint32_t> m_hands{0};
  std::atomic<uint32_t> m_finished{0};
  std::atomic<uint32_t> m_refusals{0};
  std::mutex m_tableMutex;
  std::map<uint32_t, Table> m_tables;  // user id -> the hand at that user's table
  std::atomic<bool> m_ticking{false};
  std::thread m_ticker;
  bool m_stepped = false;
  std::atomic<uint32_t> m_plays{0};
  std::mutex m_answerMutex;
  std::vector<int32_t> m_queueAnswers;
};

}  // namespace standin
