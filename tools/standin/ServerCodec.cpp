/*
 * Turns a command and body into an enciphered packet and back, for both ends of a connection.
 * Sending goes through frame, which lays out head, command and body, and then encipher, which maps
 * the bytes, fills in the head and chains the key word by word. Receiving runs decipher, which
 * undoes the two layers in reverse order and verifies the check code. Roll and key carry over from
 * packet to packet in each direction, so packets must be deciphered in the order they were
 * enciphered. A byte stream is first cut into whole packets with peekFrame.
 */
#include "ServerCodec.h"

#include <cstring>

#include "zv_net/NetCipher.h"

namespace zvstandin {
namespace {

constexpr uint8_t kVersion = 0x66;

uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void wr16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void wr32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The outer remainder turns 4 into 0 for lengths that already fit: 8 gives 0, 9 gives 3, 11 gives
// 1.
size_t padding(size_t len) { return (4 - len % 4) % 4; }

// Enciphers the framed packet of `len` bytes (command and body from offset 4) in place and
// returns the key that follows. The buffer must hold the padding too.
uint32_t encipher(uint8_t* p, size_t len, uint8_t& roll, uint32_t key) {
  const size_t pad = padding(len);
  // Zero padding XORed with the key leaves the key's own bytes there, which is how the receiver
  // can rebuild them without being sent them.
  std::memset(p + len, 0, pad);
  uint8_t sum = 0;
  for (size_t i = 4; i < len; ++i) {
    sum = static_cast<uint8_t>(sum + p[i]);
    p[i] = zvcipher::kSendMap[static_cast<uint8_t>(p[i] + roll)];
    roll = static_cast<uint8_t>(roll + zvcipher::kRollStep);
  }
  p[0] = kVersion;
  // The plain bytes and this code add up to 0 modulo 256: a sum of 0xF0 gives 0x10, and 0x10 +
  // 0xF0 wraps to 0.
  p[1] = static_cast<uint8_t>(0u - sum);
  wr16(p + 2, static_cast<uint16_t>(len));
  for (size_t off = 4; off < len + pad; off += 4) {
    const uint32_t w = rd32(p + off) ^ key;
    wr32(p + off, w);
    // The next key comes from the enciphered word, padding included, so both ends need the full
    // last word to stay in step.
    key = zvcipher::nextKey(w);
  }
  return key;
}

// Deciphers a whole packet of `size` bytes in place; false when its check code is wrong.
bool decipher(uint8_t* p, size_t size, uint8_t& roll, uint32_t& key) {
  const size_t pad = padding(size);
  std::memset(p + size, 0, pad);
  const size_t end = size + pad;
  for (size_t off = 4; off < end; off += 4) {
    if (off + 4 == end && pad > 0) {
      // Rebuilds the unsent tail of the last word from the key's high bytes. With a 9-byte packet
      // pad is 3 and the shifts are 8, 16 and 24.
      for (size_t j = 0; j < pad; ++j) p[size + j] = static_cast<uint8_t>(key >> (8 * (4 - pad + j)));
    }
    const uint32_t w = rd32(p + off);
    // Taken before the word is overwritten, because the key chain runs over enciphered words.
    const uint32_t next = zvcipher::nextKey(w);
    wr32(p + off, w ^ key);
    key = next;
  }
  uint8_t check = p[1];
  for (size_t i = 4; i < size; ++i) {
    const uint8_t b = static_cast<uint8_t>(zvcipher::kRecvMap[p[i]] - roll);
    p[i] = b;
    roll = static_cast<uint8_t>(roll + zvcipher::kRollStep);
    check = static_cast<uint8_t>(check + b);
  }
  return check == 0;
}

size_t frame(uint16_t main, uint16_t sub, const void* body, size_t size, uint8_t* out, size_t capacity,
             size_t extra) {
  if (size > kMaxBody || (size > 0 && !body) || !out) return 0;
  const size_t len = kHeadSize + size;
  // Room is needed for the padding that encipher writes past the packet, and for the key a
  // client's first packet gains afterwards.
  if (capacity < len + padding(len) + extra) return 0;
  std::memset(out, 0, kHeadSize);
  wr16(out + 4, main);
  wr16(out + 6, sub);
  if (size > 0) std::memcpy(out + kHeadSize, body, size);
  return len;
}

}  // namespace

void ServerCodec::reset() { *this = ServerCodec(); }

void ServerCodec::keyWith(uint32_t key) {
  reset();
  m_keyed = true;
  m_sendKey = m_recvKey = key;
}

size_t ServerCodec::decodeClientPacket(uint8_t* p, size_t size, size_t capacity) {
  if (!p || size < kHeadSize || capacity < size + 3 || rd16(p + 2) != size) return 0;
  if (!m_keyed) {
    if (size < kHeadSize + 4 || size > kMaxFirstPacket) return 0;
    const uint32_t key = rd32(p + 8);
    // Closes the gap left by the clear key at offset 8. The key was inserted after enciphering, so
    // it must go before decipher runs, and the length field shrinks with it.
    std::memmove(p + 8, p + 12, size - 12);
    size -= 4;
    wr16(p + 2, static_cast<uint16_t>(size));
    // Works on local copies, so a failed check leaves the codec unkeyed.
    uint8_t roll = 0;
    uint32_t recvKey = key;
    if (!decipher(p, size, roll, recvKey)) return 0;
    m_keyed = true;
    m_recvRoll = roll;
    m_recvKey = recvKey;
    m_sendRoll = 0;
    m_sendKey = key;
    return size;
  }
  if (size > kMaxPacket) return 0;
  return decipher(p, size, m_recvRoll, m_recvKey) ? size : 0;
}

size_t ServerCodec::encodeServerPacket(uint16_t main, uint16_t sub, const void* body, size_t size, uint8_t* out,
                                       size_t capacity) {
  if (!m_keyed) return 0;
  const size_t len = frame(main, sub, body, size, out, capacity, 0);
  if (len == 0) return 0;
  m_sendKey = encipher(out, len, m_sendRoll, m_sendKey);
  return len;
}

std::vector<uint8_t> ServerCodec::encode(uint16_t main, uint16_t sub, const void* body, size_t size) {
  std::vector<uint8_t> out(kPacketBufferSize);
  const size_t len = encodeServerPacket(main, sub, body, size, out.data(), out.size());
  out.resize(len);
  return out;
}

void ClientSideCodec::reset() { *this = ClientSideCodec(); }

size_t ClientSideCodec::encode(uint16_t main, uint16_t sub, const void* body, size_t size, uint8_t* out,
                               size_t capacity) {
  const bool first = m_sent == 0;
  size_t len = frame(main, sub, body, size, out, capacity, first ? 4 : 0);
  if (len == 0) return 0;
  if (first) m_sendKey = m_recvKey = zvcipher::initialKey();
  m_sendKey = encipher(out, len, m_sendRoll, m_sendKey);
  if (first) {
    // Only the bytes after the command move up; the command stays at offset 4, ahead of the key.
    // The check code does not cover the key.
    std::memmove(out + 12, out + 8, len - 8);
    wr32(out + 8, zvcipher::initialKey());
    len += 4;
    wr16(out + 2, static_cast<uint16_t>(len));
  }
  ++m_sent;
  return len;
}

size_t ClientSideCodec::decode(uint8_t* p, size_t size, size_t capacity) {
  if (!p || size < kHeadSize || size > kMaxPacket || capacity < size + 3 || m_sent == 0) return 0;
  if (rd16(p + 2) != size) return 0;
  return decipher(p, size, m_recvRoll, m_recvKey) ? size : 0;
}

FrameStatus peekFrame(const uint8_t* data, size_t count, size_t maxPacket, size_t* packetSize) {
  if (count < kHeadSize) return FrameStatus::NeedMore;
  const size_t size = rd16(data + 2);
  if (data[0] != kVersion || size < kHeadSize || size > maxPacket) return FrameStatus::Malformed;
  if (count < size) return FrameStatus::NeedMore;
  if (packetSize) *packetSize = size;
  return FrameStatus::Complete;
}

}  // namespace zvstandin
