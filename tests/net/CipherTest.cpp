// The packet cipher of the client against the server half of the stand-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "support/Fixture.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/ClientSock.h"
#include "zv_net/NetCipher.h"
#include "platform/engine/Log.h"

namespace {

using zvstandin::ServerCodec;

std::vector<uint8_t> bodyOf(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 3));
  return b;
}

// Frames a packet the way sendData does and enciphers it with the client.
std::vector<uint8_t> clientEncode(ClientSock& sock, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> buf(SOCKET_SEND_BUFFER, 0);
  buf[4] = static_cast<uint8_t>(main);
  buf[5] = static_cast<uint8_t>(main >> 8);
  buf[6] = static_cast<uint8_t>(sub);
  buf[7] = static_cast<uint8_t>(sub >> 8);
  if (!body.empty()) std::memcpy(buf.data() + 8, body.data(), body.size());
  const unsigned short n = sock.encryptBuffer(buf.data(), static_cast<unsigned short>(8 + body.size()), SOCKET_SEND_BUFFER);
  buf.resize(n);
  return buf;
}

// Server decodes a client packet; returns the plain packet (head + command + body), empty on rejection.
std::vector<uint8_t> serverDecode(ServerCodec& codec, std::vector<uint8_t> wire) {
  const size_t n = wire.size();
  wire.resize(n + 8);
  const size_t plain = codec.decodeClientPacket(wire.data(), n, wire.size());
  wire.resize(plain);
  return wire;
}

// Client deciphers a server packet in a work buffer; returns the plain packet or empty.
std::vector<uint8_t> clientDecode(ClientSock& sock, std::vector<uint8_t> wire) {
  const size_t n = wire.size();
  wire.resize(SOCKET_SEND_BUFFER);
  const unsigned short got = sock.crevasseBuffer(wire.data(), static_cast<unsigned short>(n));
  wire.resize(got);
  return wire;
}

uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

class Cipher : public zvtest::ZvTest {};

TEST_F(Cipher, RoundTripsEveryPaddingCaseBothWays) {
  const size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8175, 8176};
  for (size_t len : lengths) {
    SCOPED_TRACE(len);
    ClientSock sock;
    ServerCodec server;
    // Three packets each way, so the key chain and the rolls carry over.
    for (int round = 0; round < 3; ++round) {
      const auto body = bodyOf(len, static_cast<uint8_t>(round * 31 + len));
      auto wire = clientEncode(sock, 7, static_cast<uint16_t>(round), body);
      ASSERT_EQ(wire.size(), 8 + len + (round == 0 ? 4 : 0));
      auto plain = serverDecode(server, wire);
      ASSERT_EQ(plain.size(), 8 + len);
      EXPECT_EQ(rd16(plain.data() + 4), 7);
      EXPECT_EQ(rd16(plain.data() + 6), round);
      EXPECT_TRUE(std::equal(body.begin(), body.end(), plain.begin() + 8));

      const auto reply = bodyOf(len, static_cast<uint8_t>(round + 99));
      std::vector<uint8_t> out = server.encode(9, static_cast<uint16_t>(100 + round), reply.data(), reply.size());
      ASSERT_EQ(out.size(), 8 + len);  // padding is not sent
      auto back = clientDecode(sock, out);
      ASSERT_EQ(back.size(), 8 + len);
      EXPECT_EQ(rd16(back.data() + 4), 9);
      EXPECT_EQ(rd16(back.data() + 6), 100 + round);
      EXPECT_TRUE(std::equal(reply.begin(), reply.end(), back.begin() + 8));
    }
    EXPECT_EQ(sock.sendPacketCount(), 3u);
  }
}

// Random bodies of every length up to a few words and some long ones, over many packets, so
// every word count, both parities of it and every starting roll meet the server half.
TEST_F(Cipher, RoundTripsRandomBodiesOverManyPackets) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (size_t n : {1000u, 1001u, 4093u, 8170u, 8171u, 8172u, 8173u, 8174u}) lengths.push_back(n);
  uint32_t rng = 12345;
  auto next = [&rng] {
    rng = rng * 1664525u + 1013904223u;
    return static_cast<uint8_t>(rng >> 24);
  };
  for (size_t len : lengths) {
    SCOPED_TRACE(len);
    ClientSock sock;
    ServerCodec server;
    for (int round = 0; round < 7; ++round) {
      std::vector<uint8_t> body(len);
      for (auto& b : body) b = next();
      auto plain = serverDecode(server, clientEncode(sock, 3, static_cast<uint16_t>(round), body));
      ASSERT_EQ(plain.size(), 8 + len);
      ASSERT_TRUE(std::equal(body.begin(), body.end(), plain.begin() + 8));
      for (auto& b : body) b = next();
      auto back = clientDecode(sock, server.encode(4, static_cast<uint16_t>(round), body.data(), body.size()));
      ASSERT_EQ(back.size(), 8 + len);
      ASSERT_TRUE(std::equal(body.begin(), body.end(), back.begin() + 8));
    }
  }
}

TEST_F(Cipher, FirstPacketCarriesTheClearKeyAndLaterOnesDoNot) {
  ClientSock sock;
  const auto body = bodyOf(5, 1);
  auto first = clientEncode(sock, 1, 1, body);
  ASSERT_EQ(first.size(), 8u + 5 + 4);
  EXPECT_EQ(first[0], 0x66);
  EXPECT_EQ(rd16(first.data() + 2), 17);
  EXPECT_EQ(rd32(first.data() + 8), zvcipher::initialKey());
  EXPECT_EQ(sock.recvKey(), zvcipher::initialKey());
  auto second = clientEncode(sock, 1, 1, body);
  ASSERT_EQ(second.size(), 13u);
  EXPECT_EQ(rd16(second.data() + 2), 13);
  EXPECT_EQ(sock.sendPacketCount(), 2u);
}

