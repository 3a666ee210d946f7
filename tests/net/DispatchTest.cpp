// The connection manager over real loopback TCP against the stand-in packet server.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "net/NetTestUtil.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "platform/engine/Clock.h"
#include "support/Fixture.h"
#include "tools/standin/PacketServer.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetCipher.h"
#include "zv_net/NetHooks.h"

namespace {

using nettest::EventSink;
using nettest::netShutCount;
using zvstandin::PacketServer;

// The tests drive the manager by hand, either through onDispatch in pump() or by passing records
// to onEventSocketRecv. What the server receives ends up in got, and what the manager forwards
// ends up in sink.
class Dispatch : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, 1000);
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
    // netShutCount() has to start from zero, so posts left by an earlier test are dropped once
    // recording is on.
    zge::NotificationCenter::getInstance()->clearPosted();
    d = new MsgDispatch();
    server.setKeepAliveInterval(std::chrono::milliseconds(0));
  }
  // The order matters. The server stops first because its handler uses this fixture, and the
  // scheduler lets go of d before the release. The hooks are reset because they capture locals of
  // the test body by reference.
  void TearDown() override {
    server.stop();
    zge::Director::getInstance()->getScheduler()->unscheduleAllForTarget(d);
    d->release();
    netHooks() = NetHooks();
    ZvTest::TearDown();
  }

  void startServer() {
    server.setHandler([this](PacketServer::Connection&, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
      // The handler runs while the test thread may be reading got, so both sides take m.
      std::lock_guard<std::mutex> l(m);
      got.push_back({main, sub, body});
    });
    // Port 0 asks for a free port, so useLoginServer must be given server.port() after this call.
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(server.start(0));
  }

  void useLoginServer(uint16_t port) {
    zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
    zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, port);
  }

  size_t serverGot() {
    std::lock_guard<std::mutex> l(m);
    return got.size();
  }

  bool pump(const std::function<bool()>& done, double seconds = 3.0) {
    // Each turn polls the manager once, and polling a closed connection posts a shut event. Tests
    // that only wait for the server therefore call pumpUntil with an empty step.
    return nettest::pumpUntil([this] { d->onDispatch(0); }, done, seconds);
  }

  // Connects to the login server, keys the connection with one request and waits until the
  // server holds it.
  std::shared_ptr<PacketServer::Connection> connectAndKey() {
    useLoginServer(server.port());
    if (!d->connectLoginServer()) return nullptr;
    // The first packet carries the key in clear. Until the server has read it, it cannot encode a
    // reply that the client can decipher, hence the wait for keyed().
    d->sendLoginSocketDate(1, 7, "\1\0\0\0", 4);
    std::shared_ptr<PacketServer::Connection> c;
    nettest::pumpUntil([] {}, [&] {
      c = server.lastConnection();
      return c && c->keyed();
    });
    return c;
  }

  tagGameServer entry(uint16_t id, uint16_t port, uint32_t online, uint32_t maximum = 1000, uint16_t kind = 370) {
    tagGameServer s;
    // Entries are copied byte for byte into list packets, so fields not set below must be zero and
    // not stack leftovers.
    std::memset(&s, 0, sizeof s);
    s.wKindID = kind;
    s.wServerID = id;
    s.wServerPort = port;
    // The address is stored in network byte order, while the port above stays in host order. With
    // the default maximum and kind, an entry counts as a server of this game with room below 940
    // players.
    s.dwServerAddr = htonl(INADDR_LOOPBACK);
    s.dwOnLineCount = online;
    s.dwMaxCount = maximum;
    return s;
  }

  struct Got {
    uint16_t main, sub;
    std::vector<uint8_t> body;
  };
  // Reference counted: created in SetUp and given back with release(), not delete.
  MsgDispatch* d = nullptr;
  PacketServer server;
  std::mutex m;
  std::vector<Got> got;
  EventSink sink;
};

// A port where nothing listens.
uint16_t refusedPort() {
  // Starting and stopping a server yields a port that was free a moment ago, so a connect to it is
  // refused at once and does not wait for a time-out.
  PacketServer s;
  s.start(0);
  const uint16_t p = s.port();
  s.stop();
  return p;
}

