// The server half of the packet framing and cipher: what the operator's servers do with the
// client's packets, for the stand-in servers and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvstandin {

constexpr size_t kHeadSize = 8;
constexpr size_t kMaxBody = 8176;
constexpr size_t kMaxPacket = kHeadSize + kMaxBody;      // 8184
constexpr size_t kMaxFirstPacket = kMaxPacket + 4;       // the client's first packet carries its key
constexpr size_t kPacketBufferSize = kMaxFirstPacket + 4;  // room for the restored padding

// One connection's cipher state, seen from the server.
class ServerCodec {
 public:
  void reset();
  // True once the client's first packet (with its key) has been read.
  bool keyed() const { return m_keyed; }
  // Starts both directions from the given key, as if the client had sent it (tests).
  void keyWith(uint32_t key);
  uint32_t recvKey() const { return m_recvKey; }
  uint32_t sendKey() const { return m_sendKey; }

  // Deciphers one whole client packet of `size` bytes in place; `capacity` must leave 3 bytes
  // beyond the packet. The first packet's key is taken out, so the plain packet (head, command,
  // body) is left at the front and its length returned. 0: rejected (the state is unchanged only
  // for a first packet; a rejected later packet leaves the connection unusable, as on the client).
  size_t decodeClientPacket(uint8_t* packet, size_t size, size_t capacity);

  // Frames and enciphers one packet into `out`; returns the bytes to send (padding not counted),
  // or 0 when the body is too large, the buffer too small or the connection not keyed yet.
  size_t encodeServerPacket(uint16_t main, uint16_t sub, const void* body, size_t size, uint8_t* out,
                            size_t capacity);
  // The same into a fresh vector (empty on failure).
  std::vector<uint8_t> encode(uint16_t main, uint16_t sub, const void* body, size_t size);

 private:
  bool m_keyed = false;
  uint8_t m_sendRoll = 0;
  uint8_t m_recvRoll = 0;
  uint32_t m_sendKey = 0;
  uint32_t m_recvKey = 0;
};

// Client-side framing of a packet as the client sends it, kept independent of the client's code
// so the tests can check one against the other. The first call writes the key in clear.
class ClientSideCodec {
 public:
  void reset();
  size_t encode(uint16_t main, uint16_t sub, const void* body, size_t size, uint8_t* out, size_t capacity);
  // Deciphers one whole server packet in place; returns its size or 0 when rejected.
  size_t decode(uint8_t* packet, size_t size, size_t capacity);
  uint32_t packetsSent() const { return m_sent; }

 private:
  uint8_t m_sendRoll = 0;
  uint8_t m_recvRoll = 0;
  uint32_t m_sendKey = 0;
  uint32_t m_recvKey = 0;
  uint32_t m_sent = 0;
};

// What a malformed head looks like to the reassembly.
enum class FrameStatus { Complete, NeedMore, Malformed };

// Looks at the front of a byte stream: a packet of `*packetSize` bytes is complete, more bytes are
// needed, or the head is malformed (size below 8 or above `maxPacket`, or a wrong version).
FrameStatus peekFrame(const uint8_t* data, size_t count, size_t maxPacket, size_t* packetSize);

}  // namespace zvstandin
