// Streams and the connector: direct connects, the local HTTP CONNECT proxy, address checks.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "net/NetTestUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/GC_SocketStream.h"

namespace {

// A one-connection proxy: records the request head and answers as told.
class TestProxy {
 public:
  // Prefix and Trailing are the near misses: one stops inside the expected status line, the other
  // adds a header line after a correct one. A connector that only looked for "200" would let both
  // through.
  enum class Mode { Accept, OtherStatus, Silent, Close, Prefix, Trailing };
  // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
  // listen comes before the thread starts, so a client connecting right after construction waits
  // in the backlog and is not refused.
  explicit TestProxy(Mode mode) : m_mode(mode) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    ::listen(m_listen, 4);
    m_thread = std::thread([this] { run(); });
  }
  // The flag must go up before the join, because run() leaves its accept wait and its Silent loop
  // only when it sees it. The listening socket is closed last, when the thread can no longer poll
  // it.
  ~TestProxy() {
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
  }
  int port() const { return m_port; }
  std::string request() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_request;
  }
  bool tunnelled() const { return m_tunnelled; }

 private:
  void run() {
    // Polling in 20 ms slices, not blocking in accept, lets the thread end in tests where no
    // client ever connects.
    pollfd p{m_listen, POLLIN, 0};
    while (!m_stop && ::poll(&p, 1, 20) == 0) {
    }
    if (m_stop) return;
    int c = ::accept(m_listen, nullptr, nullptr);
    std::string head;
    char ch;
    // Reading one byte at a time stops exactly behind the blank line, so tunnel data that follows
    // the head stays in the socket for the later recv. The 2048 limit ends a head that never
    // finishes.
    while (head.size() < 2048 && ::recv(c, &ch, 1, 0) == 1) {
      head += ch;
      if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
    }
    {
      std::lock_guard<std::mutex> l(m_mutex);
      m_request = head;
    }
    std::string reply;
    switch (m_mode) {
      case Mode::Accept: reply = "HTTP/1.0 200 Connection established\r\n\r\n"; break;
      case Mode::OtherStatus: reply = "HTTP/1.0 403 Forbidden\r\n\r\n"; break;
      case Mode::Prefix: reply = "HTTP/1.0 200 Conn"; break;  // then closes
      case Mode::Trailing: reply = "HTTP/1.0 200 Connection established\r\nX: y\r\n\r\n"; break;
      case Mode::Silent: break;
      case Mode::Close: break;
    }
    // The client may have given up and closed already; without MSG_NOSIGNAL such a send could
    // raise SIGPIPE and end the whole test run.
    if (!reply.empty()) ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (m_mode == Mode::Accept) {
      // The tunnel: what the client sends next arrives here.
      char buf[16];
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 2000) > 0 && ::recv(c, buf, sizeof buf, 0) == 5 && std::memcmp(buf, "hello", 5) == 0)
        m_tunnelled = true;
    }
    // The socket stays open without an answer, so the client has to run into its own time-out.
    // Closing here would turn this into the Close case.
    if (m_mode == Mode::Silent) {
      while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(c);
  }

  Mode m_mode;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_thread;
  // The flags cross threads without the mutex, so they are atomic; the request string is guarded
  // by m_mutex instead.
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_tunnelled{false};
  std::mutex m_mutex;
  std::string m_request;
};

class Connector : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    // 300 ms keeps the Silent case short, and TimeoutSettingDefaultsTo15s relies on exactly this
    // value.
    zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, 300);
  }
  void TearDown() override {
    // iSocketPort is a global that outlives the test. Left set, it would send the next test to the
    // port of a proxy that is gone.
    iSocketPort = 0;
    ZvTest::TearDown();
  }
};

