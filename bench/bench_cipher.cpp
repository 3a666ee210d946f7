// Encipher and decipher of one packet against memcpy of the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/standin/ServerCodec.h"
#include "zv_net/ClientSock.h"
#include "zv_net/NetCipher.h"

namespace {

// Measures enciphering and deciphering of one packet in bytes per second, with a plain memcpy as
// the yardstick. The argument is the body size; the cipher calls also cover 8 bytes more, which
// the byte count leaves out so that the three rates compare. Enciphering reuses one buffer, while
// deciphering needs packets in sequence from the server half, so it works through a batch and
// renews it with the clock stopped.
void BM_Encipher(benchmark::State& state) {
  const size_t body = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> buf(SOCKET_SEND_BUFFER, 0x5A);
  ClientSock sock;
  sock.encryptBuffer(buf.data(), static_cast<unsigned short>(8 + body), SOCKET_SEND_BUFFER);  // past the first packet
  for (auto _ : state) {
    benchmark::DoNotOptimize(sock.encryptBuffer(buf.data(), static_cast<unsigned short>(8 + body), SOCKET_SEND_BUFFER));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body));
}

void BM_Decipher(benchmark::State& state) {
  const size_t body = static_cast<size_t>(state.range(0));
  const unsigned short size = static_cast<unsigned short>(8 + body);
  // A batch that stays in the second-level cache, large enough to hide the pauses.
  const size_t kBatch = std::max<size_t>(16, (128 * 1024) / (8 + body));
  std::vector<unsigned char> plain(body, 0xA5);
  // A 1024-byte body gives 131072 / 1032 = 127 packets, an 8176-byte one 16.
  std::vector<std::vector<unsigned char>> packets(kBatch, std::vector<unsigned char>(SOCKET_SEND_BUFFER));
  ClientSock sock;
  zvstandin::ServerCodec server;
  // Real packets from the server half, deciphered in order so every check passes.
  auto refill = [&] {
    // Both ends must start over together: the client closes and enciphers one packet without a
    // body, the server is keyed again, and only then is the batch encoded.
    sock.closeSocket();
    std::vector<unsigned char> first(SOCKET_SEND_BUFFER, 0);
    sock.encryptBuffer(first.data(), 8, SOCKET_SEND_BUFFER);
    server.keyWith(zvcipher::initialKey());
    for (auto& p : packets) server.encodeServerPacket(1, 2, plain.data(), body, p.data(), p.size());
  };
  refill();
  size_t next = 0;
  for (auto _ : state) {
    if (next == kBatch) {
      state.PauseTiming();
      refill();
      next = 0;
      state.ResumeTiming();
    }
    if (sock.crevasseBuffer(packets[next++].data(), size) != size) state.SkipWithError("packet rejected");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body));
}

void BM_Memcpy(benchmark::State& state) {
  const size_t body = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> a(SOCKET_SEND_BUFFER, 1), b(SOCKET_SEND_BUFFER, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), body);
    // Together with the clobber below, this keeps the compiler from dropping a copy whose result
    // is never read.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body));
}

}  // namespace

BENCHMARK(BM_Encipher)->Arg(64)->Arg(1024)->Arg(8176);
BENCHMARK(BM_Decipher)->Arg(64)->Arg(1024)->Arg(8176);
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(1024)->Arg(8176);
