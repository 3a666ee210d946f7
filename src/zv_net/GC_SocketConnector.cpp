/*
 * Opens TCP connections and hands each one back wrapped in a GC_SocketStream. Connect checks the
 * target, creates and binds a socket, and then either resolves the host and connects directly or,
 * when iSocketPort is not 0, passes the socket to tcpConnect. That method asks a proxy on the
 * loopback address for a tunnel and accepts it only after an exact reply. A socket belongs to the
 * method working on it until a stream takes it over, so the failure paths after its creation end
 * in abortSocket and a null result.
 */
#include "zv_net/GC_SocketConnector.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "zv_net/GC_SocketStream.h"

int iSocketPort = 0;
const char* const kConnectTimeoutKey = "ZV_CONNECT_TIMEOUT_MS";

namespace {

// The reply must equal these 39 bytes exactly; another protocol version, reason text or extra
// header line counts as a refusal.
const char kProxyAccepted[] = "HTTP/1.0 200 Connection established\r\n\r\n";
constexpr int kProxyReplyMax = 1023;

// Splits whole seconds from the rest: 1500 ms becomes 1 s and 500000 µs, which keeps tv_usec below
// one million as setsockopt requires.
timeval millisToTimeval(int ms) {
  timeval t;
  t.tv_sec = ms / 1000;
  t.tv_usec = (ms % 1000) * 1000;
  return t;
}

// On false the socket stays open, and the caller has to close it.
bool setTimeouts(int s, int ms, bool send, bool recv) {
  const timeval t = millisToTimeval(ms);
  if (send && setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) != 0) return false;
  if (recv && setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) return false;
  return true;
}

// Callers pass errno by value, so the code is fixed before fprintf or the log can change it. Both
// formats must contain exactly one %s.
void reportProxyFailure(const char* stderrText, const char* logFormat, int err) {
  const char* why = std::strerror(err);
  std::fprintf(stderr, stderrText, why);
  zge::log(logFormat, why);
}

}  // namespace

GC_SocketConnector::GC_SocketConnector() {
  std::memset(&m_local, 0, sizeof m_local);
  m_local.sin_family = AF_INET;
  // Port 0 lets the system choose a free local port at bind time.
  m_local.sin_port = 0;
  m_local.sin_addr.s_addr = htonl(INADDR_ANY);
}

int GC_SocketConnector::timeoutMillis() {
  const int ms = zge::UserDefault::getInstance()->getIntegerForKey(kConnectTimeoutKey, 15000);
  // A zero timeval would mean no time-out to setsockopt, and a zero limit would end the proxy
  // reply loop at once, so neither 0 nor a negative setting may get through.
  return ms > 0 ? ms : 15000;
}

bool GC_SocketConnector::isAcceptableTarget(const char* host, int port) {
  if (!host || port < 1 || port > 65535) return false;
  size_t n = 0;
  for (; host[n] != '\0'; ++n) {
    // Reached only for a character that is not the NUL, so a name of 253 characters passes and the
    // 254th character rejects it.
    if (n >= 253) return false;
    const char c = host[n];
    // The host is pasted into the CONNECT request, where a space, colon or line break would change
    // the meaning of the request line.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return n > 0;
}

IGC_SocketStream* GC_SocketConnector::Connect(const char* host, int port) {
  if (!host) return nullptr;
  if (!isAcceptableTarget(host, port)) {
    zge::log("refusing to connect: bad server address (port %d)", port);
    return nullptr;
  }
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return nullptr;
  const int ms = timeoutMillis();
  // Applies to the whole process: a write to a connection the peer has closed then fails with
  // EPIPE instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The send time-out is set before connecting because on Linux it also bounds a blocking connect.
  if (::bind(s, reinterpret_cast<const sockaddr*>(&m_local), sizeof m_local) != 0 || !setTimeouts(s, ms, true, false)) {
    abortSocket(s);
    return nullptr;
  }
  // On the proxy path the host is not resolved here; its text goes to the proxy. tcpConnect owns
  // the socket from this point and closes it on failure.
  if (iSocketPort != 0) {
    zge::log("remote_ipaddr = %s", host);
    zge::log("socket = %d", s);
    return tcpConnect(s, host, port);
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
    zge::log("cannot resolve the server address %s", host);
    abortSocket(s);
    return nullptr;
  }
  sockaddr_in remote;
  // Asking for AF_INET makes the result a sockaddr_in, so this size is right. The copy must come
  // before the list is freed, and only the first address found is tried.
  std::memcpy(&remote, found->ai_addr, sizeof remote);
  ::freeaddrinfo(found);
  remote.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(s, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 || !setTimeouts(s, ms, true, true)) {
    abortSocket(s);
    return nullptr;
  }
  return new GC_SocketStream(s, remote);
}

// Loops because send may take only part of the data. A failure after some bytes went out still
// returns 0 or -1, not the count, so callers test for a result below size.
int GC_SocketConnector::tcpSend(int socket, const char* data, int size) {
  int sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(socket, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return static_cast<int>(n);
    }
    sent += static_cast<int>(n);
  }
  return size;
}