TEST_F(Connector, ProxyAcceptsExactlyTheEstablishedReply) {
  struct Case {
    TestProxy::Mode mode;
    bool ok;
  } cases[] = {
      {TestProxy::Mode::Accept, true},   {TestProxy::Mode::OtherStatus, false}, {TestProxy::Mode::Silent, false},
      {TestProxy::Mode::Close, false},   {TestProxy::Mode::Prefix, false},      {TestProxy::Mode::Trailing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    zge::Log::clearCaptured();
    TestProxy proxy(c.mode);
    iSocketPort = proxy.port();
    GC_SocketConnector connector;
    IGC_SocketStream* s = connector.Connect("game.example-host.net", 9001);
    // run() stores the head before it replies or closes, so in those modes it is complete by the
    // time Connect returns.
    EXPECT_EQ(proxy.request(), "CONNECT game.example-host.net:9001 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(s != nullptr, c.ok);
    if (s) {
      // Send reports success as 1, not as a byte count. The five bytes must match what run()
      // compares in Accept mode, or tunnelled() stays false.
      EXPECT_EQ(s->Send("hello", 5), 1);
      nettest::pumpUntil([] {}, [&] { return proxy.tunnelled(); });
      EXPECT_TRUE(proxy.tunnelled());
      EXPECT_TRUE(zge::Log::contains("设置流"));
      delete s;
    } else {
      EXPECT_TRUE(zge::Log::contains("wait for response from local porxy timeout or fail!"));
    }
  }
}

TEST_F(Connector, ProxyRefusesHostsThatCouldBreakTheRequestLine) {
  TestProxy proxy(TestProxy::Mode::Accept);
  iSocketPort = proxy.port();
  GC_SocketConnector connector;
  EXPECT_EQ(connector.Connect("evil.host:80 HTTP/1.1\r\nX-Injected: 1\r\n\r\nCONNECT x", 9001), nullptr);
  EXPECT_EQ(connector.Connect("ok.host", 0), nullptr);
  // An empty request shows that both targets were turned down before anything was written to the
  // proxy, not refused by its answer.
  EXPECT_EQ(proxy.request(), "");
}

// The table marks the borders: letters, digits, dots and hyphens pass, while spaces, line ends,
// colons, slashes, brackets and non-ASCII bytes do not. Ports run from 1 to 65535 and host names
// up to 253 characters.
TEST_F(Connector, AcceptableTargets) {
  struct Case {
    const char* host;
    int port;
    bool ok;
  } cases[] = {
      {"127.0.0.1", 9001, true},     {"login.example-1.net", 1, true}, {"A-b.C", 65535, true},
      {"", 9001, false},             {nullptr, 9001, false},          {"host name", 9001, false},
      {"host\r\n", 9001, false},     {"host:80", 9001, false},        {"h/x", 9001, false},
      {"[::1]", 9001, false},        {"host", 0, false},              {"host", 65536, false},
      {"host", -1, false},           {"h\xC3\xA9", 9001, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GC_SocketConnector::isAcceptableTarget(c.host, c.port), c.ok) << (c.host ? c.host : "null");
  const std::string longest(253, 'a'), tooLong(254, 'a');
  EXPECT_TRUE(GC_SocketConnector::isAcceptableTarget(longest.c_str(), 1));
  EXPECT_FALSE(GC_SocketConnector::isAcceptableTarget(tooLong.c_str(), 1));
}

TEST_F(Connector, UnresolvableHostFailsWithoutProxyTraffic) {
  GC_SocketConnector connector;
  // The top-level name "invalid" is reserved and never resolves, so the result does not depend on
  // the network the test runs in.
  EXPECT_EQ(connector.Connect("no-such-host.invalid", 9001), nullptr);
  EXPECT_EQ(connector.Connect(nullptr, 9001), nullptr);
}

TEST_F(Connector, TimeoutSettingDefaultsTo15s) {
  EXPECT_EQ(GC_SocketConnector::timeoutMillis(), 300);
  zge::UserDefault::getInstance()->removeKey(kConnectTimeoutKey);
  EXPECT_EQ(GC_SocketConnector::timeoutMillis(), 15000);
  // A negative setting is treated like a missing one and does not become a time-out of its own.
  zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, -5);
  EXPECT_EQ(GC_SocketConnector::timeoutMillis(), 15000);
}

TEST_F(Connector, StreamResults) {
  nettest::Pair pair;
  GC_SocketStream* s = pair.stream;
  std::vector<char> big(65501, 'x');
  // One byte over the limit refuses the whole call; the empty drain below proves that no first
  // part went out.
  EXPECT_EQ(s->Send(big.data(), 65501), -1);
  EXPECT_TRUE(pair.drain().empty());
  EXPECT_EQ(s->Send(nullptr, 4), -1);
  // Idle: nothing to read with a zero time-out.
  timeval zero{0, 0};
  EXPECT_EQ(s->CheckCanRecv(&zero), 0);
  EXPECT_EQ(s->CheckCanSend(&zero), 1);
  EXPECT_TRUE(s->IsAlive());
  EXPECT_EQ(s->SetUserData(&big), 1);
  EXPECT_EQ(s->GetUserData(), &big);
  ::send(pair.peer, "abc", 3, 0);
  char buf[16];
  // n goes in as the buffer's capacity and comes back as the number of bytes read, so it must be
  // set again before the next Recv.
  int n = sizeof buf;
  EXPECT_EQ(s->CheckCanRecv(&zero), 1);
  EXPECT_EQ(s->Recv(buf, &n), 1);
  EXPECT_EQ(n, 3);
  // The peer closed: Recv reports an error.
  ::close(pair.peer);
  // The descriptor was closed by hand, and the system may give its number to another socket; -1
  // keeps pair from referring to it.
  pair.peer = -1;
  n = sizeof buf;
  EXPECT_EQ(s->Recv(buf, &n), -1);
  EXPECT_EQ(s->CloseSocket(), 0);
  // Closing twice is reported, not ignored: 0 the first time, -1 after that. The object stays
  // usable for the queries below until it is deleted.
  EXPECT_EQ(s->CloseSocket(), -1);
  EXPECT_EQ(s->GetRemoteAddress(nullptr, nullptr), 0);
  EXPECT_EQ(s->CheckCanRecv(&zero), -1);
  EXPECT_FALSE(s->IsAlive());
  delete s;
}

}  // namespace
