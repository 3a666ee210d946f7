// The send and receive paths run in fixed buffers: no heap allocation per packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "net/NetTestUtil.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "support/Fixture.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetCipher.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocs{0};
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
// The replacements below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Counts every allocation of this program while counting is on. Every form is replaced, so each
// pointer is freed by the allocator that made it (the sanitizers check that).
namespace {
void* counted(std::size_t n, std::size_t align) {
  if (g_counting) ++g_allocs;
  if (n == 0) n = 1;
  if (align <= alignof(std::max_align_t)) return std::malloc(n);
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = counted(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class NoAlloc : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    // The log keeps lines for tests and writes to standard error; neither belongs to the path.
    zge::Log::setCapture(false);
    zge::Log::setQuiet(true);
    d = new MsgDispatch();
  }
  void TearDown() override {
    g_counting = false;
    zge::Director::getInstance()->getScheduler()->unscheduleAllForTarget(d);
    d->release();
    ZvTest::TearDown();
  }
  MsgDispatch* d = nullptr;
};

TEST_F(NoAlloc, SendAndReceiveOfKeepAlivesAndLargePackets) {
  nettest::Pair pair;
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  d->gameSock().attachStream(pair.stream);
  d->sendGameSocketDate(1, 2, "abcd", 4);  // keys the connection
  pair.drain();

  zvstandin::ServerCodec server;
  server.keyWith(zvcipher::initialKey());
  // Prepared before counting: keep-alives (echoed on the send path) and a large main-0 packet
  // cut into reads of 4096 bytes.
  std::vector<std::vector<uint8_t>> wire;
  for (int i = 0; i < 8; ++i) wire.push_back(server.encode(0, 1, "\1\2\3\4", 4));
  std::vector<uint8_t> big(8176, 9);
  wire.push_back(server.encode(0, 2, big.data(), big.size()));
  auto arg = std::make_unique<SocketDataArg>();
  std::vector<uint8_t> body(8176, 5);

  // The counter sees allocations at all.
  g_counting = true;
  { std::vector<int> probe(3); }
  g_counting = false;
  ASSERT_GT(g_allocs.load(), 0);

  g_allocs = 0;
  g_counting = true;
  for (const auto& w : wire) {
    for (size_t at = 0; at < w.size(); at += 4096) {
      const size_t n = std::min<size_t>(4096, w.size() - at);
      std::memcpy(arg->data, w.data() + at, n);
      arg->count = static_cast<uint32_t>(n);
      d->onEventSocketRecv(asEventArg(*arg));
    }
  }
  for (int i = 0; i < 4; ++i) d->sendGameSocketDate(60, body.data(), 8176);
  d->sendGameSocketDate(5004);
  EXPECT_TRUE(d->GetGameSocketState());
  g_counting = false;
  EXPECT_EQ(g_allocs.load(), 0);
  EXPECT_TRUE(d->gameSock().isConectServer());
  // Everything went out: 8 echoes of 12 bytes, 4 large packets and one empty one.
  EXPECT_EQ(pair.drain().size(), 8 * 12u + 4 * (8u + 8176) + 8);
}

}  // namespace
