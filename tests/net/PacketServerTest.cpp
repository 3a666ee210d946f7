// The stand-in server's half of the framing, against an independent client-side codec over a raw
// loopback socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/standin/PacketServer.h"
#include "tools/standin/ServerCodec.h"

using namespace zvstandin;

namespace {

// Connects a blocking TCP socket to the loopback port. The caller owns the returned descriptor; a
// refused connect closes the socket and gives -1, which the tests check with ASSERT_GE.
int connectTo(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE that would end the test process. The ASSERT needs a
// void function, and when it fails it leaves only this helper, not the calling test.
void sendAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    ASSERT_GT(k, 0);
    p += k;
    n -= static_cast<size_t>(k);
  }
}

// Reads one whole server packet (head first) within two seconds; empty on time-out or close.
std::vector<uint8_t> readPacket(int fd) {
  std::vector<uint8_t> buf;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  size_t want = 8;
  while (buf.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) {
      if (std::chrono::steady_clock::now() > deadline) return {};
      continue;
    }
    uint8_t tmp[1];
    // One byte per recv, so nothing of the next packet is swallowed: the server may send echoes
    // and keep-alives back to back, and there is no buffer to carry a surplus over.
    ssize_t k = ::recv(fd, tmp, 1, 0);
    if (k <= 0) return {};
    buf.push_back(tmp[0]);
    // The size sits in bytes 2 and 3, low byte first, and counts the head: 0x0C 0x00 means 12, so
    // 4 more bytes are read after the 8 of the head.
    if (buf.size() == 8) want = static_cast<size_t>(buf[2] | buf[3] << 8);
  }
  return buf;
}

// Filled by the server's handler while the test thread polls size(), hence the mutex around both.
struct Received {
  std::mutex m;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> packets;  // main << 16 | sub, body
  size_t size() {
    std::lock_guard<std::mutex> l(m);
    return packets.size();
  }
};

