/*
 * Keeps one of two sockets live, chosen by m_loginState, and turns its byte stream into events. A
 * scheduled poll drives the live socket; the bytes it reads come back through the socket-data
 * event, are gathered in m_recvBuffer, cut into packets by the length in the head, deciphered and
 * routed by connection and main command. Both connections share that buffer and the watchdog
 * times, so a connect must set the state first, then empty the buffer, and restart the watchdog
 * once it succeeds. Game connects walk the server list until one candidate answers or none is
 * left.
 */
#include "zv_net/MsgDispatch.h"

#include <arpa/inet.h>
#include <cstring>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Storage.h"
#include "zv_net/NetHooks.h"

const char* const kLoginHostKey = "ZV_LOGIN_HOST";
const char* const kLoginPortKey = "ZV_LOGIN_PORT";

namespace {

constexpr uint16_t kServerListEntry = sizeof(tagGameServer);

}  // namespace

MsgDispatch::MsgDispatch() : m_msgArg(new GBEventArg()) {
  std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
  GBEvent::instance()->regist(GBEVENT_SOCKET_DATA, this, GBEVENT_ARG_HANDLER(MsgDispatch::onEventSocketRecv));
  zge::Director::getInstance()->getScheduler()->schedule(schedule_selector(MsgDispatch::onDispatch), this, 0.0f, false);
}

MsgDispatch::~MsgDispatch() {
  GBEvent::instance()->unregist(GBEVENT_SOCKET_DATA, this, GBEVENT_ARG_HANDLER(MsgDispatch::onEventSocketRecv));
}

int MsgDispatch::init() { return 1; }

// The state alone decides which socket is polled, closed and used for deciphering, so changing it
// redirects all three at once. Null for a state outside the two known values.
ClientSock* MsgDispatch::liveSock() {
  if (m_loginState == LOGIN_STATE_LOGIN_SERVER) return &m_loginSock;
  if (m_loginState == LOGIN_STATE_GAME_SERVER) return &m_gameSock;
  return nullptr;
}

void MsgDispatch::clearRecvBuffer() {
  if (m_recvCount > 0) std::memset(m_recvBuffer, 0, m_recvCount);
  m_recvCount = 0;
}

void MsgDispatch::onDispatch(float) {
  ClientSock* sock = liveSock();
  if (!sock) return;
  // Taken before the poll because update() can close the socket; only the change from open to
  // closed empties the buffer.
  const bool wasOpen = sock->isConectServer();
  sock->update();
  // What a dropped connection left behind must not be read as the next one's first reply.
  if (wasOpen && !sock->isConectServer()) clearRecvBuffer();
}

bool MsgDispatch::closeCurrentSocket() {
  ClientSock* sock = liveSock();
  if (!sock || !sock->isConectServer()) return false;
  sock->closeSocket();
  clearRecvBuffer();
  return true;
}

void MsgDispatch::dropLiveConnection() {
  const enLoginState state = m_loginState;
  ClientSock* sock = liveSock();
  // Dropped during its own poll, the connection is reported by the poll as it ends; reporting
  // here too would say it twice.
  const bool polled = sock && sock->isPolling();
  if (sock) sock->closeSocket();
  clearRecvBuffer();
  // Posted last, so a listener that reconnects at once finds the old socket closed and the buffer
  // empty. A lost login connection posts nothing here.
  if (state == LOGIN_STATE_GAME_SERVER && !polled)
    zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_NETWORKSHUT");
}

