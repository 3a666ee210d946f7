/*
 * Sends formatted and ready-made lines to one place, where two independent switches decide whether
 * a line goes to standard error and whether it is kept in memory.
 */
#include "platform/engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zge {

namespace {
struct LogState {
  bool capture = false;
  // Only the variable's presence counts, not its value, and it is read once, when the state is
  // first used.
  bool quiet = std::getenv("ZV_LOG_QUIET") != nullptr;
  std::vector<std::string> lines;
};
// Built on first use, so logging works even during the start-up of other static objects.
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void log(const char* format, ...) {
  char buf[16384];
  va_list ap;
  va_start(ap, format);
  // Longer messages are cut to 16383 characters plus the terminator.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  Log::write(buf);
}

void Log::write(const std::string& line) {
  auto& s = state();
  if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
  if (s.capture) s.lines.push_back(line);
}

void Log::write(const char* line) {
  auto& s = state();
  if (!line) line = "";
  if (!s.quiet) std::fprintf(stderr, "%s\n", line);
  if (s.capture) s.lines.emplace_back(line);
}

void Log::setCapture(bool on) { state().capture = on; }
const std::vector<std::string>& Log::captured() { return state().lines; }
void Log::clearCaptured() { state().lines.clear(); }
bool Log::contains(const std::string& needle) {
  for (auto& l : state().lines)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}
void Log::setQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace zge