TEST_F(Dispatch, LoginRepliesReachEventOneAndTheRequestReachesTheServer) {
  startServer();
  auto c = connectAndKey();
  ASSERT_TRUE(c);
  EXPECT_TRUE(pump([&] { return serverGot() == 1; }));
  EXPECT_EQ(got[0].main, 1);
  EXPECT_EQ(got[0].sub, 7);
  // The body holds zero bytes, which is why the request passes an explicit length of 4; a string
  // length would stop after the first byte.
  EXPECT_EQ(got[0].body, (std::vector<uint8_t>{1, 0, 0, 0}));
  ASSERT_TRUE(c->send(1, 100, "abc", 3));
  ASSERT_TRUE(pump([&] { return sink.msgs.size() == 1; }));
  // Packets of main 1 come out as the login event, with sub and body deciphered and the 8-byte
  // head removed.
  EXPECT_EQ(sink.msgs[0].id, GBEVENT_LOGIN_SERVER_MSG);
  EXPECT_EQ(sink.msgs[0].sub, 100);
  EXPECT_EQ(sink.msgs[0].body, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(Dispatch, ReassemblesOverRealReads) {
  startServer();
  auto c = connectAndKey();
  ASSERT_TRUE(c);
  // Two packets in one read.
  auto p1 = c->encode(1, 1, "one", 3);
  // The packets are encoded in the order they are sent, because the key chain carries over from
  // one packet to the next.
  auto p2 = c->encode(1, 2, "two!", 4);
  std::vector<uint8_t> both = p1;
  both.insert(both.end(), p2.begin(), p2.end());
  c->sendRaw(both.data(), both.size());
  ASSERT_TRUE(pump([&] { return sink.msgs.size() == 2; }));
  EXPECT_EQ(sink.msgs[1].sub, 2);

  // One packet over three reads, the first cut inside the 8-byte head.
  const auto big = std::vector<uint8_t>(3000, 0x5A);
  auto p3 = c->encode(1, 3, big.data(), big.size());
  // p3 is 8 + 3000 = 3008 bytes, so the pieces are 5, 1495 and 1508 bytes long.
  const size_t cuts[] = {5, 1500, p3.size()};
  size_t from = 0;
  for (size_t cut : cuts) {
    c->sendRaw(p3.data() + from, cut - from);
    from = cut;
    if (cut != p3.size()) {
      // Waiting for the exact count makes each piece a read of its own; sent back to back, they
      // could arrive as one. The last piece is left out because it completes the packet and
      // empties the buffer.
      ASSERT_TRUE(pump([&] { return d->bufferedBytes() == cut; }));
      EXPECT_EQ(sink.msgs.size(), 2u);
    }
  }
  ASSERT_TRUE(pump([&] { return sink.msgs.size() == 3; }));
  EXPECT_EQ(sink.msgs[2].body, big);
  EXPECT_EQ(d->bufferedBytes(), 0u);
}

TEST_F(Dispatch, KeepAliveIsEchoedAndNotForwarded) {
  // The interval is set before the server starts, replacing the 0 from SetUp.
  server.setKeepAliveInterval(std::chrono::milliseconds(30));
  startServer();
  auto c = connectAndKey();
  ASSERT_TRUE(c);
  ASSERT_TRUE(pump([&] { return c->keepAliveEchoes() >= 2; }));
  ASSERT_TRUE(c->send(0, 2, "xx", 2));  // another sub of main 0: dropped silently
  // Sent last on the same stream as a marker: once sub 9 arrives, the packet before it has been
  // handled, so a count of one proves it was dropped.
  ASSERT_TRUE(c->send(1, 9));
  ASSERT_TRUE(pump([&] { return sink.msgs.size() == 1; }));
  EXPECT_EQ(sink.msgs[0].sub, 9);
  EXPECT_EQ(netShutCount(), 0);
}

TEST_F(Dispatch, KeepAliveBodyIsEchoedByteForByte) {
  // With this set, the echo reaches the handler and can be compared. got[0] is the request that
  // keyed the connection, so the echo is got[1].
  server.setDeliverKeepAlive(true);
  startServer();
  auto c = connectAndKey();
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->send(0, 1, "\x11\x22\x33\x44", 4));
  ASSERT_TRUE(pump([&] { return serverGot() == 2; }));
  EXPECT_EQ(got[1].main, 0);
  EXPECT_EQ(got[1].sub, 1);
  EXPECT_EQ(got[1].body, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_TRUE(sink.msgs.empty());
}

// A malformed head closes the connection and empties the buffer instead of blocking the stream.
TEST_F(Dispatch, MalformedHeadsDropTheConnection) {
  // Bytes 2 and 3 hold the size, low byte first. F9 1F is 0x1FF9 = 8185, one more than the largest
  // packet of 8 + 8176 = 8184 bytes. The wrong version has a valid size of 8, so only its first
  // byte is at fault.
  struct Case {
    const char* name;
    std::vector<uint8_t> head;
    const char* log;
  } cases[] = {
      {"size below the head", {0x66, 0, 7, 0, 0, 0, 0, 0}, "数据包非法,小于包头大小"},
      {"size above the largest packet", {0x66, 0, 0xF9, 0x1F, 0, 0, 0, 0}, "数据包非法,大于最大包长"},
      {"wrong version", {0x67, 0, 8, 0, 0, 0, 0, 0}, "版本错误"},
  };
  for (const Case& k : cases) {
    for (enLoginState state : {LOGIN_STATE_LOGIN_SERVER, LOGIN_STATE_GAME_SERVER}) {
      SCOPED_TRACE(std::string(k.name) + (state ? " game" : " login"));
      zge::Log::clearCaptured();
      zge::NotificationCenter::getInstance()->clearPosted();
      nettest::Pair pair;
      ClientSock& sock = state ? d->gameSock() : d->loginSock();
      d->setLoginState(state);
      sock.attachStream(pair.stream);
      // A send sets the receive key, so the refusal is not the one for a packet that arrives
      // before anything was sent. The log text below tells which check fired.
      sock.sendData(1, 1);
      SocketDataArg arg{};
      std::memcpy(arg.data, k.head.data(), k.head.size());
      arg.count = static_cast<uint32_t>(k.head.size());
      d->onEventSocketRecv(arg);
      EXPECT_FALSE(sock.isConectServer());
      EXPECT_EQ(d->bufferedBytes(), 0u);
      EXPECT_TRUE(zge::Log::contains(k.log));
      // Both connections are closed, but only the loss of the game connection is posted.
      EXPECT_EQ(netShutCount(), state == LOGIN_STATE_GAME_SERVER ? 1 : 0);
    }
  }
}

TEST_F(Dispatch, RejectedPacketClosesAndOnlyTheGameConnectionReportsIt) {
  for (enLoginState state : {LOGIN_STATE_LOGIN_SERVER, LOGIN_STATE_GAME_SERVER}) {
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(std::to_string(state) + "/" + std::to_string(variant));
      zge::NotificationCenter::getInstance()->clearPosted();
      nettest::Pair pair;
      ClientSock& sock = state ? d->gameSock() : d->loginSock();
      d->setLoginState(state);
      sock.attachStream(pair.stream);
      zvstandin::ServerCodec server;
      // The codec never sees the client's packet, so it is given the initial key directly; that is
      // also the client's receive key after its first send.
      server.keyWith(zvcipher::initialKey());
      if (variant != 2) sock.sendData(1, 1);  // variant 2: a packet before anything was sent
      auto out = server.encode(1, 5, "abcdef", 6);
      // Byte 10 is the third body byte, so the head stays valid and the fault shows only when the
      // packet is deciphered.
      if (variant == 0) out[10] ^= 1;  // flipped byte
      if (variant == 1) {               // wrong size field (and a matching amount of bytes)
        // The 14-byte packet becomes 13 in both field and length. To the reassembly it looks
        // complete, so the refusal has to come from deciphering. Changing only the field would
        // leave a stray byte behind.
        out[2] = static_cast<uint8_t>(out[2] - 1);
        out.pop_back();
      }
      SocketDataArg arg{};
      std::memcpy(arg.data, out.data(), out.size());
      arg.count = static_cast<uint32_t>(out.size());
      d->onEventSocketRecv(arg);
      EXPECT_FALSE(sock.isConectServer());
      EXPECT_TRUE(sink.msgs.empty());
      EXPECT_EQ(d->bufferedBytes(), 0u);
      EXPECT_EQ(netShutCount(), state == LOGIN_STATE_GAME_SERVER ? 1 : 0);
    }
  }
}

TEST_F(Dispatch, OverflowingEventIsRefusedWithoutWritingPastTheBuffer) {
  nettest::Pair pair;
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  d->gameSock().attachStream(pair.stream);
  d->gameSock().sendData(1, 1);
  auto arg = std::make_unique<SocketDataArg>();
  std::memset(arg.get(), 0, sizeof *arg);
  // A partial head of a large packet stays buffered ...
  const uint8_t head[8] = {0x66, 0, 0xF0, 0x1F, 0, 0, 0, 0};
  std::memcpy(arg->data, head, 8);
  arg->count = 8;
  // The head announces 0x1FF0 = 8176 bytes and only 8 are there, so the manager keeps them and
  // waits for the rest.
  d->onEventSocketRecv(*arg);
  EXPECT_EQ(d->bufferedBytes(), 8u);
  // ... and a full record on top would not fit.
  arg->count = sizeof arg->data;
  // Refusing the record also throws away the 8 bytes already held: the stream has lost its place,
  // so the connection is closed and the loss posted.
  d->onEventSocketRecv(*arg);
  EXPECT_EQ(d->bufferedBytes(), 0u);
  EXPECT_FALSE(d->gameSock().isConectServer());
  EXPECT_EQ(netShutCount(), 1);
  // A count larger than the record itself is refused too.
  d->gameSock().attachStream(nettest::Pair().stream);
  arg->count = sizeof arg->data + 1;
  // Here the count itself is wrong. Trusting it would read one byte past the end of arg->data,
  // whatever room the receive buffer has.
  d->onEventSocketRecv(*arg);
  EXPECT_EQ(d->bufferedBytes(), 0u);
}

TEST_F(Dispatch, BytesOfAClosedConnectionDoNotReachTheNextOne) {
  startServer();
  auto c = connectAndKey();
  ASSERT_TRUE(c);
  auto p = c->encode(1, 1, "partial", 7);
  // Six of 15 bytes are not even a whole head, so nothing can be taken out of the buffer yet.
  c->sendRaw(p.data(), 6);
  ASSERT_TRUE(pump([&] { return d->bufferedBytes() == 6; }));
  // The server drops the connection: the poll closes it and the leftovers go.
  c->close();
  ASSERT_TRUE(pump([&] { return !d->loginSock().isConectServer(); }));
  EXPECT_EQ(d->bufferedBytes(), 0u);
  // The next connection's first reply arrives whole.
  auto c2 = connectAndKey();
  ASSERT_TRUE(c2);
  // If the six old bytes were still in front, this reply's head would be read from the wrong place
  // and the packet refused.
  ASSERT_TRUE(c2->send(1, 102, "ok", 2));
  ASSERT_TRUE(pump([&] { return sink.msgs.size() == 1; }));
  EXPECT_EQ(sink.msgs[0].sub, 102);
}

TEST_F(Dispatch, CloseCurrentSocketEmptiesTheBufferAndLeavesTheOtherConnection) {
  nettest::Pair login, game;
  d->loginSock().attachStream(login.stream);
  d->gameSock().attachStream(game.stream);
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  SocketDataArg arg{};
  arg.data[0] = 0x66;
  arg.data[2] = 40;
  // Five bytes are less than a head, so they wait in the buffer until the close discards them.
  arg.count = 5;
  d->onEventSocketRecv(arg);
  EXPECT_EQ(d->bufferedBytes(), 5u);
  EXPECT_TRUE(d->closeCurrentSocket());
  EXPECT_EQ(d->bufferedBytes(), 0u);
  EXPECT_FALSE(d->gameSock().isConectServer());
  EXPECT_TRUE(d->loginSock().isConectServer());
  // The game socket is already closed, so there is nothing to do and the call says so; it does not
  // move on to the login socket.
  EXPECT_FALSE(d->closeCurrentSocket());
  // A state that is neither login nor game selects no socket, so the open login connection must
  // survive the call.
  d->setLoginState(static_cast<enLoginState>(5));
  EXPECT_FALSE(d->closeCurrentSocket());
  EXPECT_TRUE(d->loginSock().isConectServer());
}

TEST_F(Dispatch, ReconnectClosesTheOldStreamAndSendsTheKeyAgain) {
  startServer();
  std::vector<size_t> firstSizes;
  std::mutex fm;
  // The server is restarted so that the raw hook is in place before the first connection.
  server.stop();
  server.setOnRaw([&](PacketServer::Connection& c, const uint8_t* data, size_t n) {
    // Only the first packet of each connection is of interest. Its size field stands in clear in
    // bytes 2 and 3, so it can be read without deciphering.
    if (c.packetsReceived() == 0 && n >= 4) {
      std::lock_guard<std::mutex> l(fm);
      firstSizes.push_back(static_cast<size_t>(data[2] | data[3] << 8));
    }
  });
  ASSERT_TRUE(server.start(0));
  // Read again after the restart, since port 0 may have given a different port this time.
  useLoginServer(server.port());
  ASSERT_TRUE(d->connectLoginServer());
  d->sendLoginSocketDate(1, 1, "abcd", 4);
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return server.acceptedCount() == 1 && server.lastConnection() && server.lastConnection()->keyed(); }));
  ASSERT_TRUE(d->loginSock().connectServer("127.0.0.1", server.port()));
  // connectServer on an open socket closes the old stream, which sets the packet count back to 0
  // and makes the next packet a first one again.
  EXPECT_EQ(d->loginSock().sendPacketCount(), 0u);
  // Two accepted but one still connected: the server has seen the old stream go, not just a second
  // one arrive.
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return server.connectionCount() == 1 && server.acceptedCount() == 2; }));
  d->sendLoginSocketDate(1, 1, "abcd", 4);
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { std::lock_guard<std::mutex> l(fm); return firstSizes.size() == 2; }));
  EXPECT_EQ(firstSizes[0], 16u);  // 8 + 4 body + 4 key
  EXPECT_EQ(firstSizes[1], 16u);
}

