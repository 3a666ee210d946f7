// Time and random sources the program uses, injectable so tests run under a virtual clock.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>

namespace zge {

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual double monotonicSeconds() = 0;  // never jumps
  virtual int64_t wallSeconds() = 0;       // seconds since 1970
  virtual int64_t wallMillis() = 0;
  // Microseconds on the monotonic clock (touch times, fling speeds).
  virtual int64_t monotonicMicros();
};

// Real clocks.
class SystemClock : public ClockSource {
 public:
  double monotonicSeconds() override;
  int64_t wallSeconds() override;
  int64_t wallMillis() override;
  int64_t monotonicMicros() override;
};

// A clock that moves only when told (tests, and the director's virtual mode).
class ManualClock : public ClockSource {
 public:
  explicit ManualClock(int64_t wallStartSeconds = 1798761600) : m_wallStart(wallStartSeconds) {}
  double monotonicSeconds() override { return m_mono; }
  int64_t wallSeconds() override { return m_wallStart + static_cast<int64_t>(m_mono + m_wallOffset); }
  int64_t wallMillis() override { return m_wallStart * 1000 + static_cast<int64_t>((m_mono + m_wallOffset) * 1000); }
  void advance(double seconds) { m_mono += seconds; }
  // Moves the wall clock only, as a user changing the device time would.
  void jumpWall(double seconds) { m_wallOffset += seconds; }

 private:
  int64_t m_wallStart;
  double m_mono = 0;
  double m_wallOffset = 0;
};

class Clock {
 public:
  static ClockSource& source();
  // Takes ownership; null restores the system clock.
  static void setSource(std::unique_ptr<ClockSource> src);
  static double monotonic() { return source().monotonicSeconds(); }
  static int64_t monotonicMicros() { return source().monotonicMicros(); }
  static int64_t now() { return source().wallSeconds(); }
  static int64_t nowMillis() { return source().wallMillis(); }
  // Local calendar time of the wall clock.
  static std::tm localTime();
};

// Seeded once per process from 64 bits of the system's entropy; tests seed it themselves.
class Random {
 public:
  static void seed(uint32_t s);
  static void seed64(uint64_t s);
  static uint32_t next();
  // Uniform in [lo, hi].
  static int range(int lo, int hi);
  static float unit();  // [0, 1)
};

}  // namespace zge
