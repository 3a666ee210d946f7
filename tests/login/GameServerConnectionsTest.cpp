// The stand-in game server with two connections of one user: the older one going away must not
// take the newer one's seat and hand with it.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/standin/ServerCodec.h"
#include "tools/standin/StandinServers.h"

namespace {

using Clock = std::chrono::steady_clock;

// A bare connection that speaks the game server's framing, so that a test can hold two of them for
// one user and decide exactly when each one closes.
class Client {
 public:
  explicit Client(uint16_t port) : m_socket(m_io) {
    m_socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    timeval tv{0, 100000};
    setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  }
  void send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
    uint8_t out[zvstandin::kPacketBufferSize];
    size_t n = m_codec.encode(main, sub, body.data(), body.size(), out, sizeof(out));
    asio::write(m_socket, asio::buffer(out, n));
  }
  // Reads until a packet main/sub arrived or the time is up; its body, or false.
  bool waitFor(uint16_t main, uint16_t sub, std::vector<uint8_t>* body, double seconds = 3) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      size_t size = 0;
      // One read can bring several packets or part of one, so every complete frame in m_in is
      // handled before more bytes are read.
      while (zvstandin::peekFrame(m_in.data(), m_in.size(), zvstandin::kMaxPacket, &size) ==
             zvstandin::FrameStatus::Complete) {
        // Decoding works on a copy with 4 spare bytes behind the frame; decode is told both the
        // frame's size and this larger capacity.
        std::vector<uint8_t> p(m_in.begin(), m_in.begin() + static_cast<long>(size));
        p.resize(size + 4);
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<long>(size));
        // Any other length than the frame's own means the packet could not be decoded, and the
        // wait is given up.
        if (m_codec.decode(p.data(), size, p.size()) != size) return false;
        // The command numbers are stored low byte first: 401 is 0x0191, arrives as 91 01, and
        // becomes 0x91 | 0x01 << 8.
        uint16_t m = static_cast<uint16_t>(p[4] | p[5] << 8), s = static_cast<uint16_t>(p[6] | p[7] << 8);
        // Packets that do not match are dropped for good, so the calls to waitFor have to follow
        // the order in which the server answers.
        if (m == main && s == sub) {
          if (body) body->assign(p.begin() + 8, p.begin() + static_cast<long>(size));
          return true;
        }
      }
      uint8_t buf[8192];
      asio::error_code ec;
      size_t n = m_socket.read_some(asio::buffer(buf), ec);
      if (ec == asio::error::eof || ec == asio::error::connection_reset) return false;
      // After an error other than a closed connection n is 0, so nothing is added and the loop
      // goes back to its time check.
      m_in.insert(m_in.end(), buf, buf + n);
    }
    return false;
  }
  void close() { m_socket.close(); }

 private:
  asio::io_context m_io;
  asio::ip::tcp::socket m_socket;
  zvstandin::ClientSideCodec m_codec;
  // Bytes received but not yet used. They outlive a call to waitFor, so a packet that came
  // together with the wanted one is found by the next call.
  std::vector<uint8_t> m_in;
};

// Builds the 48-byte login body: the user id in bytes 8 to 11, up to 32 characters of the password
// hash from byte 12, and zeros elsewhere. A longer hash is cut, so it cannot run past byte 43.
std::vector<uint8_t> gameLogin(const standin::Account& a) {
  std::vector<uint8_t> b(48, 0);
  std::memcpy(&b[8], &a.userId, 4);
  std::memcpy(&b[12], a.passwordMd5.data(), std::min<size_t>(a.passwordMd5.size(), 32));
  return b;
}

// Gives 0 when four bytes do not fit at the offset, so a short reply fails the comparison with a
// real user id instead of being read past its end.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, &b[at], 4);
  return v;
}