TEST_F(Dispatch, PollingAClosedConnectionPostsEveryFrame) {
  d->onDispatch(0);
  // The manager does not remember that it has already reported the closed connection, so two polls
  // give two posts. Whoever listens must cope with repeats.
  d->onDispatch(0);
  EXPECT_EQ(netShutCount(), 2);
}

TEST_F(Dispatch, PeerCloseIsNoticedByThePoll) {
  nettest::Pair pair;
  d->loginSock().attachStream(pair.stream);
  ::close(pair.peer);
  pair.peer = -1;
  // A single poll finds the close, closes its own side and posts once.
  d->onDispatch(0);
  EXPECT_FALSE(d->loginSock().isConectServer());
  EXPECT_EQ(netShutCount(), 1);
}

TEST_F(Dispatch, SendsNothingOversizedOrOnAClosedConnection) {
  nettest::Pair pair;
  d->gameSock().attachStream(pair.stream);
  std::vector<uint8_t> body(8177, 1);
  // 8176 is the largest body, so 8177 is dropped before anything is written and the connection
  // stays open.
  d->gameSock().sendData(100, 60, body.data(), 8177);
  EXPECT_TRUE(pair.drain().empty());
  d->gameSock().sendData(100, 60, body.data(), 8176);
  // The 4 key bytes are still there, which shows that the refused send did not count as the first
  // packet.
  EXPECT_EQ(pair.drain().size(), 8u + 8176 + 4);
  d->gameSock().closeSocket();
  d->sendGameSocketDate(60, body.data(), 10);
  EXPECT_EQ(netShutCount(), 0);
}

