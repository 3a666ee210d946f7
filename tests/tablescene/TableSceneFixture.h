// The table scene on the headless engine, seated at a game server of the test: the stand-ins'
// packet server on loopback, stepped with the client's frames on the one virtual clock. The
// server records every packet the client sends and sends what the test scripts; with a hand
// attached it runs the stand-in table game for the client's chair, with bots in the other two.
//
// The client reaches the server as the lobby does: a server list, connectGameServer, the own
// room record, then "GOTO_GAME".
#pragma once
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "table/TRQUserInfoFromSprite.h"
#include "tools/standin/PacketServer.h"
#include "tools/standin/StandinWire.h"
#include "tools/standin/table/TableGame.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

namespace tablescene {

struct Packet {
  uint16_t main, sub;
  std::vector<uint8_t> body;
};

class ScriptedServer {
 public:
  // Keep-alives every few seconds keep the client's 30 s watchdog quiet; 0: none.
  explicit ScriptedServer(int keepAliveMs = 5000) {
    m_server.setStepped(true);
    m_server.setKeepAliveInterval(std::chrono::milliseconds(keepAliveMs));
    m_server.setOnConnect([this](zvstandin::PacketServer::Connection& c) { m_conn = c.id(); });
    m_server.setHandler([this](zvstandin::PacketServer::Connection& c, uint16_t main, uint16_t sub,
                               const std::vector<uint8_t>& body) {
      m_conn = c.id();
      received.push_back({main, sub, body});
      // The table's requests go to the hand; the room's own main-100 answers (406, 5004) do not.
      if (main == 100 && m_game && sub != 406 && sub != 5004 && !m_game->onRequest(m_chair, sub, body)) ++refusals;
      if (onPacket) onPacket(main, sub, body);
    });
  }
  ~ScriptedServer() { m_server.stop(); }
  bool start() { return m_server.start(0); }
  uint16_t port() const { return m_server.port(); }

  void step(double dt) {
    m_server.step(0);
    if (m_game) {
      m_game->tick(dt);
      flushHand();
    }
    m_server.step(dt);
  }
  bool send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body = {}) {
    auto c = m_server.connection(m_conn);
    return c && c->send(main, sub, body.data(), body.size());
  }
  template <typename T>
  bool sendRecord(uint16_t sub, const T& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return send(100, sub, std::vector<uint8_t>(p, p + sizeof(T)));
  }
  void closeClient() {
    if (auto c = m_server.connection(m_conn)) c->close();
  }
  int count(uint16_t main, uint16_t sub) const {
    return static_cast<int>(std::count_if(received.begin(), received.end(),
                                          [&](const Packet& p) { return p.main == main && p.sub == sub; }));
  }
  const Packet* last(uint16_t main, uint16_t sub) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->main == main && it->sub == sub) return &*it;
    return nullptr;
  }

  // A hand of the stand-in table game with the client in `chair`.
  standin::TableGame& hostHand(const standin::TableOptions& o, uint16_t chair) {
    m_game.reset(new standin::TableGame(o));
    m_chair = chair;
    m_game->setClient(chair, true);
    m_game->start();
    flushHand();
    return *m_game;
  }
  standin::TableGame* game() { return m_game.get(); }
  // What the game queued for the client goes out; the bots' messages go nowhere. While held, the
  // client's messages wait in the game.
  void flushHand() {
    if (!m_game || m_holdHand) return;
    for (const standin::TableMessage& m : m_game->takeOutgoing())
      if (m.seat == m_chair) send(100, m.sub, m.body);
  }
  void holdHand(bool on) { m_holdHand = on; }

  std::vector<Packet> received;
  int refusals = 0;  // table requests the hand refused
  std::function<void(uint16_t, uint16_t, const std::vector<uint8_t>&)> onPacket;

 private:
  zvstandin::PacketServer m_server;
  uint64_t m_conn = 0;
  std::unique_ptr<standin::TableGame> m_game;
  uint16_t m_chair = 0;
  bool m_holdHand = false;
};

