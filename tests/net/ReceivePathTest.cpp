// The per-frame poll and the records it hands on: how a close during an event is reported, what
// the records hold past their bytes, what a new connection finds in the reassembly buffer, and
// sends that the kernel takes in pieces.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/NetTestUtil.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "tools/standin/PacketServer.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/GC_SocketStream.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetCipher.h"

namespace {

using nettest::netShutCount;

bool allZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

// Watches events 0 and 1 and can act inside them.
class Watch : public BaseObject {
 public:
  Watch() {
    GBEvent::instance()->regist(GBEVENT_SOCKET_DATA, this, GBEVENT_ARG_HANDLER(Watch::onBytes));
    GBEvent::instance()->regist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Watch::onMessage));
  }
  ~Watch() override {
    GBEvent::instance()->unregist(GBEVENT_SOCKET_DATA, this, GBEVENT_ARG_HANDLER(Watch::onBytes));
    GBEvent::instance()->unregist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Watch::onMessage));
  }
  void onBytes(const SocketDataArg& a) {
    reads.push_back(a.count);
    restOfReadZero.push_back(a.count <= sizeof a.data && allZero(a.data + a.count, sizeof a.data - a.count));
    if (atBytes) atBytes();
  }
  void onMessage(const GBEventArg& a) {
    sizes.push_back(a.size);
    restOfMessageZero.push_back(a.size <= sizeof a.data && allZero(a.data + a.size, sizeof a.data - a.size));
    if (atMessage) atMessage();
  }
  std::vector<uint32_t> reads, sizes;
  std::vector<bool> restOfReadZero, restOfMessageZero;
  std::function<void()> atBytes, atMessage;
};