// Polls for about two seconds (200 tries, 10 ms apart) and returns as soon as f holds. The last
// call covers a change during the final sleep.
bool waitFor(const std::function<bool()>& f) {
  for (int i = 0; i < 200; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

}  // namespace

TEST(PacketServer, EchoesAndKeepsAliveWithTheClientCipher) {
  PacketServer server;
  Received got;
  // Short enough that a keep-alive arrives well inside the two seconds readPacket waits.
  server.setKeepAliveInterval(std::chrono::milliseconds(50));
  server.setHandler([&](PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
    {
      std::lock_guard<std::mutex> l(got.m);
      got.packets.push_back({static_cast<uint32_t>(main) << 16 | sub, body});
    }
    c.send(main, sub, body.data(), body.size());
  });
  ASSERT_TRUE(server.start(0));
  ASSERT_NE(server.port(), 0);
  int fd = connectTo(server.port());
  ASSERT_GE(fd, 0);
  ClientSideCodec codec;
  uint8_t out[kPacketBufferSize];
  const uint8_t body[5] = {1, 2, 3, 4, 5};
  size_t n = codec.encode(1, 2, body, sizeof body, out, sizeof out);
  // 17 bytes: the head of 8, the body of 5 and 4 more that this first packet carries.
  ASSERT_EQ(n, 8u + 5 + 4);
  sendAll(fd, out, n);
  n = codec.encode(3, 4, nullptr, 0, out, sizeof out);
  sendAll(fd, out, n);
  ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
  EXPECT_EQ(got.packets[0].first, (1u << 16) | 2);
  EXPECT_EQ(got.packets[0].second, std::vector<uint8_t>(body, body + 5));
  EXPECT_EQ(got.packets[1].first, (3u << 16) | 4);

  // Replies (echoes and keep-alives, in any interleaving) decipher on the client side.
  int echoes = 0, keepAlives = 0;
  // Runs until both kinds were seen, so it doesn't matter whether a keep-alive comes before,
  // between or after the two echoes.
  while (echoes < 2 || keepAlives < 1) {
    std::vector<uint8_t> p = readPacket(fd);
    ASSERT_FALSE(p.empty());
    // Gives decode three spare bytes behind the packet: a 12-byte packet sits in a buffer of 15,
    // and the call passes 12 as its length and 15 as the room.
    p.resize(p.size() + 3);
    ASSERT_NE(codec.decode(p.data(), p.size() - 3, p.size()), 0u);
    uint16_t main = static_cast<uint16_t>(p[4] | p[5] << 8), sub = static_cast<uint16_t>(p[6] | p[7] << 8);
    if (main == 0 && sub == 1) {
      ++keepAlives;
      // Echo it; it is counted, not handed to the handler.
      n = codec.encode(0, 1, p.data() + 8, 4, out, sizeof out);
      sendAll(fd, out, n);
    } else {
      ++echoes;
    }
  }
  auto conn = server.lastConnection();
  ASSERT_TRUE(conn);
  // The echo has only just been sent, so the server may need a moment to count it.
  EXPECT_TRUE(waitFor([&] { return conn->keepAliveEchoes() >= 1; }));
  EXPECT_EQ(got.size(), 2u);
  ::close(fd);
  // Waits before stop(), so it is the client's close that empties the connection list.
  EXPECT_TRUE(waitFor([&] { return server.connectionCount() == 0; }));
  server.stop();
}

TEST(PacketServer, ClosesOnMalformedHeadAndBadCheckCode) {
  PacketServer server;
  std::atomic<int> disconnects{0};
  server.setOnDisconnect([&](PacketServer::Connection&) { ++disconnects; });
  ASSERT_TRUE(server.start(0));
  {
    int fd = connectTo(server.port());
    const uint8_t bad[8] = {0x66, 0, 4, 0, 0, 0, 0, 0};  // size below the head
    sendAll(fd, bad, sizeof bad);
    // The client's descriptor is still open here, so the disconnect can only come from the
    // server's side.
    EXPECT_TRUE(waitFor([&] { return disconnects == 1; }));
    ::close(fd);
  }
  {
    int fd = connectTo(server.port());
    ClientSideCodec codec;
    uint8_t out[kPacketBufferSize];
    size_t n = codec.encode(1, 1, "abc", 3, out, sizeof out);
    // Flips one bit behind the 8-byte head. The size field stays valid, so the packet gets past
    // the head check and has to be rejected for its content.
    out[13] ^= 0x40;
    sendAll(fd, out, n);
    EXPECT_TRUE(waitFor([&] { return disconnects == 2; }));
    ::close(fd);
  }
  server.stop();
}

TEST(PacketServer, SendBeforeKeyIsRefusedAndStopIsIdempotent) {
  PacketServer server;
  std::shared_ptr<PacketServer::Connection> seen;
  std::mutex m;
  // The client in this test never sends a byte, so the connection has no key yet and send must
  // return false.
  server.setOnConnect([&](PacketServer::Connection& c) {
    EXPECT_FALSE(c.send(0, 1));
    EXPECT_FALSE(c.keyed());
  });
  ASSERT_TRUE(server.start(0));
  int fd = connectTo(server.port());
  // connect() can succeed while the connection still waits in the listen queue; the counts hold
  // only once the server has accepted it.
  ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 1; }));
  EXPECT_EQ(server.acceptedCount(), 1u);
  // Stops with a client still connected, then once more when there is nothing left to stop.
  server.stop();
  server.stop();
  ::close(fd);
}

// A handler that closes the connection has the last word: packets that came in the same read
// are not handled, whether or not a reply is still going out.
TEST(PacketServer, NothingIsHandledAfterAHandlerClosed) {
  for (bool replyFirst : {false, true}) {
    SCOPED_TRACE(replyFirst ? "reply, then close" : "close at once");
    PacketServer server;
    Received got;
    std::atomic<int> disconnects{0};
    server.setKeepAliveInterval(std::chrono::milliseconds(0));
    server.setOnDisconnect([&](PacketServer::Connection&) { ++disconnects; });
    server.setHandler([&](PacketServer::Connection& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
      {
        std::lock_guard<std::mutex> l(got.m);
        got.packets.push_back({static_cast<uint32_t>(main) << 16 | sub, body});
      }
      // With replyFirst, close() is called while the reply may still be on its way out; without
      // it, nothing is pending.
      if (replyFirst) c.send(main, sub, body.data(), body.size());
      c.close();
    });
    ASSERT_TRUE(server.start(0));
    int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    ClientSideCodec codec;
    uint8_t out[kPacketBufferSize * 3];
    size_t n = 0;
    // One codec encodes all three in order, each appended at out + n.
    n += codec.encode(1, 1, "bad", 3, out + n, sizeof out - n);
    n += codec.encode(4, 400, "gift", 4, out + n, sizeof out - n);
    n += codec.encode(4, 451, "swap", 4, out + n, sizeof out - n);
    sendAll(fd, out, n);  // one write: the three packets arrive together
    ASSERT_TRUE(waitFor([&] { return disconnects == 1; }));
    // The disconnect alone doesn't prove that no handler call follows; this pause lets a late one
    // show up in got.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.packets[0].first, (1u << 16) | 1);
    ::close(fd);
    server.stop();
  }
}
