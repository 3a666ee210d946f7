/*
 * Supplies time and random numbers from two process-wide objects, each built on first use. Clock's
 * calls go through a replaceable source, the system clocks by default, while Random draws from one
 * shared generator. Neither is locked here.
 */
#include "platform/engine/Clock.h"

#include <chrono>
#include <cmath>
#include <random>

namespace zge {

double SystemClock::monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
int64_t SystemClock::wallSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
int64_t SystemClock::wallMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Rounds, since a product just below a whole number would lose a microsecond if truncated.
// ManualClock uses this version.
int64_t ClockSource::monotonicMicros() { return std::llround(monotonicSeconds() * 1e6); }

int64_t SystemClock::monotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
std::unique_ptr<ClockSource>& current() {
  static std::unique_ptr<ClockSource> src = std::make_unique<SystemClock>();
  return src;
}
std::mt19937_64& engine() {
  static std::mt19937_64 e{[] {
    std::random_device rd;
    const uint64_t hi = rd(), lo = rd();
    return (hi << 32) ^ lo;
  }()};
  return e;
}
}  // namespace

ClockSource& Clock::source() { return *current(); }

void Clock::setSource(std::unique_ptr<ClockSource> src) {
  // Assigning destroys the previous source, so references obtained from Clock::source() must not
  // be kept across this call.
  current() = src ? std::move(src) : std::make_unique<SystemClock>();
}

std::tm Clock::localTime() {
  std::time_t t = static_cast<std::time_t>(now());
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

void Random::seed(uint32_t s) { engine().seed(s); }
void Random::seed64(uint64_t s) { engine().seed(s); }
uint32_t Random::next() { return static_cast<uint32_t>(engine()() >> 32); }
int Random::range(int lo, int hi) {
  // The distribution requires lo <= hi; range(5, 3) returns 5 without drawing a number.
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi)(engine());
}
float Random::unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine()); }

}  // namespace zge
