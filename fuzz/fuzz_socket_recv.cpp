// Feeds byte streams, cut into arbitrary read sizes, through the receive path of a keyed
// connection.
//
// Input: byte 0 flags (bit 0: game connection, bit 1: the rest is a list of plain packets that a
// server codec enciphers first, so the fuzzer reaches the routing), then records of
// [read size byte][bytes...] (raw mode) or [main][sub][size][body][read size] (packet mode).
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/engine/Log.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/GC_SocketStream.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetCipher.h"

namespace {

MsgDispatch* dispatcher() {
  static MsgDispatch* d = [] {
    zge::Log::setQuiet(true);
    return new MsgDispatch();
  }();
  return d;
}

SocketDataArg g_arg;

void feed(MsgDispatch* d, const uint8_t* p, size_t n) {
  g_arg.count = static_cast<uint32_t>(n);
  std::memcpy(g_arg.data, p, n);
  d->onEventSocketRecv(g_arg);
}

void drain(int fd) {
  uint8_t buf[65536];
  while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  MsgDispatch* d = dispatcher();
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  const bool game = data[0] & 1;
  const bool packets = data[0] & 2;
  d->setLoginState(game ? LOGIN_STATE_GAME_SERVER : LOGIN_STATE_LOGIN_SERVER);
  ClientSock& sock = game ? d->gameSock() : d->loginSock();
  sockaddr_in none{};
  auto* stream = new GC_SocketStream(fds[0], none);
  timeval t{0, 10000};
  stream->SetTimeout(&t);
  sock.attachStream(stream);
  sock.sendData(1, 1);  // keys the connection

  size_t at = 1;
  if (!packets) {
    while (at < size && sock.isConectServer()) {
      size_t n = (data[at++] % 64) * 97 + 1;  // read sizes from 1 up to about 6 KB
      if (n > size - at) n = size - at;
      if (n == 0) break;
      feed(d, data + at, n);
      at += n;
      drain(fds[1]);
    }
  } else {
    zvstandin::ServerCodec server;
    server.keyWith(zvcipher::initialKey());
    std::vector<uint8_t> wire;
    std::vector<size_t> cuts;
    while (at + 4 <= size) {
      const uint16_t main = data[at] % 6;
      const uint16_t sub = data[at + 1];
      size_t len = data[at + 2] * 33u;
      const uint8_t cut = data[at + 3];
      at += 4;
      if (len > size - at) len = size - at;
      std::vector<uint8_t> pkt = server.encode(main, sub == 103 ? 103 : sub % 8, data + at, len);
      at += len;
      if (cut == 0xFF && !pkt.empty()) pkt[pkt.size() / 2] ^= 0x20;  // now and then a bad packet
      wire.insert(wire.end(), pkt.begin(), pkt.end());
      cuts.push_back(cut % 17 + 1);
    }
    size_t from = 0, i = 0;
    while (from < wire.size() && sock.isConectServer()) {
      size_t n = cuts.empty() ? wire.size() : cuts[i++ % cuts.size()] * 251;
      if (n > wire.size() - from) n = wire.size() - from;
      feed(d, wire.data() + from, n);
      from += n;
      drain(fds[1]);
    }
  }
  d->closeCurrentSocket();
  sock.closeSocket();
  ::close(fds[1]);
  return 0;
}
