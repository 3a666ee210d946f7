// Time-outs against a slow outside world, on the real clock: the tests' virtual clock stands
// still, so only real time shows that a connect, a proxy answer or a send gives up in time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "zv_net/ClientSock.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/GC_SocketStream.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point t) {
  return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

int listenOnLoopback(int backlog, uint16_t* port, int rcvbuf = 0) {
  const int l = ::socket(AF_INET, SOCK_STREAM, 0);
  if (rcvbuf > 0) ::setsockopt(l, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  ::listen(l, backlog);
  *port = ntohs(a.sin_port);
  return l;
}

// A proxy that takes the request head and then answers as slowly as told: one byte of a reply
// that never ends every `gapMs` (0: nothing at all), for at most `forMs`, then it closes.
class SlowProxy {
 public:
  SlowProxy(int gapMs, int forMs) {
    m_listen = listenOnLoopback(4, &m_port);
    m_thread = std::thread([this, gapMs, forMs] { run(gapMs, forMs); });
  }
  ~SlowProxy() {
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
  }
  int port() const { return m_port; }
  int bytesSent() const { return m_sent; }

 private:
  void run(int gapMs, int forMs) {
    pollfd p{m_listen, POLLIN, 0};
    while (!m_stop && ::poll(&p, 1, 20) == 0) {
    }
    if (m_stop) return;
    const int c = ::accept(m_listen, nullptr, nullptr);
    std::string head;
    char ch;
    while (head.size() < 2048 && ::recv(c, &ch, 1, 0) == 1) {
      head += ch;
      if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
    }
    const auto end = SteadyClock::now() + std::chrono::milliseconds(forMs);
    while (!m_stop && SteadyClock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs > 0 ? gapMs : 10));
      if (gapMs > 0 && ::send(c, "H", 1, MSG_NOSIGNAL) == 1) ++m_sent;
    }
    ::close(c);
  }

  int m_listen = -1;
  uint16_t m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sent{0};
};

class RealClockTimeouts : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, kTimeoutMs);
  }
  void TearDown() override {
    iSocketPort = 0;
    ZvTest::TearDown();
  }
  static constexpr int kTimeoutMs = 400;
};

// A proxy that keeps a reply coming a byte at a time must not hold the thread past the time-out.
TEST_F(RealClockTimeouts, ProxyAnswerIsBoundedHoweverItTrickles) {
  struct Case {
    const char* name;
    int gapMs;
  } cases[] = {{"a byte every 60 ms", 60}, {"a byte every 5 ms", 5}, {"silence", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowProxy proxy(c.gapMs, 4000);
    iSocketPort = proxy.port();
    GC_SocketConnector connector;
    const auto start = SteadyClock::now();
    IGC_SocketStream* s = connector.Connect("login.example.net", 9001);
    const double took = secondsSince(start);
    EXPECT_EQ(s, nullptr);
    delete s;
    EXPECT_GE(took, kTimeoutMs / 1000.0 - 0.05);
    EXPECT_LT(took, kTimeoutMs / 1000.0 + 0.6) << "bytes trickled: " << proxy.bytesSent();
  }
}

// A listener whose accept queue is full drops the handshake: the connect waits for nothing.
class FullListener {
 public:
  FullListener() {
    m_listen = listenOnLoopback(0, &m_port);
    for (int i = 0; i < 8; ++i) {
      const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(m_port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
      pollfd p{s, POLLOUT, 0};
      const bool done = ::poll(&p, 1, 200) == 1;
      m_fill.push_back(s);
      if (!done) {
        m_full = true;
        break;
      }
    }
  }
  ~FullListener() {
    close();
    for (int s : m_fill) ::close(s);
  }
  // A connect still waiting is then refused by its next attempt.
  void close() {
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
  }
  uint16_t port() const { return m_port; }
  bool full() const { return m_full; }

 private:
  int m_listen = -1;
  uint16_t m_port = 0;
  bool m_full = false;
  std::vector<int> m_fill;
};

TEST_F(RealClockTimeouts, ConnectToAServerThatNeverAnswersGivesUp) {
  FullListener server;
  ASSERT_TRUE(server.full());
  for (bool throughClientSock : {false, true}) {
    SCOPED_TRACE(throughClientSock ? "ClientSock::connectServer" : "GC_SocketConnector::Connect");
    auto start = SteadyClock::now();
    std::future<bool> connected = std::async(std::launch::async, [&] {
      if (throughClientSock) {
        ClientSock sock;
        return sock.connectServer("127.0.0.1", server.port());
      }
      GC_SocketConnector connector;
      IGC_SocketStream* s = connector.Connect("127.0.0.1", server.port());
      const bool ok = s != nullptr;
      delete s;
      return ok;
    });
    const bool inTime = connected.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!inTime) server.close();  // lets the stuck connect end, so the test can
    EXPECT_TRUE(inTime) << "the connect did not give up within 3 s";
    EXPECT_FALSE(connected.get());
    const double took = secondsSince(start);
    if (inTime) {
      EXPECT_GE(took, kTimeoutMs / 1000.0 - 0.05);
      EXPECT_LT(took, kTimeoutMs / 1000.0 + 0.6);
    }
    if (!inTime) break;
  }
}

// A reader that takes a few kilobytes now and then keeps a send going; the time-out still ends
// it, counted from the start of the send.
TEST_F(RealClockTimeouts, SendToAReaderThatDrainsSlowlyEndsAtTheTimeout) {
  uint16_t port = 0;
  const int l = listenOnLoopback(4, &port, 4096);
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const int peer = ::accept(l, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  std::atomic<bool> stop{false};
  std::atomic<size_t> taken{0};
  std::thread reader([&] {
    char buf[2048];
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) taken += static_cast<size_t>(n);
    }
  });
  GC_SocketStream stream(s, a);
  const timeval t{0, kTimeoutMs * 1000};
  stream.SetTimeout(&t);
  std::vector<char> data(65500, 'x');
  const auto start = SteadyClock::now();
  const int r = stream.Send(data.data(), static_cast<int>(data.size()));
  const double took = secondsSince(start);
  stop = true;
  reader.join();
  EXPECT_EQ(r, 0) << "taken by the reader: " << taken.load();
  EXPECT_LT(took, kTimeoutMs / 1000.0 + 0.3);
  EXPECT_GT(taken.load(), 0u) << "the reader must have drained some of it";
  ::close(peer);
  ::close(l);
}

}  // namespace