class ReceivePath : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, 2000);
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    zge::NotificationCenter::getInstance()->clearPosted();
    d = new MsgDispatch();
    // The tests poll by hand.
    zge::Director::getInstance()->getScheduler()->unscheduleAllForTarget(d);
  }
  void TearDown() override {
    d->release();
    ZvTest::TearDown();
  }
  // The connection of `state` over a socket pair, keyed as after its first request; `server`
  // enciphers what the peer sends.
  void attach(enLoginState state, nettest::Pair& pair) {
    d->setLoginState(state);
    ClientSock& sock = state == LOGIN_STATE_GAME_SERVER ? d->gameSock() : d->loginSock();
    sock.attachStream(pair.stream);
    sock.sendData(1, 7, "\1\0\0\0", 4);
    pair.drain();
    server.keyWith(zvcipher::initialKey());
  }
  void peerSends(nettest::Pair& pair, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::send(pair.peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  bool pump(const std::function<bool()>& done) {
    return nettest::pumpUntil([this] { d->onDispatch(0); }, done);
  }

  MsgDispatch* d = nullptr;
  zvstandin::ServerCodec server;
};

// However the connection goes during the poll, the poll closes it and it is reported once.
TEST_F(ReceivePath, ACloseDuringTheEventIsReportedOnceByThePoll) {
  struct Case {
    const char* name;
    enLoginState state;
    int how;  // 0: a handler of event 0 closes the stream; 1: a reply handler closes the
              // login connection; 2: the dispatch drops a rejected packet
  } cases[] = {
      {"closed at event 0, login", LOGIN_STATE_LOGIN_SERVER, 0},
      {"closed at event 0, game", LOGIN_STATE_GAME_SERVER, 0},
      {"closed by a reply handler", LOGIN_STATE_LOGIN_SERVER, 1},
      {"rejected packet, game", LOGIN_STATE_GAME_SERVER, 2},
      {"rejected packet, login", LOGIN_STATE_LOGIN_SERVER, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zge::NotificationCenter::getInstance()->clearPosted();
    nettest::Pair pair;
    Watch watch;
    attach(c.state, pair);
    ClientSock& sock = c.state == LOGIN_STATE_GAME_SERVER ? d->gameSock() : d->loginSock();
    if (c.how == 0) watch.atBytes = [&] { sock.closeSocket(); };
    if (c.how == 1) watch.atMessage = [&] { d->closeCurrentSocket(); };
    std::vector<uint8_t> packet = server.encode(1, 102, "ok", 2);
    if (c.how == 2) packet[9] ^= 0x40;
    peerSends(pair, packet);
    ASSERT_TRUE(nettest::pumpUntil([] {}, [&] {
      timeval zero{0, 0};
      return pair.stream->CheckCanRecv(&zero) == 1;
    }));
    d->onDispatch(0);
    EXPECT_FALSE(sock.isConectServer());
    EXPECT_EQ(sock.sendPacketCount(), 0u);
    EXPECT_EQ(sock.recvKey(), 0u);
    EXPECT_EQ(d->bufferedBytes(), 0u);
    EXPECT_EQ(netShutCount(), 1);
    pair.stream = nullptr;  // the socket owned and deleted it
  }
}

// Records are reused between reads and messages; past their bytes they still read as zero.
TEST_F(ReceivePath, RecordsReadZeroPastTheirBytesAfterLongerOnes) {
  nettest::Pair pair;
  Watch watch;
  attach(LOGIN_STATE_LOGIN_SERVER, pair);
  const std::vector<uint8_t> big(3000, 0xEE);
  const std::vector<uint8_t> bodies[] = {big, {1, 2, 3, 4, 5}, {}, std::vector<uint8_t>(40, 0x11), {9}};
  size_t n = 0;
  for (const auto& body : bodies) {
    peerSends(pair, server.encode(1, 100, body.data(), body.size()));
    ++n;
    ASSERT_TRUE(pump([&] { return watch.sizes.size() == n; }));
  }
  ASSERT_EQ(watch.sizes, (std::vector<uint32_t>{3000, 5, 0, 40, 1}));
  for (size_t i = 0; i < watch.restOfMessageZero.size(); ++i) EXPECT_TRUE(watch.restOfMessageZero[i]) << "message " << i;
  ASSERT_GE(watch.reads.size(), 5u);
  for (size_t i = 0; i < watch.restOfReadZero.size(); ++i) EXPECT_TRUE(watch.restOfReadZero[i]) << "read " << i;
  EXPECT_EQ(watch.reads.back(), 9u);
  EXPECT_TRUE(d->loginSock().isConectServer());
}

// Bytes buffered from the connection before must not be read as the new one's first reply,
// whichever connection the connect switches to.
TEST_F(ReceivePath, ConnectingEmptiesTheReceiveBuffer) {
  zvstandin::PacketServer listener;
  listener.setKeepAliveInterval(std::chrono::milliseconds(0));
  listener.setHandler([](zvstandin::PacketServer::Connection&, uint16_t, uint16_t, const std::vector<uint8_t>&) {});
  ASSERT_TRUE(listener.start(0));
  std::shared_ptr<zvstandin::PacketServer::Connection> previous;
  for (enLoginState target : {LOGIN_STATE_LOGIN_SERVER, LOGIN_STATE_GAME_SERVER}) {
    SCOPED_TRACE(target == LOGIN_STATE_GAME_SERVER ? "game" : "login");
    // A part of a head from the other connection, which stays open.
    nettest::Pair other;
    const enLoginState from = target == LOGIN_STATE_GAME_SERVER ? LOGIN_STATE_LOGIN_SERVER : LOGIN_STATE_GAME_SERVER;
    attach(from, other);
    SocketDataArg part{};
    const uint8_t head[5] = {SOCKET_VER, 0, 40, 0, 1};
    std::memcpy(part.data, head, sizeof head);
    part.count = sizeof head;
    d->onEventSocketRecv(part);
    ASSERT_EQ(d->bufferedBytes(), 5u);
    if (target == LOGIN_STATE_LOGIN_SERVER) {
      zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
      zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, listener.port());
      ASSERT_TRUE(d->connectLoginServer());
    } else {
      tagGameServer s;
      std::memset(&s, 0, sizeof s);
      s.wKindID = GAME_KIND_ID;
      s.wServerID = 1;
      s.wServerPort = listener.port();
      s.dwServerAddr = htonl(INADDR_LOOPBACK);
      s.dwMaxCount = 1000;
      d->serverList().clearItem();
      d->serverList().insertItem(&s, 1);
      ASSERT_TRUE(d->connectGameServer());
    }
    EXPECT_EQ(d->getLoginState(), target);
    EXPECT_EQ(d->bufferedBytes(), 0u);
    // The new connection's first reply arrives whole.
    Watch watch;
    ClientSock& sock = target == LOGIN_STATE_GAME_SERVER ? d->gameSock() : d->loginSock();
    sock.sendData(1, 7, "\1\0\0\0", 4);
    std::shared_ptr<zvstandin::PacketServer::Connection> c;
    // The server's side of this connection, not the one of the round before.
    ASSERT_TRUE(nettest::pumpUntil([] {}, [&] {
      c = listener.lastConnection();
      return c && c != previous && c->keyed();
    }));
    previous = c;
    ASSERT_TRUE(c->send(1, 100, "first", 5));
    if (target == LOGIN_STATE_LOGIN_SERVER) {
      ASSERT_TRUE(pump([&] { return watch.sizes.size() == 1; }));
      EXPECT_EQ(watch.sizes[0], 5u);
    } else {
      nettest::EventSink sink;
      ASSERT_TRUE(pump([&] { return sink.msgs.size() == 1; }));
      EXPECT_EQ(sink.msgs[0].body, (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
    }
    d->gameSock().closeSocket();
    d->loginSock().closeSocket();
    other.stream = nullptr;
  }
  listener.stop();
}

// Over real TCP with small buffers and a reader that starts late, every packet goes out whole:
// the kernel takes each send in pieces, and the stream keeps sending until the last byte is out.
TEST_F(ReceivePath, SendCompletesPartialWritesOverTcp) {
  const int l = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 2048;
  ::setsockopt(l, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  ASSERT_EQ(::listen(l, 1), 0);
  ClientSock& sock = d->gameSock();
  ASSERT_TRUE(sock.connectServer("127.0.0.1", ntohs(a.sin_port)));
  const int fd = static_cast<GC_SocketStream*>(sock.stream())->socket();
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const int peer = ::accept(l, nullptr, nullptr);
  ASSERT_GE(peer, 0);

  std::vector<uint8_t> received;  // the reader's until it is joined
  std::atomic<size_t> got{0};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // late: the first send fills the buffers
    uint8_t buf[1024];
    while (!stop) {
      pollfd p{peer, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
      if (n <= 0) break;
      received.insert(received.end(), buf, buf + n);
      got += static_cast<size_t>(n);
    }
  });
  std::vector<std::vector<uint8_t>> bodies;
  for (int i = 0; i < 6; ++i) {
    bodies.emplace_back(8176 - 700 * i, static_cast<uint8_t>(0x30 + i));
    d->sendGameSocketDate(60, bodies.back().data(), static_cast<uint16_t>(bodies.back().size()));
    EXPECT_TRUE(sock.isConectServer()) << "packet " << i;
  }
  size_t expected = 4;  // the first packet's key
  for (const auto& b : bodies) expected += 8 + b.size();
  nettest::pumpUntil([] {}, [&] { return got.load() >= expected; }, 5.0);
  stop = true;
  reader.join();
  EXPECT_EQ(netShutCount(), 0);
  ASSERT_EQ(received.size(), expected);
  // Every packet deciphers whole and in order on the server side.
  zvstandin::ServerCodec codec;
  size_t at = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_LE(at + 8, received.size());
    const size_t n = received[at + 2] | received[at + 3] << 8;
    ASSERT_LE(at + n, received.size());
    std::vector<uint8_t> p(received.begin() + static_cast<long>(at), received.begin() + static_cast<long>(at + n));
    p.resize(n + 8);
    const size_t plain = codec.decodeClientPacket(p.data(), n, p.size());
    ASSERT_EQ(plain, 8 + bodies[i].size());
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 8, p.begin() + static_cast<long>(plain)), bodies[i]);
    at += n;
  }
  EXPECT_EQ(at, received.size());
  ::close(peer);
  ::close(l);
}

}  // namespace
