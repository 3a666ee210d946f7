/*
 * Keeps the full server list and, drawn from it, the candidates still to be tried. insertItem
 * fills both; getCurrentServer picks one and records it as current; removeCurrentServer drops the
 * recorded one, so that the next pick moves on. Around this, optional hooks receive the online
 * counts and supply a locked server.
 */
#include "zv_net/CServerListMgr.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "zv_net/NetHooks.h"

NetHooks& netHooks() {
  static NetHooks hooks;
  return hooks;
}

CServerListMgr::CServerListMgr() { std::memset(&m_current, 0, sizeof m_current); }

void CServerListMgr::clearItem() {
  m_servers.clear();
  m_candidates.clear();
}

void CServerListMgr::insertItem(const tagGameServer* entries, unsigned count) {
  NetHooks& h = netHooks();
  if (h.clearGameOnlineCounts) h.clearGameOnlineCounts();
  // With null entries nothing is appended, but the counts are still cleared and the candidates
  // rebuilt.
  for (unsigned i = 0; entries && i < count; ++i) {
    if (h.addGameOnlineCount) h.addGameOnlineCount(entries[i].wKindID, entries[i].dwOnLineCount);
    m_servers.push_back(entries[i]);
  }
  if (h.gameOnlineCountsFinished) h.gameOnlineCountsFinished();
  resetCurrentServer();
}

void CServerListMgr::resetCurrentServer() {
  zge::log("----重置服务器列表-----");
  m_candidates.clear();
  // With a maximum of 560, 499 online has room and 500 does not.
  for (const tagGameServer& s : m_servers) {
    // Unsigned on purpose: a maximum below 60 wraps and counts as having room.
    if (s.wKindID == GAME_KIND_ID && s.dwOnLineCount < static_cast<uint32_t>(s.dwMaxCount - 60u)) m_candidates.push_back(s);
  }
  // Stable, so equally busy servers keep their listed order.
  std::stable_sort(m_candidates.begin(), m_candidates.end(),
                   [](const tagGameServer& a, const tagGameServer& b) { return a.dwOnLineCount > b.dwOnLineCount; });
}

tagGameServer CServerListMgr::checkLockServer() {
  tagGameServer none;
  std::memset(&none, 0, sizeof none);
  NetHooks& h = netHooks();
  uint16_t kind = 0, id = 0;
  if (!h.lockedServer || !h.lockedServer(&kind, &id) || kind == 0 || id == 0) return none;
  for (const tagGameServer& s : m_servers) {
    if (s.wKindID == kind && s.wServerID == id) {
      // The lock serves one pick; while its server is not listed, it stays set for a later list.
      if (h.clearLockedServer) h.clearLockedServer();
      return s;
    }
  }
  return none;
}

tagGameServer CServerListMgr::getCurrentServer() {
  tagGameServer s = checkLockServer();
  // Kind 0 marks that no locked server was found, since checkLockServer refuses a lock with kind
  // 0.
  if (s.wKindID == 0) {
    if (!m_candidates.empty()) {
      s = m_candidates.front();
    } else {
      std::memset(&s, 0, sizeof s);
    }
  }
  m_current = s;
  return s;
}

bool CServerListMgr::removeCurrentServer() {
  if (m_candidates.empty()) {
    zge::log("无可用服务器");
    return false;
  }
  for (const tagGameServer& s : m_candidates) {
    zge::log("原服务器房间号：%d,服务器id%d，最大人数：%lu，在线人数：%lu", s.wKindID, s.wServerID,
             static_cast<unsigned long>(s.dwMaxCount), static_cast<unsigned long>(s.dwOnLineCount));
  }
  for (auto it = m_candidates.begin(); it != m_candidates.end(); ++it) {
    // A locked pick need not be a candidate, in which case the list stays as it is.
    if (it->wServerID == m_current.wServerID) {
      zge::log("移除无效服务器! %d", m_current.wServerID);
      m_candidates.erase(it);
      break;
    }
  }
  return !m_candidates.empty();
}

uint32_t CServerListMgr::getServerOnLineCount() const {
  // Server figures: the sum stops at the largest value instead of wrapping.
  uint64_t sum = 0;
  for (const tagGameServer& s : m_servers) sum += s.dwOnLineCount;
  return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}