using Cmd = std::pair<uint16_t, uint16_t>;

TEST_F(Dispatch, GameSendOverloadsUseMain100AndTheGivenMain) {
  nettest::Pair pair;
  d->gameSock().attachStream(pair.stream);
  zvstandin::ServerCodec server;
  // Cuts the drained bytes into packets by their size fields. One codec must decode them in order
  // because the key chain runs through all of them, and each copy gets 8 spare bytes as work room.
  auto decodeAll = [&](std::vector<uint8_t> bytes) {
    std::vector<Cmd> cmds;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
      size_t n = bytes[at + 2] | bytes[at + 3] << 8;
      std::vector<uint8_t> p(bytes.begin() + at, bytes.begin() + at + n);
      p.resize(n + 8);
      size_t plain = server.decodeClientPacket(p.data(), n, p.size());
      EXPECT_NE(plain, 0u);
      cmds.push_back({static_cast<uint16_t>(p[4] | p[5] << 8), static_cast<uint16_t>(p[6] | p[7] << 8)});
      at += n;
    }
    return cmds;
  };
  // Two numbers are main and sub. Calls that give only a sub, with or without a body, go out under
  // main 100, as the expected pairs below show.
  d->sendGameSocketDate(101, 2);
  d->sendGameSocketDate(60, "12345678", 8);
  d->sendGameSocketDate(5004);
  d->sendGameSocketDate(101, 1, "\0", 1);
  auto cmds = decodeAll(pair.drain());
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0], (Cmd{101, 2}));
  EXPECT_EQ(cmds[1], (Cmd{100, 60}));
  EXPECT_EQ(cmds[2], (Cmd{100, 5004}));
  EXPECT_EQ(cmds[3], (Cmd{101, 1}));
}

