// The whole receive path of one message: the per-frame poll reads it, event 0 carries the bytes,
// the reassembly cuts the packet, the decipher checks it and event 1 hands it to a handler. Once
// over a stream in memory (the system's own cost) and once over a socket pair (with the system
// calls). The bare decipher of the same sizes is BM_Decipher in bench_cipher.cpp.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/GC_SocketStream.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetCipher.h"

namespace {

// Serves the bytes handed to it, as a socket with that much readable would.
class MemoryStream : public IGC_SocketStream {
 public:
  void give(const uint8_t* p, size_t n) {
    m_data = p;
    m_left = n;
  }
  int SetTimeout(const timeval*) override { return 1; }
  int CheckCanSend(const timeval*) override { return 1; }
  int Send(const char*, int) override { return 1; }
  int CheckCanRecv(const timeval*) override { return m_left > 0 ? 1 : 0; }
  int Recv(char* buffer, int* size) override {
    if (m_left == 0) return 0;
    const size_t n = std::min<size_t>(m_left, static_cast<size_t>(*size));
    std::memcpy(buffer, m_data, n);
    m_data += n;
    m_left -= n;
    *size = static_cast<int>(n);
    return 1;
  }
  bool IsAlive() override { return true; }
  int GetRemoteAddress(in_addr*, unsigned short*) override { return 1; }
  int SetUserData(void*) override { return 1; }
  void* GetUserData() override { return nullptr; }
  int GetLastError() override { return 0; }
  int CloseSocket() override { return 0; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_left = 0;
};

class Sink : public BaseObject {
 public:
  Sink() { GBEvent::instance()->regist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Sink::on)); }
  ~Sink() override { GBEvent::instance()->unregist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(Sink::on)); }
  void on(const GBEventArg& a) {
    ++count;
    benchmark::DoNotOptimize(a.data[0]);
  }
  size_t count = 0;
};

// A batch of enciphered login-server messages, valid in order from a freshly keyed connection.
struct Batch {
  explicit Batch(size_t body) {
    const size_t packet = 8 + body;
    n = std::max<size_t>(16, (256 * 1024) / packet);
    std::vector<uint8_t> plain(body, 0xA5);
    zvstandin::ServerCodec server;
    server.keyWith(zvcipher::initialKey());
    bytes.resize(n * packet);
    for (size_t i = 0; i < n; ++i) {
      uint8_t out[zvstandin::kPacketBufferSize];
      if (server.encodeServerPacket(1, 2, plain.data(), body, out, sizeof out) != packet) ok = false;
      std::memcpy(bytes.data() + i * packet, out, packet);
    }
    size = packet;
  }
  size_t n = 0;
  size_t size = 0;
  bool ok = true;
  std::vector<uint8_t> bytes;
};

// The connection keyed as after its first request, so the batch deciphers from its start.
void rekey(MsgDispatch* d, IGC_SocketStream* stream) {
  d->loginSock().attachStream(stream);
  d->sendLoginSocketDate(1, 7, "\1\0\0\0", 4);
}

MsgDispatch* makeDispatch() {
  zge::Log::setQuiet(true);
  MsgDispatch* d = new MsgDispatch();
  // The benchmark polls by hand.
  zge::Director::getInstance()->getScheduler()->unscheduleAllForTarget(d);
  d->setLoginState(LOGIN_STATE_LOGIN_SERVER);
  return d;
}

void BM_ReceivePathMemory(benchmark::State& state) {
  const Batch batch(static_cast<size_t>(state.range(0)));
  if (!batch.ok) {
    state.SkipWithError("cannot encode");
    return;
  }
  MsgDispatch* d = makeDispatch();
  Sink sink;
  MemoryStream* stream = new MemoryStream();
  rekey(d, stream);
  size_t next = 0;
  for (auto _ : state) {
    if (next == batch.n) {
      state.PauseTiming();
      stream = new MemoryStream();
      rekey(d, stream);
      next = 0;
      state.ResumeTiming();
    }
    stream->give(batch.bytes.data() + next * batch.size, batch.size);
    ++next;
    d->onDispatch(0);
  }
  if (sink.count != static_cast<size_t>(state.iterations()) || !d->loginSock().isConectServer()) state.SkipWithError("message lost");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  d->loginSock().closeSocket();
  d->release();
}

void BM_ReceivePathSocketPair(benchmark::State& state) {
  const Batch batch(static_cast<size_t>(state.range(0)));
  if (!batch.ok) {
    state.SkipWithError("cannot encode");
    return;
  }
  MsgDispatch* d = makeDispatch();
  Sink sink;
  int peer = -1;
  auto connect = [&] {
    if (peer >= 0) ::close(peer);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    const int big = 1 << 20;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    peer = fds[1];
    rekey(d, new GC_SocketStream(fds[0], sockaddr_in{}));
    return true;
  };
  if (!connect()) {
    state.SkipWithError("no socket pair");
    d->release();
    return;
  }
  uint8_t drain[64];
  size_t next = 0;
  for (auto _ : state) {
    if (next == batch.n) {
      state.PauseTiming();
      connect();
      next = 0;
      state.ResumeTiming();
    }
    const uint8_t* p = batch.bytes.data() + next * batch.size;
    ++next;
    if (::send(peer, p, batch.size, 0) != static_cast<ssize_t>(batch.size)) state.SkipWithError("short send");
    d->onDispatch(0);
  }
  while (::recv(peer, drain, sizeof drain, MSG_DONTWAIT) > 0) {
  }
  if (sink.count != static_cast<size_t>(state.iterations()) || !d->loginSock().isConectServer()) state.SkipWithError("message lost");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  d->loginSock().closeSocket();
  if (peer >= 0) ::close(peer);
  d->release();
}

}  // namespace

BENCHMARK(BM_ReceivePathMemory)->Arg(64)->Arg(1024)->Arg(8176);
BENCHMARK(BM_ReceivePathSocketPair)->Arg(64)->Arg(1024)->Arg(8176);
