/*
 * Wraps one connected socket and bounds its transfers with poll instead of the socket's own
 * time-outs. Send and Recv try a non-blocking call and wait for readiness under the time-out kept
 * by SetTimeout; waitFor serves Recv and the two Check methods. The object owns the socket until
 * CloseSocket or the destructor resets the connection, and m_socket is -1 from then on.
 */
#include "zv_net/GC_SocketStream.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kMaxSend = 65500;

// Milliseconds for poll; -1 waits without limit.
int toMillis(const timeval* t) {
  // A negative tv_sec is the mark for no limit, which the constructor and SetTimeout(nullptr)
  // store.
  if (!t || t->tv_sec < 0) return -1;
  // Parts below a millisecond are dropped: 1 s and 500000 µs give 1500, while 900 µs alone gives
  // 0, a poll that returns at once.
  const long long ms = static_cast<long long>(t->tv_sec) * 1000 + t->tv_usec / 1000;
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

}  // namespace

int abortSocket(int socket) {
  if (socket < 0) return -1;
  // With a zero linger time, data still waiting in the send buffer is discarded on close, so a
  // successful Send does not mean that the peer received the bytes.
  linger lg{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  return ::close(socket);
}

GC_SocketStream::GC_SocketStream(int socket, const sockaddr_in& remote)
    : m_socket(socket), m_timeout{-1, -1}, m_remote(remote) {}

GC_SocketStream::~GC_SocketStream() {
  // After an explicit CloseSocket the descriptor is -1; closing the old number again could hit a
  // socket opened since.
  if (m_socket >= 0) CloseSocket();
}

int GC_SocketStream::SetTimeout(const timeval* timeout) {
  if (timeout) {
    m_timeout = *timeout;
  } else {
    m_timeout.tv_sec = -1;
    m_timeout.tv_usec = -1;
  }
  return 1;
}

int GC_SocketStream::waitFor(short events, const timeval* timeout) {
  if (m_socket < 0) return -1;
  pollfd p{m_socket, events, 0};
  int r;
  do {
    r = ::poll(&p, 1, toMillis(timeout));
  } while (r < 0 && errno == EINTR);
  if (r == 0) return 0;
  if (r < 0) {
    m_lastError = errno;
    return -1;
  }
  // A hang-up or error without the requested event gives -1 and leaves m_lastError as it was. If
  // data is readable as well, POLLIN wins and the rest can still be read.
  return (p.revents & events) ? 1 : -1;
}

int GC_SocketStream::CheckCanSend(const timeval* timeout) { return waitFor(POLLOUT, timeout); }
int GC_SocketStream::CheckCanRecv(const timeval* timeout) { return waitFor(POLLIN, timeout); }

int GC_SocketStream::Send(const char* data, int size) {
  if (!data || m_socket < 0 || size > kMaxSend || size <= 0) return -1;
  using SteadyClock = std::chrono::steady_clock;
  const bool limited = m_timeout.tv_sec >= 0;
  // The time-out bounds the whole packet on the real clock: a peer that reads a little now and
  // then must not hold the thread longer than that.
  const SteadyClock::time_point deadline =
      SteadyClock::now() + std::chrono::milliseconds(limited ? toMillis(&m_timeout) : 0);
  int sent = 0;
  while (sent < size) {
    // MSG_DONTWAIT makes a full send buffer return EAGAIN, so that the waiting happens in the poll
    // below, under the deadline.
    const ssize_t n = ::send(m_socket, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<int>(n);
      continue;
    }
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_lastError = errno;
      return -1;
    }
    int waitMs = -1;
    if (limited) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      // Part of the packet may already be out, so sending it again on this connection would break
      // the framing.
      if (left <= 0) return 0;
      waitMs = left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
    }
    pollfd p{m_socket, POLLOUT, 0};
    const int r = ::poll(&p, 1, waitMs);
    if (r == 0) return 0;
    if (r < 0) {
      // Goes back to send, and the time left is worked out again before the next wait.
      if (errno == EINTR || errno == EAGAIN) continue;
      m_lastError = errno;
      return -1;
    }
    if (!(p.revents & POLLOUT)) return -1;
  }
  return 1;
}

// *size is the capacity on entry and changes only on success. A closed peer gives -1 without
// setting m_lastError.
int GC_SocketStream::Recv(char* buffer, int* size) {
  if (m_socket < 0 || !buffer || !size || *size <= 0) return -1;
  for (;;) {
    const int w = waitFor(POLLIN, &m_timeout);
    if (w <= 0) return w;
    const ssize_t n = ::recv(m_socket, buffer, static_cast<size_t>(*size), MSG_DONTWAIT);
    if (n > 0) {
      *size = static_cast<int>(n);
      return 1;
    }
    if (n == 0) return -1;  // the peer closed
    // Readiness can vanish between poll and recv, so this waits again instead of failing.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    m_lastError = errno;
    return -1;
  }
}

bool GC_SocketStream::IsAlive() {
  if (m_socket < 0) return false;
  return ::send(m_socket, "", 0, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0;
}

int GC_SocketStream::GetRemoteAddress(in_addr* address, unsigned short* port) {
  if (m_socket < 0) return 0;
  if (address) *address = m_remote.sin_addr;
  // The port stays in network byte order, as held in sockaddr_in; callers need ntohs to get the
  // number.
  if (port) *port = m_remote.sin_port;
  return 1;
}

int GC_SocketStream::SetUserData(void* data) {
  m_userData = data;
  return 1;
}
void* GC_SocketStream::GetUserData() { return m_userData; }
int GC_SocketStream::GetLastError() { return m_lastError; }

int GC_SocketStream::CloseSocket() {
  if (m_socket < 0) return -1;
  const int r = abortSocket(m_socket);
  // Cleared even if the close failed, so later calls return -1 and the destructor does not close
  // again.
  m_socket = -1;
  return r;
}
