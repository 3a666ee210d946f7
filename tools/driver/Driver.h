// A headless player: registers, logs in, fetches the configuration and the server list, enters
// a game server and is seated, and plays whole hands at the table (TablePlayer), all through the
// real client code, stepping frames while the servers answer.
//
// The pace decides how frames follow each other and what the waits count:
// - Threaded (default): servers in this process on their own threads; a virtual frame, then 1 ms
//   of real time for them to answer; waits count real seconds.
// - Stepped: servers in this process stepped by the frame hook after every frame, on the same
//   virtual clock; frames back to back and nothing sleeps; waits count virtual seconds.
// - RealTime: a server outside; frames at the animation interval of the real clock; waits count
//   real seconds.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "core/GlobalUserData.h"
#include "platform/engine/Ref.h"
#include "tools/driver/TablePlayer.h"

namespace zvtest {

class Driver : public BaseObject, public zge::Ref {
 public:
  // `trace` receives one short readable line per step (the demo prints them). Unless
  // `entryScreens`, a splash, loading or login screen on its way is replaced by a bare scene: it
  // would talk to the login server beside the driver.
  explicit Driver(std::function<void(const std::string&)> trace = nullptr, bool entryScreens = false);
  ~Driver() override;

  enum class Pace { Threaded, Stepped, RealTime };
  // The hook (Stepped) gets each frame's time after the frame.
  void setPace(Pace pace, std::function<void(double)> frameHook = nullptr);
  Pace pace() const { return m_pace; }
  // One frame at the pace.
  void frame();
  // Seconds on the pace's clock (only differences mean anything).
  double now() const;
  // Frames for that many seconds on the pace's clock.
  void pause(double seconds);

  // Where the login server is (a setting the connection manager reads); false when the settings
  // store did not take it.
  bool setLoginServer(const std::string& host, uint16_t port);
  // "host:port" of it, for messages.
  std::string loginServer() const;

  // Each step waits (stepping frames) until its answer arrives or `seconds` pass (pace's clock).
  bool registerAccount(const std::string& account, const std::string& password, double seconds = 5);
  bool login(const std::string& account, const std::string& password, double seconds = 5);
  bool fetchConfig(double seconds = 5);
  // Connects to a game server (the locked one first), logs in, waits until seated with the
  // table's users known and the scene asked for.
  bool enterGame(double seconds = 5);
  // Leaves the game server and forgets the room.
  void leaveGame();

  // The headless table (created on first use; its trace is the driver's).
  TablePlayer& table();
  // Opens a fresh table, then enters the game: the table takes the hand from its first message.
  bool enterTable(double seconds = 5);
  // Steps frames until the table has handled the end-of-hand record. Every time the game
  // connection drops it opens a fresh table and enters the game again (the locked server first),
  // up to `attemptsPerDrop` tries a second apart; the hand goes on from the server's snapshot.
  bool playHand(double seconds = 60, int attemptsPerDrop = 3);
  // The next hand at the same table, as the result screen's continue: a fresh table and 101/558.
  bool nextHand();
  int reconnections() const { return m_reconnections; }

  // Steps frames until the predicate holds or `seconds` pass on the pace's clock.
  bool pump(const std::function<bool()>& done, double seconds);

  // What the steps saw.
  std::string lastError() const;
  const tagGlobalUserData& user() const;
  bool loggedIn() const { return m_loginDone; }
  bool loginFailed() const { return m_loginFailed; }
  bool configDone() const { return m_configDone; }
  const std::vector<uint32_t>& tableEvents() const { return m_tableEvents; }
  std::vector<uint32_t> tableUsers() const;
  uint32_t connectedServerId() const;
  int returnCode() const;
  int32_t gold() const { return user().lGold; }
  int thresholdsSeen() const;
  size_t serverCount() const;
  bool reconnectAsked() const { return m_reconnectAsked; }
  bool networkShut() const { return m_networkShut; }

  void onRegisterFailed(const RegisterFailedArg& arg);
  void onRegisterDone();
  void onTableUser(const TableUserArg& arg);
  void onNote(zge::Ref* object);
  void onLoginFail(zge::Ref*);
  void onLoginFinish(zge::Ref*);
  void onConfigFinish(zge::Ref*);
  void onReconnect(zge::Ref*);
  void onNetworkShut(zge::Ref*);

 private:
  void say(const std::string& line);
  bool connectLogin();

  std::function<void(const std::string&)> m_trace;
  Pace m_pace = Pace::Threaded;
  std::function<void(double)> m_frameHook;
  double m_steppedSeconds = 0;
  std::chrono::steady_clock::time_point m_nextFrame{};
  std::string m_host = "127.0.0.1";
  uint16_t m_port = 9001;
  bool m_registerDone = false, m_registerFailed = false;
  bool m_loginDone = false, m_loginFailed = false, m_configDone = false;
  bool m_reconnectAsked = false, m_networkShut = false;
  std::string m_lastError;
  std::vector<uint32_t> m_tableEvents;
  zge::RefPtr<TablePlayer> m_table;
  int m_reconnections = 0;
};

}  // namespace zvtest