void MsgDispatch::onEventSocketRecv(const SocketDataArg& arg) {
  const uint32_t count = arg.count;
  // m_recvCount never exceeds SOCKET_RECV_BUFFER, so the subtraction cannot wrap, whereas adding
  // count to m_recvCount could. A block that does not fit costs the whole connection: skipping
  // bytes would lose the packet boundaries.
  if (count > sizeof arg.data || count > SOCKET_RECV_BUFFER - m_recvCount) {
    zge::log("接收缓冲区溢出, 关闭连接");
    dropLiveConnection();
    return;
  }
  if (count > 0) std::memcpy(m_recvBuffer + m_recvCount, arg.data, count);
  m_recvCount += count;

  // Work buffer: one packet plus the room the decipher needs for the padding.
  unsigned char packet[SOCKET_SEND_BUFFER];
  // One read can hold several packets or part of one, so the loop runs until less than a head, or
  // less than the announced packet, remains.
  while (m_recvCount >= sizeof(CMD_Head)) {
    // The length is little-endian and counts the head too: bytes 2C 01 give 300.
    const unsigned size = static_cast<unsigned>(m_recvBuffer[2] | m_recvBuffer[3] << 8);
    // A smaller length would make bodySize wrap, and a length of 0 would take nothing from the
    // buffer and loop for ever.
    if (size < sizeof(CMD_Head)) {
      zge::log("数据包非法,小于包头大小");
      dropLiveConnection();
      return;
    }
    if (size > SOCKET_BUFFER) {
      zge::log("数据包非法,大于最大包长");
      dropLiveConnection();
      return;
    }
    if (m_recvBuffer[0] != SOCKET_VER) {
      zge::log("版本错误");
      dropLiveConnection();
      return;
    }
    // The incomplete packet stays at the front of the buffer, and the next read is appended to it.
    if (m_recvCount < size) return;

    resetCheckNet();
    // The packet leaves the buffer before it is handled. A handler may close or reconnect, which
    // sets m_recvCount to 0; subtracting size after that would wrap the count.
    std::memcpy(packet, m_recvBuffer, size);
    m_recvCount -= size;
    if (m_recvCount > 0) std::memmove(m_recvBuffer, m_recvBuffer + size, m_recvCount);

    // Remembered so that the packet is answered and routed by the connection it came from.
    const enLoginState state = m_loginState;
    ClientSock* sock = liveSock();
    if (!sock || sock->crevasseBuffer(packet, static_cast<unsigned short>(size)) == 0) {
      dropLiveConnection();
      return;
    }
    CMD_Command command;
    std::memcpy(&command, packet + 4, sizeof command);
    const unsigned char* body = packet + sizeof(CMD_Head);
    const uint16_t bodySize = static_cast<uint16_t>(size - sizeof(CMD_Head));

    // Main 0 is settled here and reaches no listener. Sub 1 is echoed with its body unchanged on
    // the same connection; other subs are dropped.
    if (command.wMainCmdID == 0) {
      if (command.wSubCmdID == 1) {
        if (state == LOGIN_STATE_LOGIN_SERVER) {
          sendLoginSocketDate(0, 1, body, bodySize);
        } else {
          sendGameSocketDate(0, 1, body, bodySize);
        }
      }
      continue;
    }
    if (state == LOGIN_STATE_LOGIN_SERVER) {
      onEventTcpLoginRead(0, &command, body, bodySize);
    } else if (state == LOGIN_STATE_GAME_SERVER) {
      OnEventTcpGameRead(0, &command, body, bodySize);
    }
  }
}

int MsgDispatch::onEventTcpLoginRead(uint16_t, const CMD_Command* command, const void* body, uint16_t size) {
  if (!command) return 0;
  switch (command->wMainCmdID) {
    case 1:
      return onSocketMainLogin(command, body, size);
    case 2:
      return onSocketMainServerList(command, body, size);
    case 3:
      return onSocketMainSystem(command, body, size);
    case 4:
      return onSocketMainUser(*command, body, size);
    default:
      return 1;
  }
}

int MsgDispatch::onSocketMainLogin(const CMD_Command* command, const void* body, uint16_t size) {
  dispEntityMsg(command, body, size, GBEVENT_LOGIN_SERVER_MSG);
  return 1;
}