// A peer that never reads: the packet cannot go out whole within the time-out.
TEST_F(Dispatch, APacketThatCannotGoOutWholeClosesTheConnection) {
  // The setting covers the manager's side. The stream was not made by the connector, so it gets
  // its own 200 ms below.
  zge::UserDefault::getInstance()->setIntegerForKey(kConnectTimeoutKey, 200);
  nettest::Pair pair;
  timeval t{0, 200000};
  pair.stream->SetTimeout(&t);
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  d->gameSock().attachStream(pair.stream);
  std::vector<uint8_t> body(8000, 7);
  // Each packet is 8008 bytes, so the loop offers at most about 8 MB. It ends early once the
  // kernel buffers are full and a send times out.
  for (int i = 0; i < 1000 && d->gameSock().isConectServer(); ++i) d->sendGameSocketDate(60, body.data(), 8000);
  EXPECT_FALSE(d->gameSock().isConectServer());
  EXPECT_EQ(netShutCount(), 1);
}

// A slow reader gets every byte of a large packet.
TEST_F(Dispatch, LargePacketsGoOutWholeToASlowReader) {
  nettest::Pair pair;
  int small = 2048;
  // A small receive buffer makes the sender's buffers fill up, so packets have to go out in
  // several parts.
  setsockopt(pair.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  d->gameSock().attachStream(pair.stream);
  std::atomic<size_t> received{0};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    uint8_t buf[512];
    while (!stop) {
      ssize_t n = ::recv(pair.peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) received += static_cast<size_t>(n);
      else std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::vector<uint8_t> body(8176, 3);
  for (int i = 0; i < 8; ++i) d->sendGameSocketDate(60, body.data(), 8176);
  EXPECT_TRUE(d->gameSock().isConectServer());
  // Eight packets of 8184 bytes plus the key of the first make 65476 bytes.
  nettest::pumpUntil([] {}, [&] { return received >= 8 * (8u + 8176) + 4; });
  // The reader is stopped and joined before the count is checked, so it no longer uses pair.peer
  // when the pair goes out of scope.
  stop = true;
  reader.join();
  EXPECT_EQ(received.load(), 8 * (8u + 8176) + 4);
  EXPECT_EQ(netShutCount(), 0);
}

// ---- server selection ----

TEST_F(Dispatch, CandidatesAreThisGamesServersWithRoomBusiestFirst) {
  // The limit is 1000 - 60 = 940: 939 is below it and 950 is not. For entry 7 the unsigned 30 - 60
  // wraps to a huge number, so its 5 players are below the limit.
  const tagGameServer list[] = {
      entry(1, 1001, 100), entry(2, 1002, 300), entry(3, 1003, 200),
      entry(4, 1004, 950),              // full: online not below maximum - 60
      entry(5, 1005, 939),              // room
      entry(6, 1006, 10, 1000, 371),    // another game
      entry(7, 1007, 5, 30),            // a maximum below 60 wraps and counts as room
  };
  std::vector<uint8_t> body(sizeof list);
  std::memcpy(body.data(), list, sizeof list);
  std::vector<std::pair<uint16_t, uint32_t>> counts;
  bool finished = false;
  netHooks().clearGameOnlineCounts = [&] { counts.clear(); };
  netHooks().addGameOnlineCount = [&](uint16_t k, uint32_t n) { counts.push_back({k, n}); };
  netHooks().gameOnlineCountsFinished = [&] { finished = true; };
  CMD_Command cmd{2, 103};
  EXPECT_EQ(d->onSocketMainServerList(&cmd, body.data(), static_cast<uint16_t>(body.size())), 1);
  std::vector<uint16_t> order;
  for (auto& s : d->serverList().candidates()) order.push_back(s.wServerID);
  EXPECT_EQ(order, (std::vector<uint16_t>{5, 2, 3, 1, 7}));
  // The counts and the total of 2504 cover every entry, including the full server and the other
  // game; only the candidates are filtered.
  EXPECT_EQ(counts.size(), 7u);
  EXPECT_TRUE(finished);
  EXPECT_EQ(d->getServerOnLineCount(), 100u + 300 + 200 + 950 + 939 + 10 + 5);
  // A list whose size is not a multiple of 68 changes nothing.
  EXPECT_EQ(d->onSocketMainServerList(&cmd, body.data(), 67), 0);
  EXPECT_EQ(d->serverList().servers().size(), 7u);
  // Other subs are left alone.
  CMD_Command other{2, 104};
  // A null body is fine here because another sub returns 1 before the body matters.
  EXPECT_EQ(d->onSocketMainServerList(&other, nullptr, 0), 1);
  EXPECT_EQ(d->serverList().servers().size(), 7u);
}

TEST_F(Dispatch, ServerListArrivesThroughMainTwo) {
  startServer();
  auto c = connectAndKey();
  ASSERT_TRUE(c);
  const tagGameServer list[] = {entry(1, 1001, 5), entry(2, 1002, 9)};
  ASSERT_TRUE(c->send(2, 103, list, sizeof list));
  ASSERT_TRUE(pump([&] { return d->serverList().candidates().size() == 2; }));
  EXPECT_EQ(d->serverList().candidates()[0].wServerID, 2);
  // The manager uses the list itself, so main 2 does not show up as a forwarded message.
  EXPECT_TRUE(sink.msgs.empty());
}

TEST_F(Dispatch, FailsOverToTheNextCandidate) {
  startServer();
  uint32_t connectedKind = 0, connectedId = 0;
  netHooks().setConnectedServer = [&](uint32_t k, uint32_t id) {
    connectedKind = k;
    connectedId = id;
  };
  // Server 1 has more players and is therefore tried first. Its port refuses, so it is removed and
  // server 2 takes the connection.
  const tagGameServer list[] = {entry(1, refusedPort(), 500), entry(2, server.port(), 100)};
  d->serverList().clearItem();
  d->serverList().insertItem(list, 2);
  EXPECT_TRUE(d->connectGameServer());
  EXPECT_EQ(d->getLoginState(), LOGIN_STATE_GAME_SERVER);
  ASSERT_EQ(d->serverList().candidates().size(), 1u);
  EXPECT_EQ(d->serverList().candidates()[0].wServerID, 2);
  EXPECT_EQ(connectedKind, 370u);
  EXPECT_EQ(connectedId, 2u);
  EXPECT_TRUE(d->gameSock().isConectServer());
  EXPECT_TRUE(zge::Log::contains("连接游戏服务器失败，切换下一个有效服务器! "));
  EXPECT_TRUE(zge::Log::contains("移除无效服务器! 1"));
}

TEST_F(Dispatch, EveryCandidateFailing) {
  const tagGameServer list[] = {entry(1, refusedPort(), 500), entry(2, refusedPort(), 100)};
  d->serverList().insertItem(list, 2);
  // Each refused server is taken off the candidates, so the call ends when none is left.
  EXPECT_FALSE(d->connectGameServer());
  EXPECT_TRUE(d->serverList().candidates().empty());
  EXPECT_FALSE(d->gameSock().isConectServer());
  // With no candidate left the list is rebuilt, so the next attempt starts over.
  EXPECT_FALSE(d->connectGameServer());
  EXPECT_EQ(d->serverList().candidates().size(), 2u);
}

TEST_F(Dispatch, TheLockedServerIsTriedFirstAndUnlocked) {
  startServer();
  PacketServer other;
  ASSERT_TRUE(other.start(0));
  uint16_t lockKind = 370, lockId = 9;
  bool cleared = false;
  // Returning false means that no server is locked. After clearLockedServer has set the kind to 0,
  // a later connect goes by the candidates alone.
  netHooks().lockedServer = [&](uint16_t* k, uint16_t* id) {
    *k = lockKind;
    *id = lockId;
    return lockKind != 0;
  };
  netHooks().clearLockedServer = [&] {
    cleared = true;
    lockKind = lockId = 0;
  };
  // The locked server is full, so it is not even a candidate; it is still tried first.
  const tagGameServer list[] = {entry(1, other.port(), 500), entry(9, server.port(), 990)};
  d->serverList().insertItem(list, 2);
  ASSERT_TRUE(d->connectGameServer());
  EXPECT_TRUE(cleared);
  EXPECT_EQ(d->serverList().currentServer().wServerID, 9);
  // The server accepts on its own time, so the count is waited for; the client's connect can
  // return before it changes.
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return server.acceptedCount() == 1; }));
  EXPECT_EQ(other.acceptedCount(), 0u);
  other.stop();
}