// Polls every 5 ms, because the server reacts in its own time. The condition is tried before the
// clock, so it is tested at least once even with a limit of 0.
bool waitUntil(const std::function<bool()>& done, double seconds = 3) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Starts the servers without the web part, which these tests do not use. The game pointer is
// borrowed from servers.
class GameServerConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Options o;
    o.loginPort = 0;
    o.startWeb = false;
    ASSERT_TRUE(servers.start(o));
    game = servers.game(0);
  }
  void TearDown() override { servers.stop(); }
  standin::Account makeAccount(const std::string& name) {
    standin::Account a;
    a.account = name;
    a.passwordMd5 = "0123456789abcdef0123456789abcdef";
    a.nickname = name;
    a.gold = 5000;
    EXPECT_TRUE(servers.accounts().create(a));
    // The account is read back so that the caller gets the record as stored, including the userId
    // that gameLogin sends.
    EXPECT_TRUE(servers.accounts().findByAccount(name, a));
    return a;
  }

  standin::Servers servers;
  standin::GameServer* game = nullptr;
};

// Cases: the older connection leaves before the seat, or after it and before the hand.
TEST_F(GameServerConnections, OlderConnectionLeavingKeepsTheNewerOnesSeatAndHand) {
  // Both rounds use the same running servers, hence a new account for each one.
  for (bool seatFirst : {false, true}) {
    SCOPED_TRACE(seatFirst ? "seated before the old one leaves" : "old one leaves first");
    const standin::Account account = makeAccount(seatFirst ? "carol" : "dave");
    // Connections are counted relative to this number, so the checks do not depend on what else is
    // connected.
    const size_t before = game->packets().connectionCount();
    Client old(game->port()), fresh(game->port());
    old.send(1, 2, gameLogin(account));
    // Waiting for each login reply before the next login fixes which connection is the older one
    // for the server.
    ASSERT_TRUE(old.waitFor(1, 102, nullptr));
    fresh.send(1, 2, gameLogin(account));
    ASSERT_TRUE(fresh.waitFor(1, 102, nullptr));
    std::vector<uint8_t> status;
    if (seatFirst) {
      fresh.send(2, 401, std::vector<uint8_t>(40, 0));
      ASSERT_TRUE(fresh.waitFor(2, 101, &status));
      EXPECT_EQ(account.userId, u32At(status, 0));
    }
    old.close();
    // The count falls to one more than before only when the server itself has noticed the close;
    // going on sooner would not test its cleanup.
    ASSERT_TRUE(waitUntil([&] { return game->packets().connectionCount() == before + 1; }));
    if (!seatFirst) {
      fresh.send(2, 401, std::vector<uint8_t>(40, 0));
      ASSERT_TRUE(fresh.waitFor(2, 101, &status));
      EXPECT_EQ(account.userId, u32At(status, 0)) << "the seat must still be the user's";
    }
    fresh.send(100, 406, {});
    standin::GameServer::HandRecord rec;
    EXPECT_TRUE(waitUntil([&] { return game->handRecord(account.userId, &rec); }))
        << "the hand must be started at the user's table";
    fresh.close();
    // The round ends with no connection of its own left, so the next round starts from a steady
    // count.
    ASSERT_TRUE(waitUntil([&] { return game->packets().connectionCount() == before; }));
  }
}

// A hand is only dealt at a seat: a start request before the seat (or with none) starts nothing
// and moves no gold.
TEST_F(GameServerConnections, HandStartWithoutASeatIsIgnored) {
  const standin::Account account = makeAccount("erin");
  Client c(game->port());
  c.send(1, 2, gameLogin(account));
  ASSERT_TRUE(c.waitFor(1, 102, nullptr));
  // Two different start requests, both sent before any seat was asked for.
  c.send(100, 406, {});
  c.send(101, 558, {});
  // A later seat and start still work, so the requests above were handled before it.
  c.send(2, 401, std::vector<uint8_t>(40, 0));
  std::vector<uint8_t> status;
  ASSERT_TRUE(c.waitFor(2, 101, &status));
  EXPECT_EQ(0u, game->handsStarted()) << "a hand was started with no chair";
  standin::GameServer::HandRecord rec;
  EXPECT_FALSE(game->handRecord(account.userId, &rec));
  // The same request that was ignored above now starts the hand, which shows that the missing seat
  // was the cause.
  c.send(100, 406, {});
  EXPECT_TRUE(waitUntil([&] { return game->handRecord(account.userId, &rec); }));
  EXPECT_EQ(1u, game->handsStarted());
  EXPECT_EQ(0, rec.chair);
}

}  // namespace
