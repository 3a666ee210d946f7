// Strict readers of command-line values for zvdemo and zv-standin: the whole text must be the
// value, or it is refused (no "12abc" taken as 12, no sign, no blank, no exponent).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zvargs {

// Decimal digits only (at most 9, so no overflow), within [lo, hi].
inline bool parseCount(const std::string& text, long lo, long hi, long& out) {
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// A port 1..65535 (0 too when `allowZero`: a free one).
inline bool parsePort(const std::string& text, bool allowZero, uint16_t& port) {
  long v = 0;
  if (!parseCount(text, allowZero ? 0 : 1, 65535, v)) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

// HOST:PORT. The host is a name or a dotted address: letters, digits, '-' and '.', at most 127
// characters (what the settings keep), neither starting nor ending with '-' or '.'.
inline bool parseHostPort(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return false;
  const std::string h = text.substr(0, colon);
  if (h.empty() || h.size() > 127) return false;
  for (char c : h) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  if (h.front() == '-' || h.front() == '.' || h.back() == '-' || h.back() == '.') return false;
  uint16_t p = 0;
  if (!parsePort(text.substr(colon + 1), false, p)) return false;
  host = h;
  port = p;
  return true;
}

// Seconds: digits with at most one '.' between or after them (no sign, no exponent), within
// [lo, hi].
inline bool parseSeconds(const std::string& text, double lo, double hi, double& out) {
  if (text.empty() || text.size() > 16 || text.front() == '.') return false;
  int dots = 0;
  for (char c : text) {
    if (c == '.') {
      if (++dots > 1) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace zvargs