int MsgDispatch::onSocketMainServerList(const CMD_Command* command, const void* body, uint16_t size) {
  if (command->wSubCmdID != 103) return 1;
  // Checked before the old list is cleared, so a reply of broken length leaves that list in place.
  // An empty body passes and leaves the list empty.
  if (size % kServerListEntry != 0) return 0;
  m_serverList.clearItem();
  // The body need not be aligned for the records: copy them out one by one.
  const unsigned n = size / kServerListEntry;
  tagGameServer entries[SOCKET_PACKET / sizeof(tagGameServer)];
  for (unsigned i = 0; i < n; ++i) std::memcpy(&entries[i], static_cast<const uint8_t*>(body) + i * kServerListEntry, kServerListEntry);
  m_serverList.insertItem(entries, n);
  return 1;
}

int MsgDispatch::onSocketMainSystem(const CMD_Command*, const void*, uint16_t) { return 1; }

int MsgDispatch::OnEventTcpGameRead(uint16_t, const CMD_Command* command, const void* body, uint16_t size) {
  dispEntityMsg(command, body, size, GBEVENT_GAME_SERVER_MSG);
  return 1;
}

void MsgDispatch::OnSocketGameLogin(const CMD_Command* command, const void* body, uint16_t size) {
  dispEntityMsg(command, body, size, GBEVENT_LOGIN_SERVER_MSG);
}

// Listeners get a reference to a record that the next message overwrites, or that ends with this
// call when nested, so they must copy what they want to keep. A body longer than the record's data
// is cut, and size reports the cut length.
void MsgDispatch::dispEntityMsg(const CMD_Command* command, const void* body, uint16_t size, GBEVENT_ID id) {
  if (!command) return;
  // A handler that dispatches again while the record is out gets one of its own.
  std::unique_ptr<GBEventArg> own;
  GBEventArg* arg = m_msgArg.get();
  uint32_t ownDirty = 0;
  uint32_t* dirty = &m_msgDirty;
  if (m_msgFiring) {
    own.reset(new GBEventArg());
    arg = own.get();
    dirty = &ownDirty;
  }
  const uint32_t n = size <= sizeof arg->data ? size : static_cast<uint32_t>(sizeof arg->data);
  arg->command = *command;
  // A null body with a size still counts as that many bytes, all zero. After a 200-byte message,
  // one of 50 bytes overwrites bytes 0 to 49, zeroes 50 to 199 and leaves the dirty count at 50.
  if (body && n > 0) {
    std::memcpy(arg->data, body, n);
  } else if (n > 0) {
    std::memset(arg->data, 0, n);
  }
  // Only what the last message left past this one's body needs zeroing again.
  if (*dirty > n) std::memset(arg->data + n, 0, *dirty - n);
  *dirty = n;
  arg->size = n;
  if (command->wSubCmdID == 601) zge::log("收到表情消息！");
  // Only the outermost call clears the flag. If a nested one did, a further dispatch would
  // overwrite the shared record while outer listeners still read it.
  const bool outer = !m_msgFiring;
  m_msgFiring = true;
  GBEvent::instance()->fire(id, *arg);
  if (outer) m_msgFiring = false;
}

// ---- connects ----

bool MsgDispatch::connectLoginServer() {
  if (m_loginSock.isConectServer()) m_loginSock.closeSocket();
  m_loginState = LOGIN_STATE_LOGIN_SERVER;
  clearRecvBuffer();

  zge::UserDefault* settings = zge::UserDefault::getInstance();
  const std::string defHost = settings->getStringForKey(kLoginHostKey, "127.0.0.1");
  const int defPort = settings->getIntegerForKey(kLoginPortKey, kDefaultLoginPort);

  std::string firstHost = defHost;
  int firstPort = defPort;
  bool fallback = false;
  NetHooks& h = netHooks();
  std::string altHost;
  int altPort = 0;
  if (h.alternateLoginServer && h.alternateLoginServer(&altHost, &altPort) && !altHost.empty() && altPort != 0) {
    firstHost = altHost;
    firstPort = altPort;
    fallback = true;
  }
  // The range test comes before the cast, which would turn 65537 into port 1. A bad alternate port
  // counts as a failed connect and leads to the default host.
  const bool ok = firstPort > 0 && firstPort <= 65535 &&
                  m_loginSock.connectServer(firstHost.c_str(), static_cast<uint16_t>(firstPort));
  zge::log("1=============%s,%d", firstHost.c_str(), firstPort);
  if (!ok) {
    if (!fallback) return false;
    const bool second = defPort > 0 && defPort <= 65535 &&
                        m_loginSock.connectServer(defHost.c_str(), static_cast<uint16_t>(defPort));
    zge::log("2=============%s,%d", firstHost.c_str(), firstPort);
    if (!second) return false;
  }
  openCheckNet();
  return true;
}

