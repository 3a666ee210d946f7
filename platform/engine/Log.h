// The engine log: standard error, plus listeners that tests read.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zge {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
 public:
  static void write(const std::string& line);
  // The same without building a string first (hot paths log through it without allocating).
  static void write(const char* line);
  // Keeps every line in memory (tests).
  static void setCapture(bool on);
  static const std::vector<std::string>& captured();
  static void clearCaptured();
  static bool contains(const std::string& needle);
  // Silences standard error (tests and benchmarks that log a lot).
  static void setQuiet(bool quiet);
};

}  // namespace zge