// Who took which game message, and when (frame numbers of the director).
class GameMessageProbe : public BaseObject {
 public:
  GameMessageProbe() {
    GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(GameMessageProbe::onMessage));
  }
  ~GameMessageProbe() override {
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(GameMessageProbe::onMessage));
  }
  void onMessage(const GameMessageArg& m) {
    arrivals.push_back({m.wSubCmdID, zge::Director::getInstance()->getTotalFrames()});
  }
  struct Arrival {
    uint16_t sub;
    uint64_t frame;
  };
  std::vector<Arrival> arrivals;
};

// 2/100: a user arriving, in the game server's record layout.
inline std::vector<uint8_t> userRecord(uint32_t id, const std::string& nick, int32_t gold, uint16_t face,
                                       uint8_t gender, uint16_t table, uint16_t chair, uint8_t status,
                                       const std::string& location = "湖南省长沙市") {
  standin::Body b(152);
  b.u16(0, face).u32(4, id).u8(28, gender).u16(32, table).u16(34, chair).u8(36, status);
  b.i32(44, gold).i32(48, 0);
  b.ext(3, "acc" + std::to_string(id) + '\0')
      .ext(11, standin::utf8ToGb(nick) + '\0')
      .ext(306, standin::utf8ToGb(location) + '\0')
      .extEnd();
  return b.bytes();
}
// 2/101: a user's table, chair and status.
inline std::vector<uint8_t> statusRecord(uint32_t id, uint16_t table, uint16_t chair, uint8_t status) {
  standin::Body b(12);
  b.u32(0, id).u16(4, table).u16(6, chair).u8(8, status);
  return b.bytes();
}
template <typename T>
std::vector<uint8_t> bytesOf(const T& record) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

class TableSceneTest : public zvtest::ZvTest {
 protected:
  static constexpr uint32_t kMe = 10001;
  static constexpr uint32_t kLeftBot = 900001;
  static constexpr uint32_t kRightBot = 900002;
  static constexpr uint16_t kTable = 5;

