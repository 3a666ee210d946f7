// The send and receive paths run in fixed buffers: no heap allocation per packet, per table
// message from the poll to the table, or per idle frame of the director.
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
#include "platform/engine/Node.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "tools/standin/ServerCodec.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetCipher.h"
#include "zv_net/RoomFrame.h"
#include "support/CountingAllocator.h"

namespace {
std::atomic<bool>& g_counting = zvtest::allocCounting;
std::atomic<long>& g_allocs = zvtest::allocCount;
}  // namespace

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
      d->onEventSocketRecv(*arg);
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

// Stands in for the table: counts the game messages (event 9) the room hands on.
struct TableSink : BaseObject {
  int messages = 0;
  uint32_t bytes = 0;
  TableSink() { GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(TableSink::on)); }
  ~TableSink() override {
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(TableSink::on));
  }
  void on(const GameMessageArg& m) {
    ++messages;
    bytes += m.size;
  }
};

// A node with a per-frame update and an interval selector, as the screens have.
struct Busy : zge::Node {
  int updates = 0, ticks = 0;
  void update(float) override { ++updates; }
  void tick(float) { ++ticks; }
};

// Observes "MSG_UI_ANS_NETWORKSHUT", as the table does.
struct ShutWatcher : zge::Ref {
  int calls = 0;
  void on(zge::Ref*) { ++calls; }
};

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

TEST_F(NoAlloc, TableMessagesFromThePollThroughTheRoomToTheTable) {
  nettest::Pair pair;
  RoomFrame room;
  TableSink table;
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  d->gameSock().attachStream(pair.stream);
  d->sendGameSocketDate(1, 2, "abcd", 4);  // keys the connection
  pair.drain();

  zvstandin::ServerCodec server;
  server.keyWith(zvcipher::initialKey());
  constexpr int kMessages = 200;
  const std::vector<uint8_t> body(40, 7);
  std::vector<std::vector<uint8_t>> wire;
  for (int i = 0; i <= kMessages; ++i) wire.push_back(server.encode(100, 101, body.data(), body.size()));
  // The first one outside the count: what a connection sets up once is not per message.
  ASSERT_TRUE(writeAll(pair.peer, wire[0]));
  d->onDispatch(0);
  ASSERT_EQ(table.messages, 1);

  // One message per poll: each goes through events 0, 2 and 9.
  g_allocs = 0;
  g_counting = true;
  for (int i = 1; i <= kMessages; ++i) {
    if (!writeAll(pair.peer, wire[i])) break;
    d->onDispatch(0);
  }
  g_counting = false;
  const long allocs = g_allocs.load();
  EXPECT_EQ(table.messages, 1 + kMessages);
  EXPECT_EQ(table.bytes, (1u + kMessages) * body.size());
  EXPECT_TRUE(d->gameSock().isConectServer());
  EXPECT_EQ(allocs, 0) << static_cast<double>(allocs) / kMessages << " allocations per table message";
}

TEST_F(NoAlloc, IdleFramesOfTheDirectorWithAConnectedGameSocket) {
  nettest::Pair pair;
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  d->gameSock().attachStream(pair.stream);
  d->sendGameSocketDate(1, 2, "abcd", 4);
  pair.drain();
  auto* watcher = new ShutWatcher();
  zge::NotificationCenter::getInstance()->addObserver(watcher, callfuncO_selector(ShutWatcher::on),
                                                      "MSG_UI_ANS_NETWORKSHUT");
  zge::Director::getInstance()->setAnimationInterval(1.0 / 35);
  zge::Scene* scene = zge::Scene::create();
  auto* busy = new Busy();
  busy->autorelease();
  scene->addChild(busy);
  zge::Director::getInstance()->runWithScene(scene);
  zge::VirtualTime::stepFrame();  // the scene takes over
  busy->scheduleUpdate();
  busy->schedule(schedule_selector(Busy::tick), 0.1f);
  zge::VirtualTime::stepFrames(2);

  constexpr int kFrames = 350;
  g_allocs = 0;
  g_counting = true;
  zge::VirtualTime::stepFrames(kFrames);
  g_counting = false;
  const long allocs = g_allocs.load();
  EXPECT_EQ(busy->updates, 2 + kFrames);
  EXPECT_GE(busy->ticks, kFrames / 4);
  EXPECT_EQ(watcher->calls, 0);
  EXPECT_TRUE(d->gameSock().isConectServer());
  EXPECT_EQ(allocs, 0) << static_cast<double>(allocs) / kFrames << " allocations per idle frame";
  zge::NotificationCenter::getInstance()->removeAllObservers(watcher);
  watcher->release();
}

TEST_F(NoAlloc, IdleFramesWhileTheGameConnectionIsDownPostWithoutKeepingAnything) {
  d->setLoginState(LOGIN_STATE_GAME_SERVER);
  auto* watcher = new ShutWatcher();
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(watcher, callfuncO_selector(ShutWatcher::on), "MSG_UI_ANS_NETWORKSHUT");
  zge::VirtualTime::stepFrame();

  constexpr int kFrames = 350;
  g_allocs = 0;
  g_counting = true;
  zge::VirtualTime::stepFrames(kFrames);
  g_counting = false;
  const long allocs = g_allocs.load();
  // Posted every frame, seen every frame, recorded nowhere.
  EXPECT_EQ(watcher->calls, 1 + kFrames);
  EXPECT_TRUE(nc->postedNames().empty());
  EXPECT_EQ(allocs, 0) << static_cast<double>(allocs) / kFrames << " allocations per idle frame";
  nc->removeAllObservers(watcher);
  watcher->release();
}

}  // namespace
