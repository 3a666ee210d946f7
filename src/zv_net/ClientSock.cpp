#include "zv_net/ClientSock.h"

#include <cstring>

#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/NetCipher.h"

namespace {

inline uint32_t load32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // little-endian target
  return v;
}
inline void store32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

void postNetworkShut() { zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_NETWORKSHUT"); }

}  // namespace

ClientSock::ClientSock() = default;

ClientSock::~ClientSock() {
  if (m_stream) {
    m_stream->CloseSocket();
    delete m_stream;
    m_stream = nullptr;
  }
}

unsigned char ClientSock::MapSendByte(unsigned char b, unsigned char roll) {
  return zvcipher::kSendMap[static_cast<unsigned char>(b + roll)];
}

unsigned char ClientSock::MapRecvByte(unsigned char b, unsigned char roll) {
  return static_cast<unsigned char>(zvcipher::kRecvMap[b] - roll);
}

unsigned short ClientSock::SeedRandMap(unsigned short w) { return zvcipher::seedRandMap(w); }

void ClientSock::reset() {
  m_cbSendRound = 0;
  m_cbRecvRound = 0;
}

void ClientSock::attachStream(IGC_SocketStream* stream) {
  closeSocket();
  m_stream = stream;
  reset();
}

bool ClientSock::connectServer(const char* host, uint16_t port) {
  // A second connect must not leak the old stream or keep its keys.
  closeSocket();
  GC_SocketConnector connector;
  IGC_SocketStream* stream = connector.Connect(host, port);
  if (!stream) return false;
  const int ms = GC_SocketConnector::timeoutMillis();
  timeval t{ms / 1000, (ms % 1000) * 1000};
  stream->SetTimeout(&t);
  m_stream = stream;
  reset();
  return true;
}

void ClientSock::closeSocket() {
  if (m_stream) {
    m_stream->CloseSocket();
    delete m_stream;
    m_stream = nullptr;
    zge::log("关闭套接字");
  }
  m_cbSendRound = m_cbRecvRound = 0;
  m_dwSendXorKey = m_dwRecvXorKey = 0;
  m_dwSendPacketCount = 0;
}

unsigned short ClientSock::encryptBuffer(unsigned char* p, unsigned short size, unsigned short capacity) {
  const unsigned len = size;
  if (!p || len < sizeof(CMD_Head) || len > SOCKET_BUFFER) return 0;
  const unsigned pad = (4 - len % 4) % 4;
  const bool first = m_dwSendPacketCount == 0;
  if (len + pad + (first ? 4u : 0u) > capacity) return 0;
  std::memset(p + len, 0, pad);

  uint32_t key = first ? zvcipher::initialKey() : m_dwSendXorKey;
  if (first) m_dwRecvXorKey = key;
  uint8_t roll = m_cbSendRound;
  uint32_t sum = 0;
  const uint8_t* map = zvcipher::kSendMap;
  // The key chain is the critical path: the mask is XORed into the substituted word, off the
  // chain, so each step is two products, an OR and one XOR.
  uint32_t raw = key ^ zvcipher::kKeyMask;
  auto step = [&raw](uint32_t w) {
    const uint32_t e = w ^ raw;
    raw = ((zvcipher::kSeedA * (e & 0xFFFFu) + zvcipher::kSeedB) >> 16) |
          ((zvcipher::kSeedA * (e >> 16) + zvcipher::kSeedB) & 0xFFFF0000u);
    return e;
  };
  unsigned off = 4;
  for (; off + 4 <= len; off += 4) {
    const uint32_t b0 = p[off], b1 = p[off + 1], b2 = p[off + 2], b3 = p[off + 3];
    sum += b0 + b1 + b2 + b3;
    const uint32_t w = static_cast<uint32_t>(map[static_cast<uint8_t>(b0 + roll)]) |
                       static_cast<uint32_t>(map[static_cast<uint8_t>(b1 + roll + 3)]) << 8 |
                       static_cast<uint32_t>(map[static_cast<uint8_t>(b2 + roll + 6)]) << 16 |
                       static_cast<uint32_t>(map[static_cast<uint8_t>(b3 + roll + 9)]) << 24;
    roll = static_cast<uint8_t>(roll + 12);
    store32(p + off, step(w ^ zvcipher::kKeyMask));
  }
  if (off < len) {  // the last, padded word
    for (unsigned i = off; i < len; ++i) {
      sum += p[i];
      p[i] = map[static_cast<uint8_t>(p[i] + roll)];
      roll = static_cast<uint8_t>(roll + zvcipher::kRollStep);
    }
    store32(p + off, step(load32(p + off) ^ zvcipher::kKeyMask));
  }
  key = raw ^ zvcipher::kKeyMask;
  m_cbSendRound = roll;
  p[0] = SOCKET_VER;
  p[1] = static_cast<unsigned char>(0u - sum);
  unsigned outLen = len;
  if (first) {
    std::memmove(p + 12, p + 8, len - 8);
    store32(p + 8, zvcipher::initialKey());
    outLen += 4;
  }
  p[2] = static_cast<unsigned char>(outLen);
  p[3] = static_cast<unsigned char>(outLen >> 8);
  ++m_dwSendPacketCount;
  m_dwSendXorKey = key;
  return static_cast<unsigned short>(outLen);
}

