// What the connection manager needs of the global state and the signed-in user's record, filled in
// by their owners. Unset hooks mean: no locked server, no alternate login server, nothing recorded.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct NetHooks {
  // The signed-in user's locked server: true with kind and id (both not 0) when one is set.
  std::function<bool(uint16_t* kind, uint16_t* id)> lockedServer;
  // Clears the user record's locked server and the global state's connected server.
  std::function<void()> clearLockedServer;
  // Records the game server just connected.
  std::function<void(uint32_t kind, uint32_t serverId)> setConnectedServer;
  // The per-kind online counts of a new server list: cleared, one add per entry, then finished.
  std::function<void()> clearGameOnlineCounts;
  std::function<void(uint16_t kind, uint32_t online)> addGameOnlineCount;
  std::function<void()> gameOnlineCountsFinished;
  // The alternate login server of the configuration reply, to be tried first: true only when
  // its host is not empty, its port not 0 and the login screen is not up.
  std::function<bool(std::string* host, int* port)> alternateLoginServer;
};

NetHooks& netHooks();