bool MsgDispatch::connectGameServer() {
  // Set before closeCurrentSocket, which acts on the state's socket and would otherwise close the
  // login connection. The buffer is cleared again below because that call leaves it alone when the
  // socket was not open.
  m_loginState = LOGIN_STATE_GAME_SERVER;
  closeCurrentSocket();
  clearRecvBuffer();
  const tagGameServer s = m_serverList.getCurrentServer();
  if (s.wServerPort == 0) {
    resetGameServerList();
    return false;
  }
  // A server of another kind ends the attempt without moving on to the next candidate.
  if (s.wKindID != GAME_KIND_ID) return false;
  in_addr addr;
  addr.s_addr = s.dwServerAddr;
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr, ip, sizeof ip);
  zge::log("IP = %s   PORT = %d", ip, s.wServerPort);
  if (m_gameSock.connectServer(ip, s.wServerPort)) {
    NetHooks& h = netHooks();
    if (h.setConnectedServer) h.setConnectedServer(s.wKindID, s.wServerID);
    zge::log("－－－－－－－连接游戏服务器成功!－－－－－－－－－－－");
    openCheckNet();
    return true;
  }
  zge::log("连接游戏服务器失败，切换下一个有效服务器! ");
  // The two functions call each other once per failed candidate, and the final result passes back
  // through them all. Each round removes a server, and a refused removal ends the chain with
  // false.
  return removeCurrentServerAndConnectNextServer();
}

bool MsgDispatch::removeCurrentServerAndConnectNextServer() {
  if (!m_serverList.removeCurrentServer()) return false;
  zge::log("重新建立连接! ");
  return connectGameServer();
}

int MsgDispatch::resetGameServerList() {
  m_serverList.resetCurrentServer();
  return 1;
}

// ---- watchdog ----

void MsgDispatch::openCheckNet() { m_lastActivity = m_lastCheck = zge::Clock::monotonic(); }

void MsgDispatch::resetCheckNet() { m_lastActivity = zge::Clock::monotonic(); }

// The comparison is strict: 29.9 idle seconds give true, 30.0 give false. Asking does not count as
// activity.
bool MsgDispatch::getDelayNetStage() {
  m_lastCheck = zge::Clock::monotonic();
  return m_lastCheck - m_lastActivity < kNetWatchdogSeconds;
}

bool MsgDispatch::GetGameSocketState() { return m_gameSock.isConectServer() && getDelayNetStage(); }

// ---- sends ----

void MsgDispatch::sendLoginSocketDate(uint16_t main, uint16_t sub, const void* body, uint16_t size) {
  // Restarted before the send and whatever its outcome, so an attempt alone counts as activity.
  resetCheckNet();
  m_loginSock.sendData(main, sub, body, size);
}

void MsgDispatch::sendGameSocketDate(uint16_t main, uint16_t sub, const void* body, uint16_t size) {
  resetCheckNet();
  m_gameSock.sendData(main, sub, body, size);
}

void MsgDispatch::sendGameSocketDate(uint16_t main, uint16_t sub) { sendGameSocketDate(main, sub, nullptr, 0); }

// The argument count picks the main command: one number is a sub under main 100, two numbers are
// main and sub. So (7) sends 100/7, but (7, 2) sends 7/2.
void MsgDispatch::sendGameSocketDate(uint16_t sub, const void* body, uint16_t size) {
  sendGameSocketDate(100, sub, body, size);
}

void MsgDispatch::sendGameSocketDate(uint16_t sub) { sendGameSocketDate(100, sub, nullptr, 0); }
