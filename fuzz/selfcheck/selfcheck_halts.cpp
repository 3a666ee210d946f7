// A target with a known fault: the fuzz run checks that the build stops on it, so a sanitizer
// report in a real target can never end as a finished run.
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  volatile int big = INT_MAX;
  volatile int step = data[0] | 1;
  int sum = big + step;  // signed overflow on every non-empty input
  return sum == 0 ? 1 : 0;
}
