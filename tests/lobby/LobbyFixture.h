// The lobby on the headless engine: a signed-in user, one packet server on loopback that is both
// the login server (the settings point at it) and the only game server of the list, the HTTP
// client recording every request until the test answers it, and the screens around the lobby
// (table, login, hall) as named bare scenes.
#pragma once
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "lobby/RoomLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Http.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Person.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "tools/standin/PacketServer.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

namespace lobbytest {

// Runs the client and its packet server in step on virtual time. SetUp wires the settings,
// recorders and screen slots, a test then changes globals such as the channel name and calls
// showLobby, and frames() moves engine and server forward together. What happens is collected in
// vectors and counters that tests compare before and after an action. HTTP requests wait until a
// test answers them through respond(). TearDown takes the lobby off before it closes the socket,
// the HTTP client and the server under it.
struct Packet {
  // Tells the login connection's packets from the game connection's, since one server takes both.
  uint64_t conn;
  uint16_t main, sub;
  std::vector<uint8_t> body;
};

class LobbyTest : public zvtest::ZvTest {
 protected:
  // Several tests spell this id out in the URLs they expect (userid=10001), so both change
  // together.
  static constexpr uint32_t kMe = 10001;

  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    zge::Log::setCapture(true);
    auto http = std::make_unique<zge::RecordingHttpClient>();
    // The raw pointer is taken before the move gives the client away. It is borrowed: nothing may
    // use it once TearDown has installed null.
    m_http = http.get();
    zge::HttpClient::install(std::move(http));
    // The server is stepped from frames() with the engine's own interval, so a count of frames
    // decides how far both sides get.
    m_server.setStepped(true);
    m_server.setKeepAliveInterval(std::chrono::milliseconds(5000));
    m_server.setOnConnect([this](zvstandin::PacketServer::Connection&) { ++connections; });
    m_server.setHandler([this](zvstandin::PacketServer::Connection& c, uint16_t main, uint16_t sub,
                               const std::vector<uint8_t>& body) { received.push_back({c.id(), main, sub, body}); });
    // Port 0 asks for any free port, so the login port setting can only be written after the
    // start, from port().
    ASSERT_TRUE(m_server.start(0));
    zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
    zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, m_server.port());
    for (auto slot : {ScreenRegistry::LoginScene, ScreenRegistry::HallScene}) {
      // The closure copies a pointer to a string literal, which outlives both the loop and the
      // registry's use of it.
      const char* name = slot == ScreenRegistry::LoginScene ? "login" : "hall";
      ScreenRegistry::set(slot, [name] { return named(name); });
    }
    ScreenRegistry::set(ScreenRegistry::TableScene, [this] {
      ++tablesBuilt;
      return named("table");
    });
    // Every dialog the lobby opens is a plain recorded node unless a test says otherwise.
    for (const char* name : {"RechargeLayer", "TaskTishiBox", "TaskAndActivityDialogBase", "ActivityDialog",
                             "NewTaskDialog", "LuckDrawDialog", "JinBiChouJiangDialog", "ShareDialog",
                             "RecreationHallDialog", "BiSaiChangDialog", "SetRoomUserInfoDlg", "UISoonRechageDlg",
                             "PainfulBankruptcyDialog", "CanTongJiangJiDialog", "UIGiftDlg", "UILevelUpDlg",
                             "UILevelDownDlg", "UILevelPochanDlg", "UILevelReliefDlg", "ZVDaoJuBao", "ZVXiaoDianDH"})
      DialogRegistry::clear(name);
    // These are globals that tests overwrite, so the common starting values are written again for
    // each test.
    sSDKName = "lenovo";
    iWeiXinConfigType = 0;
    g_GlobalUnits.m_nlFlagInto = 1;
    g_GlobalUnits.m_nFeatureWord = 0;
    g_GlobalUnits.m_lBankruptcyLine = 1000;
    // 50000 gold lies well above the bankruptcy line of 1000; tests of relief sign in again with
    // less.
    signIn(50000);
  }
  void TearDown() override {
    // Two frames let the scene change take place while the dispatch, HTTP client and server that
    // the lobby uses still exist.
    zge::Director::getInstance()->replaceScene(named("after"));
    frames(2);
    EntityMgr::instance()->getDispatch()->closeCurrentSocket();
    EntityMgr::instance()->createActor()->getRoomFrame()->reset();
    zge::HttpClient::install(nullptr);
    m_server.stop();
    zge::Log::setCapture(false);
    ZvTest::TearDown();
  }

  static zge::Scene* named(const char* name) {
    zge::Scene* s = zge::Scene::create();
    s->setName(name);
    return s;
  }
  static zge::Scene* running() { return zge::Director::getInstance()->getRunningScene(); }
  // Null when the running scene holds no RoomLayer, which is how tests see that the lobby has been
  // left.
  static RoomLayer* lobby() {
    zge::Scene* s = running();
    if (!s) return nullptr;
    for (zge::Node* c : s->getChildren())
      if (auto* r = dynamic_cast<RoomLayer*>(c)) return r;
    return nullptr;
  }

  // The record starts zeroed, so copying at most size - 1 bytes leaves each text terminated. Call
  // it again before showLobby to enter with other gold.
  void signIn(int32_t gold) {
    auto* u = new tagGlobalUserData{};
    u->dwUserID = kMe;
    u->wFaceID = 3;
    u->cbGender = 1;
    u->lGold = gold;
    u->lCoupons = 1234;
    u->lAge = 30;
    std::strncpy(u->szAccount, "carol", sizeof u->szAccount - 1);
    std::strncpy(u->szNickName, "卡萝", sizeof u->szNickName - 1);
    std::strncpy(u->szLocation, "湖南省长沙市", sizeof u->szLocation - 1);
    g_GlobalUnits.setGolbalUserData(u);
  }
  // The packet server as the one game server of the list.
  void listGameServer() {
    tagGameServer entry{};
    entry.wKindID = 370;
    entry.wServerID = 7;
    entry.wServerPort = m_server.port();
    entry.dwServerAddr = htonl(INADDR_LOOPBACK);
    entry.dwOnLineCount = 10;
    entry.dwMaxCount = 1000;
    // The entry goes straight to the dispatch's handler with no packet sent, so no frames are
    // needed to deliver it.
    const CMD_Command cmd{2, 103};
    EntityMgr::instance()->getDispatch()->onSocketMainServerList(&cmd, &entry, sizeof entry);
  }

  // A dialog slot that records what it was opened with and returns a named node.
  void fakeDialog(const std::string& name, bool* shown = nullptr) {
    // The slot keeps the address of the flag, not its value: a test can flip it later, but it must
    // outlive the slot. Null reads as not shown.
    DialogRegistry::set(
        name,
        [this, name](const DialogArgs& a) {
          opened.push_back({name, a.kind, a.url});
          zge::Node* n = zge::Node::create();
          n->setName("dialog-" + name);
          return n;
        },
        [shown] { return shown && *shown; });
  }

  // A failed assertion leaves only this helper, not the calling test. The two frames let the new
  // scene take over.
  void showLobby() {
    zge::Scene* s = RoomLayer::scene();
    ASSERT_NE(s, nullptr);
    zge::Director::getInstance()->replaceScene(s);
    frames(2);
  }

  // The engine steps before the server, so the answer to a packet sent in this frame reaches the
  // client in the next one at the earliest.
  void frames(int n) {
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    for (int i = 0; i < n; ++i) {
      zge::VirtualTime::stepFrame();
      m_server.step(dt);
    }
  }
  void seconds(double s) {
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    // Rounds a part of a frame up: at 60 frames a second, 2.21 s is 132.6 frames and becomes 133.
    frames(static_cast<int>(s / dt + 0.999));
  }

  // Requests still waiting whose URL holds the text.
  int pending(const std::string& part) const {
    int n = 0;
    for (const zge::HttpRequest& r : m_http->pending())
      if (r.url.find(part) != std::string::npos) ++n;
    return n;
  }
  std::string pendingUrl(const std::string& part) const {
    for (const zge::HttpRequest& r : m_http->pending())
      if (r.url.find(part) != std::string::npos) return r.url;
    return {};
  }
  // The two frames let the reply's effects reach the screen before the caller checks them.
  bool respond(const std::string& part, const std::string& body, long status = 200) {
    const bool ok = m_http->respond(part, status, body);
    frames(2);
    return ok;
  }
  // Counts from the start of the test, so callers take a value before the action and compare.
  int count(uint16_t main, uint16_t sub) const {
    int n = 0;
    for (const Packet& p : received)
      if (p.main == main && p.sub == sub) ++n;
    return n;
  }

  struct Opened {
    std::string name;
    int kind;
    std::string url;
  };
  std::vector<Opened> opened;
  std::vector<Packet> received;
  int connections = 0;
  int tablesBuilt = 0;
  zge::RecordingHttpClient* m_http = nullptr;
  zvstandin::PacketServer m_server;
  zge::Person person;
};

}  // namespace lobbytest