  explicit TableSceneTest(int keepAliveMs = 5000) : server(keepAliveMs) {}

  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return named("lobby"); });
    ScreenRegistry::set(ScreenRegistry::LoginScene, [] { return named("login"); });
    signIn("湖南省长沙市");
    ASSERT_TRUE(server.start());
    showLobby();
  }
  void TearDown() override {
    zge::Director::getInstance()->replaceScene(named("after"));
    stepFrames(2);
    room()->reset();
    ZvTest::TearDown();
  }

  static zge::Scene* named(const char* name) {
    zge::Scene* s = zge::Scene::create();
    s->setName(name);
    return s;
  }
  static MsgDispatch* dispatch() { return EntityMgr::instance()->getDispatch(); }
  static RoomFrame* room() { return EntityMgr::instance()->createActor()->getRoomFrame(); }
  static zge::Scene* running() { return zge::Director::getInstance()->getRunningScene(); }
  static SceneControl* table() { return dynamic_cast<SceneControl*>(running()); }
  static SceneView* view() { return table() ? table()->getSceneView() : nullptr; }

  void signIn(const std::string& location, int32_t coupons = 1234) {
    auto* u = new tagGlobalUserData{};
    u->dwUserID = kMe;
    u->wFaceID = 3;
    u->cbGender = 1;
    u->lGold = 50000;
    u->lCoupons = coupons;
    std::strncpy(u->szAccount, "carol", sizeof u->szAccount - 1);
    std::strncpy(u->szNickName, "卡萝", sizeof u->szNickName - 1);
    std::strncpy(u->szLocation, location.c_str(), sizeof u->szLocation - 1);
    g_GlobalUnits.setGolbalUserData(u);
  }

  void showLobby() {
    zge::Director::getInstance()->replaceScene(named("lobby"));
    frames(1);
  }

  // One frame of the client, then the server's turn on the same clock.
  void frames(int n) {
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    for (int i = 0; i < n; ++i) {
      zge::VirtualTime::stepFrame();
      server.step(dt);
    }
  }
  void seconds(double s) {
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    frames(static_cast<int>(s / dt + 0.999));
  }
  bool until(const std::function<bool()>& done, double maxSeconds) {
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    for (double t = 0; t <= maxSeconds; t += dt) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  // As the lobby's quick start: the server list, the connection, the own room record.
  bool connectAsLobby(uint16_t chairHint = 0xFFFF) {
    (void)chairHint;
    tagGameServer entry{};
    entry.wKindID = 370;
    entry.wServerID = 7;
    entry.wServerPort = server.port();
    entry.dwServerAddr = htonl(INADDR_LOOPBACK);
    entry.dwOnLineCount = 10;
    entry.dwMaxCount = 1000;
    const CMD_Command cmd{2, 103};
    dispatch()->onSocketMainServerList(&cmd, &entry, sizeof entry);
    dispatch()->resetGameServerList();
    if (!dispatch()->connectGameServer()) return false;
    const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
    tagUserData me{};
    me.dwUserID = u->dwUserID;
    me.wFaceID = u->wFaceID;
    me.cbGender = u->cbGender;
    me.lGold = u->lGold;
    me.wTableID = 0xFFFF;
    me.wChairID = 0xFFFF;
    me.cbUserStatus = US_FREE;
    std::memcpy(me.szAccount, u->szAccount, sizeof me.szAccount);
    std::memcpy(me.szNickName, u->szNickName, sizeof me.szNickName);
    std::memcpy(me.szLocation, u->szLocation, sizeof u->szLocation);
    room()->setMeUserItem(&me);
    frames(1);
    return true;
  }
  void gotoGame() {
    zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
    frames(2);
  }
  // The server seats the player at `chair` and two bots beside: the left one on the next chair.
  void seatAt(uint16_t chair, uint8_t botStatus = US_SIT) {
    server.send(2, 101, statusRecord(kMe, kTable, chair, US_SIT));
    server.send(2, 100, userRecord(kLeftBot, "左边", 100000, 21, 0, 0xFFFF, 0xFFFF, US_FREE));
    server.send(2, 101, statusRecord(kLeftBot, kTable, static_cast<uint16_t>((chair + 1) % 3), botStatus));
    server.send(2, 100, userRecord(kRightBot, "右边", 200000, 22, 0, 0xFFFF, 0xFFFF, US_FREE));
    server.send(2, 101, statusRecord(kRightBot, kTable, static_cast<uint16_t>((chair + 2) % 3), botStatus));
    frames(3);
  }
  // From the lobby to a seat at the table.
  void enterAndSit(uint16_t chair = 1) {
    ASSERT_TRUE(connectAsLobby());
    gotoGame();
    ASSERT_NE(nullptr, table());
    seatAt(chair);
  }

  static int promptsOfType(int type, zge::Node* root = nullptr) {
    int n = 0;
    zge::findNode(
        [&](zge::Node* node) {
          auto* box = dynamic_cast<PromptBox*>(node);
          if (box && box->getPromptType() == type) ++n;
          return false;
        },
        root);
    return n;
  }
  // An image button takes touches at its origin.
  static bool tapButton(ImageButton* b) {
    if (!b) return false;
    zge::tapAt(b->convertToWorldSpace(zge::Vec2()));
    return true;
  }
  static PromptBox* firstPrompt() {
    return dynamic_cast<PromptBox*>(zge::findNode([](zge::Node* n) { return dynamic_cast<PromptBox*>(n) != nullptr; }));
  }
  static int logCount(const std::string& needle) {
    int n = 0;
    for (const std::string& line : zge::Log::captured())
      if (line.find(needle) != std::string::npos) ++n;
    return n;
  }

  ScriptedServer server;
};

}  // namespace tablescene
