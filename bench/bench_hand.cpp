// Whole hands, headless and on the table scene by touches: the client and the stand-ins stepped
// on one virtual clock, as the demo plays them. The counter is the CPU of one hand (the road's start-up shared among the hands).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/Startup.h"
#include "platform/engine/Log.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "platform/java/JavaPart.h"
#include "tools/driver/DemoRoad.h"

namespace {

// One client per process, started once, in a storage folder of its own.
void startClientOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  zge::Log::setQuiet(true);
  char tmpl[] = "/tmp/zvbench-handXXXXXX";
  const char* made = mkdtemp(tmpl);
  const std::string dir = std::string(made ? made : "/tmp") + "/";
  setenv("ZV_KEYSTORE_DIR", (dir + "keys/").c_str(), 1);  // not the home folder's
  auto host = std::make_unique<zjava::HostJavaPart>();
  host->setIconPath(dir);
  zjava::JavaPart::install(std::move(host));
  zge::VirtualTime::install();
  zvRendererInit(1136, 640);
}

void wholeHands(benchmark::State& state, bool byTouch) {
  startClientOnce();
  zvtest::RoadOptions o;
  o.hands = static_cast<int>(state.range(0));
  o.byTouch = byTouch;
  int64_t hands = 0;
  for (auto _ : state) {
    zvtest::RoadReport report;
    if (!zvtest::runRoad(o, [](const std::string&) {}, &report) || report.handsPlayed != o.hands) {
      state.SkipWithError(("road failed: " + report.failure).c_str());
      break;
    }
    hands += report.handsPlayed;
  }
  state.SetItemsProcessed(hands);
  state.counters["cpu_per_hand"] =
      benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_WholeHands(benchmark::State& state) { wholeHands(state, false); }
BENCHMARK(BM_WholeHands)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The same hands on the table scene, played by touches: every frame drawn, the person looking at
// the screen each frame. Goal: 100 ms of CPU a hand.
void BM_WholeHandsByTouch(benchmark::State& state) { wholeHands(state, true); }
BENCHMARK(BM_WholeHandsByTouch)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