unsigned short ClientSock::crevasseBuffer(unsigned char* p, unsigned short size) {
  if (!p || size < sizeof(CMD_Head) || m_dwSendPacketCount == 0) {
    zge::log("数据表校验错误！%s,%d", __FILE__, __LINE__);
    zge::log("m_dwSendPacketCount = %lu,wDataSize = %d", static_cast<unsigned long>(m_dwSendPacketCount), size);
    return 0;
  }
  const unsigned s = size;
  if (s > SOCKET_BUFFER || static_cast<unsigned>(p[2] | p[3] << 8) != s) {
    zge::log("数据包大小不对！%s,%d", __FILE__, __LINE__);
    return 0;
  }
  const unsigned pad = (4 - s % 4) % 4;
  uint32_t key = m_dwRecvXorKey;
  uint8_t roll = m_cbRecvRound;
  uint8_t check = p[1];
  const uint8_t* map = zvcipher::kRecvMap;
  // One pass: each key follows from the enciphered word, known up front, so the chain does not
  // wait on the substitution of the word before.
  unsigned off = 4;
  uint32_t sum = 0;
  for (; off + 4 <= s; off += 4) {
    const uint32_t e = load32(p + off);
    const uint32_t w = e ^ key;
    key = zvcipher::nextKey(e);
    const uint32_t r = roll;
    const uint32_t b0 = (map[w & 0xFF] - r) & 0xFF;
    const uint32_t b1 = (map[(w >> 8) & 0xFF] - (r + 3)) & 0xFF;
    const uint32_t b2 = (map[(w >> 16) & 0xFF] - (r + 6)) & 0xFF;
    const uint32_t b3 = (map[w >> 24] - (r + 9)) & 0xFF;
    sum += b0 + b1 + b2 + b3;
    store32(p + off, b0 | b1 << 8 | b2 << 16 | b3 << 24);
    roll = static_cast<uint8_t>(r + 12);
  }
  check = static_cast<uint8_t>(check + sum);
  if (off < s) {
    // The sender's zero padding became the top bytes of the key; restore them.
    for (unsigned j = 0; j < pad; ++j) p[s + j] = static_cast<unsigned char>(key >> (8 * (4 - pad + j)));
    const uint32_t e = load32(p + off);
    store32(p + off, e ^ key);
    key = zvcipher::nextKey(e);
    std::memset(p + s, 0, pad);
    for (unsigned i = off; i < s; ++i) {
      p[i] = static_cast<unsigned char>(map[p[i]] - roll);
      roll = static_cast<uint8_t>(roll + zvcipher::kRollStep);
      check = static_cast<uint8_t>(check + p[i]);
    }
  }
  m_dwRecvXorKey = key;
  m_cbRecvRound = roll;
  if (check != 0) {
    zge::log("校验码错误%s,%d", __FILE__, __LINE__);
    zge::log("wDataSize = %d", size);
    return 0;
  }
  return size;
}

void ClientSock::sendData(uint16_t main, uint16_t sub, const void* body, uint32_t size) {
  if (size > SOCKET_PACKET || !m_stream || (size > 0 && !body)) return;
  unsigned char buffer[SOCKET_SEND_BUFFER];
  std::memset(buffer, 0, sizeof(CMD_Head));
  buffer[4] = static_cast<unsigned char>(main);
  buffer[5] = static_cast<unsigned char>(main >> 8);
  buffer[6] = static_cast<unsigned char>(sub);
  buffer[7] = static_cast<unsigned char>(sub >> 8);
  if (size > 0) std::memcpy(buffer + sizeof(CMD_Head), body, size);
  const unsigned short len =
      encryptBuffer(buffer, static_cast<unsigned short>(size + sizeof(CMD_Head)), sizeof buffer);
  if (len == 0) return;
  zge::log("->准备发送消息：wMainCmdID ＝ %d，wSubCmdID = %d，数据长度 ＝ %d", main, sub, len);
  // A packet that does not go out whole leaves the two cipher states apart: drop the connection.
  if (m_stream->Send(reinterpret_cast<const char*>(buffer), len) != 1) {
    zge::log("packet not sent whole, closing the connection");
    closeSocket();
    postNetworkShut();
  }
}

void ClientSock::update() {
  const timeval zero{0, 0};
  while (m_stream) {
    const int ready = m_stream->CheckCanRecv(&zero);
    if (ready < 0) break;
    if (ready == 0) return;
    char buffer[SOCKET_READ_SIZE];
    int size = sizeof buffer;
    if (m_stream->Recv(buffer, &size) != 1 || size <= 0 || size > static_cast<int>(sizeof buffer)) break;
    SocketDataArg arg;
    std::memcpy(arg.data, buffer, static_cast<size_t>(size));
    std::memset(arg.data + size, 0, sizeof arg.data - static_cast<size_t>(size));
    arg.count = static_cast<uint32_t>(size);
    GBEvent::instance()->fire(GBEVENT_SOCKET_DATA, asEventArg(arg));
    // A handler that closed the connection on purpose has already said what it wanted to.
    if (!m_stream) return;
  }
  closeSocket();
  postNetworkShut();
}
