// The game servers the login server lists, and the order they are tried in.
#pragma once
#include <vector>

#include "zv_net/NetDefine.h"

class CServerListMgr {
 public:
  CServerListMgr();
  void clearItem();
  // Replaces nothing by itself: appends the entries, updates the online counts, then resets the
  // candidates. The main-2 handler calls clearItem() first.
  void insertItem(const tagGameServer* entries, unsigned count);
  // Candidates: this game's servers with room (online below maximum - 60), busiest first.
  void resetCurrentServer();
  // The user's locked server when it is listed (clearing the lock), else a zeroed entry.
  tagGameServer checkLockServer();
  // The locked server, else the first candidate, else a zeroed entry (port 0).
  tagGameServer getCurrentServer();
  // Drops the current server from the candidates; true while candidates remain.
  bool removeCurrentServer();
  uint32_t getServerOnLineCount() const;

  const std::vector<tagGameServer>& servers() const { return m_servers; }
  const std::vector<tagGameServer>& candidates() const { return m_candidates; }
  const tagGameServer& currentServer() const { return m_current; }

 private:
  tagGameServer m_current;
  std::vector<tagGameServer> m_servers;
  std::vector<tagGameServer> m_candidates;
};