IGC_SocketStream* GC_SocketConnector::tcpConnect(int s, const char* host, int port) {
  if (s < 0) {
    std::fprintf(stderr, "tcp sock create fail\r\n");
    zge::log("Test, tcp sock create fail");
    return nullptr;
  }
  // Repeated because this method is public and can be called without going through Connect.
  if (!isAcceptableTarget(host, port)) {
    zge::log("refusing to connect: bad server address (port %d)", port);
    abortSocket(s);
    return nullptr;
  }
  const int ms = timeoutMillis();
  const timeval t = millisToTimeval(ms);
  const int one = 1;
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
    reportProxyFailure("TCP Test set SO_REUSEADDR fail, err(%s)\n", "TCP Test set SO_REUSEADDR fail, err(%s)", errno);
    abortSocket(s);
    return nullptr;
  }
  if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) != 0) {
    reportProxyFailure("TCP Test set SO_REUSEADDR fail, err(%s)\n", "TCP Test set 发送SO_REUSEADDR fail, err(%s)", errno);
    abortSocket(s);
    return nullptr;
  }
  if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) {
    reportProxyFailure("TCP Test set SO_REUSEADDR fail, err(%s)\n", "TCP 接收Test set SO_REUSEADDR fail, err(%s)", errno);
    abortSocket(s);
    return nullptr;
  }
  zge::log("iSocketPort = %d", iSocketPort);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(iSocketPort));
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (iSocketPort < 1 || iSocketPort > 65535 ||
      ::connect(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    reportProxyFailure("TCP Test connect to local fail, err(%s)\n", "TCP Test connect to local fail, err(%s)", errno);
    abortSocket(s);
    return nullptr;
  }
  zge::log("remote_ipaddr = %s, remote_port = %d", host, port);
  char request[1024];
  // The longest accepted target gives 8 + 253 + 1 + 5 + 13 = 280 characters, well inside the
  // buffer.
  const int len = std::snprintf(request, sizeof request, "CONNECT %s:%d HTTP/1.1\r\n\r\n", host, port);
  if (len <= 0 || len >= static_cast<int>(sizeof request) || tcpSend(s, request, len) < len) {
    std::fprintf(stderr, "send header to local proxy fail\n");
    zge::log("send header to local proxy fail");
    abortSocket(s);
    return nullptr;
  }
  // Read the reply head byte by byte, so nothing of the tunnel behind it is consumed. The whole
  // head must come within the time-out on the real clock, however slowly it trickles in.
  char reply[kProxyReplyMax + 1];
  int got = 0;
  bool complete = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got < kProxyReplyMax) {
    // Rounded up, so 0.4 ms left still polls for 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{s, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    // MSG_DONTWAIT keeps the wait in poll, where the deadline applies; a blocking recv would bring
    // its own time-out for every byte.
    const ssize_t n = ::recv(s, reply + got, 1, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    ++got;
    if (got >= 4 && std::memcmp(reply + got - 4, "\r\n\r\n", 4) == 0) {
      complete = true;
      break;
    }
  }
  // The loop stops at 1023 bytes and the array holds 1024, so the NUL always fits.
  reply[got] = '\0';
  zge::log("nread=%d", got);
  if (complete && got == static_cast<int>(sizeof kProxyAccepted - 1) && std::memcmp(reply, kProxyAccepted, got) == 0) {
    zge::log("设置流");
    // The stream records the proxy as its remote end, so GetRemoteAddress returns the loopback
    // address and iSocketPort, not the target.
    return new GC_SocketStream(s, local);
  }
  std::fprintf(stderr, "wait for response from local porxy timeout or fail!\n");
  zge::log("wait for response from local porxy timeout or fail!");
  abortSocket(s);
  return nullptr;
}
