// The client's main road against servers that speak the protocol: by default the embedded
// stand-ins on loopback. Needs a started client (zvRendererInit) and a virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zvtest {

struct RoadOptions {
  std::string loginHost;    // empty: start the embedded stand-in servers
  uint16_t loginPort = 0;   // with a host: the login server's port (0: 9001)
  std::string account = "demo";
  std::string password = "demo-pw";
  int hands = 1;            // whole hands to play once seated (0: stop when the hand has started)
  double botDelay = 0.1;    // the embedded servers' bots think this long (seconds)
  double handSeconds = 60;  // real time allowed for one hand
};

// What the road saw.
struct RoadReport {
  bool seated = false;
  int handsPlayed = 0;
  int refusals = 0;        // table messages and snapshots the client refused
  int serverRefusals = 0;  // client requests the embedded table refused
  int32_t goldBefore = 0;  // before the first hand
  int32_t goldAfter = 0;   // after the last hand
  bool goldAgrees = true;  // after every hand the client's gold is the server's
};

// Configuration, registration (or login when the account exists), server list, game server,
// seat, then `hands` whole hands (or the first game messages); one readable line per step.
// True when seated at a table of three and every hand asked for was played to its end.
bool runRoad(const RoadOptions& options, const std::function<void(const std::string&)>& print,
             RoadReport* report = nullptr);

}  // namespace zvtest
