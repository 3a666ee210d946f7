// The client's main road against servers that speak the protocol: by default the embedded
// stand-ins on loopback. Needs a started client (zvRendererInit).
//
// Clocks: the embedded stand-ins are stepped from the frame loop on the one virtual clock (it
// must be installed), so nothing sleeps and a hand costs only its CPU. With a login host the
// frames follow the real clock, as the servers outside do.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

// The named roads: "main" (start, login, seat, hands) and "bad-login" (the account, then a login
// with a wrong password, which ends the road with the login refusal).
const std::vector<std::string>& roadScenarios();

struct RoadOptions {
  std::string loginHost;    // empty: start the embedded stand-in servers
  // With a login host: the web services' "http://HOST:PORT" the lobby and the rewards ask (empty:
  // the settings' own).
  std::string webBase;
  uint16_t loginPort = 0;   // with a host: the login server's port (0: 9001)
  std::string account = "demo";
  std::string password = "demo-pw";
  int hands = 1;            // whole hands to play once seated (0: stop when the hand has started)
  // Seconds a server's bot takes a move: the embedded servers' setting; with a login host what
  // the outside server is expected to take (it sizes the default time per hand).
  double botDelay = 0.1;
  double handSeconds = 0;   // time allowed for one hand on the run's clock (0: handSecondsFor)
  int attempts = 3;         // tries of the configuration, the login and the seating
  double retryPause = 1;    // seconds between two tries
  std::string scenario = "main";  // one of roadScenarios()
  // Start through the splash, loading and login screens by touches (EntryTouchPlayer), which
  // add the steps "opening", "loading", "login-screen", "registration" or "login", and "hall"
  // when the login leads there; false: the headless configuration, registration and login.
  bool entryScreens = false;
  // With the screens: type `account` and `password` into the login screen's boxes in place of
  // what the device remembers.
  bool typeAccount = false;
  // The hands on the real table scene, entered as the lobby does and played by touches alone;
  // false: the headless table (TablePlayer). The touch road's steps add "deal", "bidding",
  // "trump", "bury", "trick" and "final-trick" (first hand only), and "leaving" before the road
  // lets go of the table scene.
  bool byTouch = false;
  // Called as each step is reached ("config", "login", "login-refused", "seated",
  // "hand-started", "hand-N"), before the road goes on.
  std::function<void(const std::string& step)> onStep;
};

// The default time for one hand: the client's paced queue and the bots' moves, with room to spare.
double handSecondsFor(double botDelay);

// What the road saw.
struct RoadReport {
  bool seated = false;
  int handsPlayed = 0;
  int refusals = 0;        // table messages and snapshots the client refused
  int serverRefusals = 0;  // client requests the embedded table refused
  int32_t goldBefore = 0;  // before the first hand
  int32_t goldAfter = 0;   // after the last hand
  bool goldAgrees = true;  // after every hand the client's gold is the server's
  std::string failure;     // why the road stopped short (empty when it did not)
};

// Configuration, registration (or login when the account exists), server list, game server,
// seat, then `hands` whole hands (or the first game messages); one readable line per step.
// True when seated at a table of three and every hand asked for was played to its end.
bool runRoad(const RoadOptions& options, const std::function<void(const std::string&)>& print,
             RoadReport* report = nullptr);

}  // namespace zvtest