TEST_F(Cipher, AReconnectStartsTheCipherAfresh) {
  ClientSock sock;
  const auto body = bodyOf(10, 3);
  auto a1 = clientEncode(sock, 2, 3, body);
  clientEncode(sock, 2, 3, body);
  sock.closeSocket();  // what every close does, open stream or not
  EXPECT_EQ(sock.sendPacketCount(), 0u);
  EXPECT_EQ(sock.sendKey(), 0u);
  EXPECT_EQ(sock.recvKey(), 0u);
  auto b1 = clientEncode(sock, 2, 3, body);
  EXPECT_EQ(a1, b1);
  ServerCodec fresh;
  EXPECT_EQ(serverDecode(fresh, b1).size(), 18u);
}

TEST_F(Cipher, CheckCodeIsZeroWhenThePlainBytesSumToZero) {
  ClientSock sock;
  // main 0x0100 (bytes 00 01), sub 0x00FF (FF 00): 0 + 1 + 255 + 0 = 256.
  auto wire = clientEncode(sock, 0x0100, 0x00FF, {});
  EXPECT_EQ(wire[1], 0);
  auto other = clientEncode(sock, 1, 0, {});
  EXPECT_EQ(other[1], 0xFF);
}

// Pins the constants: any change to the maps, A, B, the mask or the key inputs breaks this.
TEST_F(Cipher, KnownAnswer) {
  EXPECT_EQ(zvcipher::initialKey(), 0x9FBD0DF5u);
  ClientSock sock;
  auto wire = clientEncode(sock, 1, 2, {'Z', 'V', 0x00, 0x37, 0xFF});
  const std::vector<uint8_t> expected = {0x66, 0x17, 0x11, 0x00, 0x47, 0x36, 0xA1, 0x8B, 0xF5, 0x0D, 0xBD, 0x9F, 0x4C, 0x86, 0x0E, 0x85, 0xED};
  EXPECT_EQ(wire, expected);
  auto next = clientEncode(sock, 100, 60, {1, 2, 3});
  const std::vector<uint8_t> expectedNext = {0x66, 0x5A, 0x0B, 0x00, 0x36, 0x55, 0xC5, 0xEA, 0xC6, 0x3C, 0xB6};
  EXPECT_EQ(next, expectedNext);
}

TEST_F(Cipher, RejectsWhatDoesNotDecipher) {
  struct Case {
    const char* name;
    bool sendFirst;
    int flipAt;        // -1: none
    int sizeDelta;     // added to the size field
    const char* log;
  } cases[] = {
      {"before the first send", false, -1, 0, "数据表校验错误！"},
      {"flipped body byte", true, 9, 0, "校验码错误"},
      {"flipped command byte", true, 5, 0, "校验码错误"},
      {"flipped check code", true, 1, 0, "校验码错误"},
      {"size field too large", true, -1, 1, "数据包大小不对！"},
      {"size field too small", true, -1, -1, "数据包大小不对！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zge::Log::clearCaptured();
    ClientSock sock;
    ServerCodec server;
    if (c.sendFirst) serverDecode(server, clientEncode(sock, 1, 1, bodyOf(3, 0)));
    else server.keyWith(zvcipher::initialKey());
    auto out = server.encode(3, 4, "hello", 5);
    if (c.flipAt >= 0) out[static_cast<size_t>(c.flipAt)] ^= 0x10;
    const uint16_t field = static_cast<uint16_t>(rd16(out.data() + 2) + c.sizeDelta);
    out[2] = static_cast<uint8_t>(field);
    out[3] = static_cast<uint8_t>(field >> 8);
    EXPECT_TRUE(clientDecode(sock, out).empty());
    EXPECT_TRUE(zge::Log::contains(c.log));
  }
}

TEST_F(Cipher, RefusesPacketsTheBuffersCannotHold) {
  ClientSock sock;
  std::vector<uint8_t> buf(SOCKET_SEND_BUFFER, 0);
  EXPECT_EQ(sock.encryptBuffer(buf.data(), 8 + 8177, SOCKET_SEND_BUFFER), 0);
  // A first packet needs room for the padding and the key.
  EXPECT_EQ(sock.encryptBuffer(buf.data(), 9, 12), 0);
  EXPECT_EQ(sock.sendPacketCount(), 0u);
  EXPECT_EQ(sock.encryptBuffer(buf.data(), 9, 16), 13);
  // Too short to be a packet.
  std::vector<uint8_t> small(16, 0);
  EXPECT_EQ(sock.crevasseBuffer(small.data(), 7), 0);
  // Beyond the largest packet.
  std::vector<uint8_t> big(SOCKET_SEND_BUFFER + 8, 0);
  big[2] = static_cast<uint8_t>(8185);
  big[3] = static_cast<uint8_t>(8185 >> 8);
  EXPECT_EQ(sock.crevasseBuffer(big.data(), 8185), 0);
}

TEST_F(Cipher, SendMapIsAPermutationAndTheReceiveMapItsInverse) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(zvcipher::kRecvMap[zvcipher::kSendMap[i]], i);
    EXPECT_EQ(ClientSock::MapRecvByte(ClientSock::MapSendByte(static_cast<uint8_t>(i), 77), 77), i);
  }
  EXPECT_EQ(ClientSock::SeedRandMap(0), static_cast<uint16_t>(zvcipher::kSeedB >> 16));
}

}  // namespace
