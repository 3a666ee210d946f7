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
};

// Configuration, registration (or login when the account exists), server list, game server,
// seat, first game messages; one readable line per step. True when seated at a table of three.
bool runRoad(const RoadOptions& options, const std::function<void(const std::string&)>& print);

}  // namespace zvtest
