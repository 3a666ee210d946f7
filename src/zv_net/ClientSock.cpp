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

// The key chain splits into two independent 16-bit chains: the low half of the next key comes
// from the low half of the enciphered word only, and likewise the high half.
inline uint32_t halfSeed(uint32_t half) { return (zvcipher::kSeedA * half + zvcipher::kSeedB) >> 16; }

inline uint16_t load16(const unsigned char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void store16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }

constexpr uint8_t maskByte(int i) { return static_cast<uint8_t>(zvcipher::kKeyMask >> (8 * i)); }

// Send substitution per byte lane, indexed by roll + byte (so no wrap is needed), with that
// lane's byte of the mask folded in and already shifted to its place in the half word.
struct SendLanes {
  uint16_t t[4][512];
  constexpr SendLanes() : t() {
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 512; ++k)
        t[i][k] = static_cast<uint16_t>((zvcipher::kSendMap[(k + 3 * i) & 0xFF] ^ maskByte(i)) << (8 * (i & 1)));
  }
};
constexpr SendLanes kSendLanes{};

// Receive substitution per byte lane, indexed by the byte before the mask is taken off. The
// high 32 bits hold the byte in its place in the word, the low 32 bits the byte itself, so one
// sum of the four lanes gives both the word and the bytes' sum.
struct RecvLanes {
  uint64_t t[4][256];
  constexpr RecvLanes() : t() {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 256; ++j) {
        const uint64_t m = zvcipher::kRecvMap[j ^ maskByte(i)];
        t[i][j] = m | m << (32 + 8 * i);
      }
  }
};
constexpr RecvLanes kRecvLanes{};

// The four rolls of a word, for a per-byte subtraction without borrows between the bytes.
struct RollWord {
  uint32_t low7;  // the rolls without their top bits
  uint32_t top;   // the complement of the rolls' top bits
};
struct RollWords {
  RollWord w[256];
  constexpr RollWords() : w() {
    for (int r = 0; r < 256; ++r) {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>((r + 3 * i) & 0xFF) << (8 * i);
      w[r].low7 = v & 0x7F7F7F7Fu;
      w[r].top = ~v & 0x80808080u;
    }
  }
};
constexpr RollWords kRollWords{};

// The same for two words at once: the rolls roll + 3i, i = 0..7.
struct RollPair {
  uint64_t low7;
  uint64_t top;
};
struct RollPairs {
  RollPair w[256];
  constexpr RollPairs() : w() {
    for (int r = 0; r < 256; ++r) {
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>((r + 3 * i) & 0xFF) << (8 * i);
      w[r].low7 = v & 0x7F7F7F7F7F7F7F7Full;
      w[r].top = ~v & 0x8080808080808080ull;
    }
  }
};
constexpr RollPairs kRollPairs{};

inline void store64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace

ClientSock::ClientSock() : m_recvArg(new SocketDataArg()) {}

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
  unsigned roll = m_cbSendRound;
  uint32_t sum = 0;
  // The two half chains are the critical path: each step is one XOR, one product, an add and a
  // shift; the mask is already in the substituted halves.
  const uint32_t raw0 = key ^ zvcipher::kKeyMask;
  uint32_t rl = raw0 & 0xFFFFu, rh = raw0 >> 16;
  const uint16_t* const t = kSendLanes.t[0];
  // One induction variable: the loop walks a pointer to the end of the whole words.
  const unsigned off = 4 + (len - 4) / 4 * 4;
  for (unsigned char *q = p + 4, *const end = p + off; q != end; q += 4) {
    const uint32_t b0 = q[0], b1 = q[1], b2 = q[2], b3 = q[3];
    sum += (b0 + b1) + (b2 + b3);
    const uint16_t* const r = t + roll;  // one base, the lanes at fixed offsets
    const uint32_t el = (static_cast<uint32_t>(r[size_t{b0}]) | r[512 + size_t{b1}]) ^ rl;
    const uint32_t eh = (static_cast<uint32_t>(r[1024 + size_t{b2}]) | r[1536 + size_t{b3}]) ^ rh;
    rl = halfSeed(el);
    rh = halfSeed(eh);
    store16(q, static_cast<uint16_t>(el));
    store16(q + 2, static_cast<uint16_t>(eh));
    roll = (roll + 12) & 0xFFu;
  }
  uint32_t raw = rl | rh << 16;
  if (off < len) {  // the last, padded word
    const uint8_t* map = zvcipher::kSendMap;
    for (unsigned i = off; i < len; ++i) {
      sum += p[i];
      p[i] = map[static_cast<uint8_t>(p[i] + roll)];
      roll = (roll + zvcipher::kRollStep) & 0xFFu;
    }
    const uint32_t e = load32(p + off) ^ zvcipher::kKeyMask ^ raw;
    raw = halfSeed(e & 0xFFFFu) | halfSeed(e >> 16) << 16;
    store32(p + off, e);
  }
  key = raw ^ zvcipher::kKeyMask;
  m_cbSendRound = static_cast<uint8_t>(roll);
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
  const unsigned roll0 = m_cbRecvRound;
  unsigned roll = roll0;
  uint8_t check = p[1];
  // One pass: each key follows from the enciphered word, known up front, so nothing but the
  // roll is carried from word to word. The mask lives in the lane tables' indexes.
  const uint32_t raw0 = m_dwRecvXorKey ^ zvcipher::kKeyMask;
  uint32_t kl = raw0 & 0xFFFFu, kh = raw0 >> 16;
  const uint64_t(*const t)[256] = kRecvLanes.t;
  const unsigned words = (s - 4) / 4;
  const unsigned off = 4 + words * 4;
  uint32_t mapped = 0;  // sum of the substituted bytes; the rolls come off at the end
  // size_t indexes let the lane offsets go into the addressing.
  auto lanes = [t](uint32_t wl, uint32_t wh) {
    return t[0][size_t{wl & 0xFF}] + t[1][size_t{wl >> 8}] + t[2][size_t{wh & 0xFF}] + t[3][size_t{wh >> 8}];
  };
  unsigned char* q = p + 4;
  // Two words a turn: one roll step and one borrow-free subtraction for both.
  const RollPair* const rp = kRollPairs.w;
  for (unsigned char* const end = q + words / 2 * 8; q != end; q += 8) {
    const uint32_t el0 = load16(q), eh0 = load16(q + 2), el1 = load16(q + 4), eh1 = load16(q + 6);
    const uint32_t kl1 = halfSeed(el0), kh1 = halfSeed(eh0);
    const uint64_t x0 = lanes(el0 ^ kl, eh0 ^ kh);
    const uint64_t x1 = lanes(el1 ^ kl1, eh1 ^ kh1);
    kl = halfSeed(el1);
    kh = halfSeed(eh1);
    mapped += static_cast<uint32_t>(x0) + static_cast<uint32_t>(x1);
    const uint64_t m = x0 >> 32 | (x1 & 0xFFFFFFFF00000000ull);
    const RollPair r = rp[roll];
    store64(q, ((m | 0x8080808080808080ull) - r.low7) ^ ((m & 0x8080808080808080ull) ^ r.top));
    roll = (roll + 24) & 0xFFu;
  }
  if (words % 2) {
    const uint32_t el = load16(q), eh = load16(q + 2);
    const uint64_t x = lanes(el ^ kl, eh ^ kh);
    kl = halfSeed(el);
    kh = halfSeed(eh);
    mapped += static_cast<uint32_t>(x);
    const uint32_t m = static_cast<uint32_t>(x >> 32);
    const RollWord r = kRollWords.w[roll];
    store32(q, ((m | 0x80808080u) - r.low7) ^ ((m & 0x80808080u) ^ r.top));
    roll = (roll + 12) & 0xFFu;
  }
  {
    // The rolls of word n are roll0 + 12n + {0, 3, 6, 9}.
    const uint32_t n = (off - 4) / 4;
    const uint32_t rolls = 4 * n * roll0 + 24 * n * (n - 1) + 18 * n;
    check = static_cast<uint8_t>(check + mapped - rolls);
  }
  uint32_t key = (kl | kh << 16) ^ zvcipher::kKeyMask;
  if (off < s) {
    const uint8_t* map = zvcipher::kRecvMap;
    // The sender's zero padding became the top bytes of the key; restore them.
    for (unsigned j = 0; j < pad; ++j) p[s + j] = static_cast<unsigned char>(key >> (8 * (4 - pad + j)));
    const uint32_t e = load32(p + off);
    store32(p + off, e ^ key);
    key = zvcipher::nextKey(e);
    std::memset(p + s, 0, pad);
    for (unsigned i = off; i < s; ++i) {
      p[i] = static_cast<unsigned char>(map[p[i]] - roll);
      roll = (roll + zvcipher::kRollStep) & 0xFFu;
      check = static_cast<uint8_t>(check + p[i]);
    }
  }
  m_dwRecvXorKey = key;
  m_cbRecvRound = static_cast<uint8_t>(roll);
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
    if (!readAndFire()) break;
    // A handler may have closed the connection: the loop ends as on any other close.
  }
  closeSocket();
  postNetworkShut();
}

bool ClientSock::readAndFire() {
  // A handler that polls this connection again while its record is out gets one of its own.
  std::unique_ptr<SocketDataArg> own;
  SocketDataArg* arg = m_recvArg.get();
  uint32_t* dirty = &m_recvDirty;
  uint32_t ownDirty = 0;
  if (m_firing) {
    own.reset(new SocketDataArg());
    arg = own.get();
    dirty = &ownDirty;
  }
  int size = SOCKET_READ_SIZE;
  const int r = m_stream->Recv(reinterpret_cast<char*>(arg->data), &size);
  if (r != 1 || size <= 0 || size > SOCKET_READ_SIZE) {
    // Whatever a failed read wrote stays within the read's size.
    if (*dirty < static_cast<uint32_t>(SOCKET_READ_SIZE)) *dirty = SOCKET_READ_SIZE;
    return false;
  }
  const uint32_t n = static_cast<uint32_t>(size);
  if (*dirty > n) std::memset(arg->data + n, 0, *dirty - n);
  *dirty = n;
  arg->count = n;
  const bool outer = !m_firing;
  m_firing = true;
  GBEvent::instance()->fire(GBEVENT_SOCKET_DATA, *arg);
  if (outer) m_firing = false;
  return true;
}