TEST_F(Dispatch, ALockedServerThatFailsFallsBackToTheCandidates) {
  startServer();
  uint16_t lockKind = 370, lockId = 9;
  netHooks().lockedServer = [&](uint16_t* k, uint16_t* id) {
    *k = lockKind;
    *id = lockId;
    return lockKind != 0;
  };
  netHooks().clearLockedServer = [&] { lockKind = lockId = 0; };
  // Server 9 is locked and refuses although it has room. The connect must then go on to server 1
  // and not give up with the locked one.
  const tagGameServer list[] = {entry(1, server.port(), 500), entry(9, refusedPort(), 100)};
  d->serverList().insertItem(list, 2);
  ASSERT_TRUE(d->connectGameServer());
  EXPECT_EQ(d->serverList().currentServer().wServerID, 1);
}

TEST_F(Dispatch, LoginServerUsesTheAlternateFirstAndFallsBack) {
  startServer();
  std::string altHost = "127.0.0.1";
  int altPort = refusedPort();
  bool loginScreenUp = false;
  // The hook is asked on each connect and captures the locals by reference, so changing altPort or
  // loginScreenUp below takes effect on the next call.
  netHooks().alternateLoginServer = [&](std::string* h, int* p) {
    if (loginScreenUp) return false;
    *h = altHost;
    *p = altPort;
    return true;
  };
  useLoginServer(server.port());
  // The alternate port refuses, so true can only come from the default server. The log marks the
  // alternate with 2 and the default with 1.
  EXPECT_TRUE(d->connectLoginServer());
  EXPECT_TRUE(zge::Log::contains("2=============127.0.0.1," + std::to_string(altPort)));
  // The alternate answering takes the connection.
  PacketServer alt;
  ASSERT_TRUE(alt.start(0));
  altPort = alt.port();
  EXPECT_TRUE(d->connectLoginServer());
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return alt.acceptedCount() == 1; }));
  // With the login screen up only the default is tried.
  loginScreenUp = true;
  zge::Log::clearCaptured();
  EXPECT_TRUE(d->connectLoginServer());
  EXPECT_TRUE(zge::Log::contains("1=============127.0.0.1," + std::to_string(server.port())));
  // Still 1 from the connect before: the alternate was not contacted this time.
  EXPECT_EQ(alt.acceptedCount(), 1u);
  alt.stop();
  // No fallback: a refusing default fails.
  useLoginServer(refusedPort());
  EXPECT_FALSE(d->connectLoginServer());
  EXPECT_EQ(d->getLoginState(), LOGIN_STATE_LOGIN_SERVER);
}

// ---- watchdog ----

TEST_F(Dispatch, WatchdogExpiresAfterThirtySecondsOfSilence) {
  // The clock is installed before the connect, so the watchdog's starting time already comes from
  // it and moves only when the test advances it.
  zge::ManualClock& clock = zge::VirtualTime::install();
  startServer();
  const tagGameServer list[] = {entry(1, server.port(), 5)};
  d->serverList().insertItem(list, 1);
  ASSERT_TRUE(d->connectGameServer());
  EXPECT_TRUE(d->GetGameSocketState());
  clock.advance(29.9);
  EXPECT_TRUE(d->GetGameSocketState());
  // A send restarts it.
  d->sendGameSocketDate(1, 2, "abcd", 4);
  clock.advance(29.9);
  EXPECT_TRUE(d->GetGameSocketState());
  // A received packet restarts it too.
  std::shared_ptr<PacketServer::Connection> c;
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { c = server.lastConnection(); return c && c->keyed(); }));
  ASSERT_TRUE(c->send(3, 4));
  ASSERT_TRUE(pump([&] { return sink.msgs.size() == 1; }));
  clock.advance(29.9);
  EXPECT_TRUE(d->GetGameSocketState());
  // 29.9 + 0.2 = 30.1 seconds since the last packet, just over the limit.
  clock.advance(0.2);
  EXPECT_FALSE(d->GetGameSocketState());
  EXPECT_TRUE(d->gameSock().isConectServer());  // the socket itself is still open
  // A jump of the wall clock changes nothing.
  d->resetCheckNet();
  // The watchdog measures elapsed time and not the time of day, so setting the device clock back
  // an hour or on by two neither expires nor extends it.
  clock.jumpWall(-3600);
  EXPECT_TRUE(d->GetGameSocketState());
  clock.jumpWall(7200);
  EXPECT_TRUE(d->GetGameSocketState());
  d->closeCurrentSocket();
  // The timer was just reset, so false here comes from the closed socket alone.
  EXPECT_FALSE(d->GetGameSocketState());
}

}  // namespace
