/*
 * Cuts, trims, converts and replaces text, tidies paths and appends entries to a log file. The
 * std::string forms that take a const text copy it and call the in-place form. The NUL-terminated
 * forms read their input through orEmpty, and those that write stay within the given size. AnsLog
 * holds a path and opens its file on the first print; a print with close set ends the line and
 * closes it. formatOut, printOut and timeTestBegin build their text in entry, which calls message,
 * and hand it to print.
 */
#include "core/AnsUtil.h"

#include <pthread.h>

#include <cstring>
#include <memory>

#include "platform/engine/Clock.h"

namespace ans {

namespace {
const char* orEmpty(const char* s) { return s ? s : ""; }

// Copies at most size - 1 bytes of s and terminates.
void copyOut(char* buffer, size_t size, const char* s, size_t len) {
  if (!buffer || size == 0) return;
  // One byte is kept for the terminator: with size 4, "hello" is stored as "hel".
  if (len > size - 1) len = size - 1;
  // memcpy needs separate memory, so buffer must not overlap s.
  std::memcpy(buffer, s, len);
  buffer[len] = '\0';
}

bool isSpace(char c) { return c == ' '; }
}  // namespace

int AnsIO::mkpath(const char*, int) { return 1; }

// ---- AnsPath ----

const char* const AnsPath::PATH_SPLITTER = "/";
const char* const AnsPath::PATH_ANTI_SPLITTER = "\\";

void AnsPath::split(char* dir, size_t dirSize, char* name, size_t nameSize, const char* path) {
  const char* p = orEmpty(path);
  size_t len = std::strlen(p);
  size_t sep = std::string::npos;
  // Runs from the end with i one above the index, so the unsigned counter stops at 0 without
  // wrapping. For "a/b\c.png" it finds sep 3, giving "a/b" and "c.png".
  for (size_t i = len; i > 0; --i)
    if (p[i - 1] == '/' || p[i - 1] == '\\') {
      sep = i - 1;
      break;
    }
  if (sep == std::string::npos) {
    copyOut(dir, dirSize, "", 0);
    copyOut(name, nameSize, p, len);
  } else {
    copyOut(dir, dirSize, p, sep);
    copyOut(name, nameSize, p + sep + 1, len - sep - 1);
  }
}

// dir is written before name is cut from path, so path must not be the same string as dir.
void AnsPath::split(std::string& dir, std::string& name, const std::string& path) {
  if (path.empty()) return;
  size_t sep = path.find_last_of("/\\");
  if (sep == std::string::npos) {
    dir.clear();
    name = path;
  } else {
    dir = path.substr(0, sep);
    name = path.substr(sep + 1);
  }
}

// Works on a copy: slashes first, then components on a stack, then joined again. "a\b//../c/"
// becomes "a/b/../c/", the stack ends as a, c, and the result is "a/c/". A "." is kept like an
// ordinary name.
std::string AnsPath::normalizePath(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  size_t before;
  do {
    before = p.size();
    // The search resumes at the same position, so the slash just left is paired with a following
    // one and "///" shrinks to "/" in one pass.
    for (size_t at = p.find("//"); at != std::string::npos; at = p.find("//", at)) p.replace(at, 2, "/");
  } while (p.size() != before);
  bool leading = !p.empty() && p.front() == '/';
  bool trailing = p.size() > 1 && p.back() == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  // start may equal the size, where substr gives an empty component; the step after that goes past
  // the size and ends the loop.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string c = p.substr(start, end - start);
    if (c == "..") {
      // Only a real name can be taken away. A ".." with nothing before it, or after another "..",
      // is kept, so "../../x" stays as it is.
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else
        parts.push_back(c);
    } else if (!c.empty()) {
      parts.push_back(c);
    }
    start = end + 1;
  }
  std::string out = leading ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // Without components no slash is added, so "/a/../" gives "/" and not "//".
  if (trailing && !parts.empty()) out += '/';
  return out;
}

void AnsPath::normalizePath(std::string* path) {
  if (path) *path = normalizePath(static_cast<const std::string&>(*path));
}

// ---- AnsString ----

void AnsString::split(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                      bool trimPieces) {
  // With delimiters an empty text still adds one empty piece, and "a,b," split at "," adds "a",
  // "b" and "".
  if (delimiters.empty()) return;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(delimiters, start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (trimPieces) trim(piece);
    out.push_back(piece);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

int AnsString::isDigit(const std::string& text) { return AnsCString::isDigit(text.c_str()); }

// The longest value, "-2147483648", takes 11 characters plus the terminator and fits the buffer.
std::string AnsString::int2String(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

std::string AnsString::double2String(double value) {
  // "%f" writes six decimals, so 1.5 becomes "1.500000"; the buffer holds at most 15 characters.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%f", value);
  return buf;
}

std::string& AnsString::toUpper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}
std::string AnsString::toUpper(const std::string& text) {
  std::string s = text;
  // s is not const, so this picks the in-place overload rather than calling itself; the other
  // copying forms rely on the same rule.
  return toUpper(s);
}
std::string& AnsString::toLower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}
std::string AnsString::toLower(const std::string& text) {
  std::string s = text;
  return toLower(s);
}

std::string& AnsString::ltrim(std::string& text) {
  size_t n = 0;
  while (n < text.size() && isSpace(text[n])) ++n;
  text.erase(0, n);
  return text;
}
std::string AnsString::ltrim(const std::string& text) {
  std::string s = text;
  return ltrim(s);
}
std::string& AnsString::rtrim(std::string& text) {
  size_t n = text.size();
  while (n > 0 && isSpace(text[n - 1])) --n;
  text.erase(n);
  return text;
}
std::string AnsString::rtrim(const std::string& text) {
  std::string s = text;
  return rtrim(s);
}
// The right end goes first, so the erase at the front has less text to move.
std::string& AnsString::trim(std::string& text) { return ltrim(rtrim(text)); }
std::string AnsString::trim(const std::string& text) {
  std::string s = text;
  return trim(s);
}

std::string& AnsString::replace(std::string& text, const std::string& from, const std::string& to) {
  // An empty from is found at every position, so the loop below would not end.
  if (from.empty()) return text;
  // Skipping the inserted copy keeps it from being searched: "aba" with "a" replaced by "aa" gives
  // "aabaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
std::string AnsString::replace(const std::string& text, const std::string& from, const std::string& to) {
  std::string s = text;
  return replace(s, from, to);
}
std::string& AnsString::replace(std::string& text, const char* from, const char* to) {
  // Converting to std::string selects the string overload; passing the pointers on would call this
  // one again.
  return replace(text, std::string(orEmpty(from)), std::string(orEmpty(to)));
}
std::string AnsString::replace(const std::string& text, const char* from, const char* to) {
  std::string s = text;
  return replace(s, std::string(orEmpty(from)), std::string(orEmpty(to)));
}

// ---- AnsCString ----

int AnsCString::isDigit(const char* s) {
  // Signs and dots are not digits, so "-5" gives 0, while an empty or null text gives 1.
  for (const char* p = orEmpty(s); *p; ++p)
    if (*p < '0' || *p > '9') return 0;
  return 1;
}

// Reads an optional '-' and then digits up to the first other character: "12ab" gives 12, and a
// text without leading digits gives 0.
int AnsCString::string2Int(const char* s) {
  const char* p = orEmpty(s);
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  // Kept within the int range: a longer number stops growing at the limit.
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // The limit is one above the largest int, so that "-2147483648" survives the negation; a
    // positive value at the limit is lowered afterwards.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return static_cast<int>(v);
}

double AnsCString::string2Double(const char* s) {
  const char* p = orEmpty(s);
  // A text without a dot takes string2Int's rules, including its int range.
  if (!std::strchr(p, '.')) return string2Int(p);
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  double v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
  if (*p == '.') {
    ++p;
    // Each decimal counts a tenth of the one before: "-1.25" adds 2 * 0.1 and 5 * 0.01 to 1, and
    // the sign is applied last.
    double weight = 0.1;
    for (; *p >= '0' && *p <= '9'; ++p) {
      v += (*p - '0') * weight;
      weight /= 10;
    }
  }
  return negative ? -v : v;
}

void AnsCString::toUpper(char* buffer, size_t size, const char* s) {
  if (!buffer || size == 0) return;
  const char* p = orEmpty(s);
  size_t i = 0;
  // The test on i + 1 leaves room for the terminator when the text is longer than the buffer.
  for (; i + 1 < size && p[i]; ++i) buffer[i] = (p[i] >= 'a' && p[i] <= 'z') ? static_cast<char>(p[i] - 'a' + 'A') : p[i];
  buffer[i] = '\0';
}

void AnsCString::toLower(char* buffer, size_t size, const char* s) {
  if (!buffer || size == 0) return;
  const char* p = orEmpty(s);
  size_t i = 0;
  for (; i + 1 < size && p[i]; ++i) buffer[i] = (p[i] >= 'A' && p[i] <= 'Z') ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
  buffer[i] = '\0';
}

// Tabs and line ends count here, unlike in the trim methods; an empty or null text gives 1.
int AnsCString::isWhiteSpace(const char* s) {
  for (const char* p = orEmpty(s); *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return 0;
  return 1;
}

int AnsCString::isStartsWidth(const char* s, const char* prefix) {
  const char* p = orEmpty(prefix);
  // A text shorter than the prefix differs at its NUL, so no length test is needed; an empty
  // prefix matches everything.
  return std::strncmp(orEmpty(s), p, std::strlen(p)) == 0 ? 1 : 0;
}

int AnsCString::isEndsWidth(const char* s, const char* suffix) {
  const char* t = orEmpty(s);
  const char* x = orEmpty(suffix);
  size_t n = std::strlen(t), m = std::strlen(x);
  // Without this test the comparison would start before the beginning of the text.
  if (m > n) return 0;
  return std::memcmp(t + n - m, x, m) == 0 ? 1 : 0;
}

void AnsCString::ltrim(char* buffer, size_t size, const char* s) {
  const char* p = orEmpty(s);
  while (*p == ' ') ++p;
  copyOut(buffer, size, p, std::strlen(p));
}

void AnsCString::rtrim(char* buffer, size_t size, const char* s) {
  const char* p = orEmpty(s);
  size_t n = std::strlen(p);
  while (n > 0 && p[n - 1] == ' ') --n;
  copyOut(buffer, size, p, n);
}

void AnsCString::trim(char* buffer, size_t size, const char* s) {
  const char* p = orEmpty(s);
  while (*p == ' ') ++p;
  // Measured after the leading spaces are skipped, so a text of spaces alone ends with length 0.
  size_t n = std::strlen(p);
  while (n > 0 && p[n - 1] == ' ') --n;
  copyOut(buffer, size, p, n);
}

// Builds the result straight into the buffer and stops when it is full: "a-b" with "-" replaced by
// "+++" gives "a+++b" in size 6 and "a++" in size 4.
void AnsCString::replace(char* buffer, size_t size, const char* s, const char* from, const char* to) {
  if (!buffer || size == 0) return;
  const char* p = orEmpty(s);
  const char* f = orEmpty(from);
  const char* t = orEmpty(to);
  size_t fl = std::strlen(f), tl = std::strlen(t);
  size_t out = 0;
  auto put = [&](const char* src, size_t n) {
    // out never exceeds size - 1, so this subtraction cannot wrap.
    size_t room = size - 1 - out;
    if (n > room) n = room;
    std::memcpy(buffer + out, src, n);
    out += n;
  };
  while (*p && out < size - 1) {
    // An empty from would match everywhere without moving p forward, so it is treated as no match.
    if (fl > 0 && std::strncmp(p, f, fl) == 0) {
      put(t, tl);
      p += fl;
    } else {
      put(p, 1);
      ++p;
    }
  }
  buffer[out] = '\0';
}

// ---- AnsLog ----

namespace debug {

AnsLog::AnsLog() = default;

AnsLog::AnsLog(const std::string& path) { setPath(path); }

// A print without close can leave the file open until here.
AnsLog::~AnsLog() {
  if (m_file) std::fclose(m_file);
}

bool AnsLog::setPath(const std::string& path) {
  // The open file is closed even if the new path then fails; the next print reopens the old path
  // for appending.
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  // Opening for writing both tests the path and empties the file, also when the path is unchanged.
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fclose(f);
  m_path = path;
  return true;
}

// Opens the file on demand and keeps it for later prints. Without a path, or when opening fails,
// the text is dropped and a later print tries again.
void AnsLog::print(const char* text, bool close) {
  if (!m_file) {
    if (m_path.empty()) return;
    m_file = std::fopen(m_path.c_str(), "a+");
    if (!m_file) return;
  }
  std::fputs(orEmpty(text), m_file);
  if (close) {
    std::fputs("\n", m_file);
    std::fclose(m_file);
    // Cleared so that the next print opens the file again and the destructor does not close it
    // twice.
    m_file = nullptr;
  }
}

namespace {
// The message alone, in a buffer of the format's length plus 100 (longer text is cut).
std::string message(const char* format, va_list args) {
  const char* f = orEmpty(format);
  // With the format "%s" the buffer has 102 bytes, so 101 characters of the argument are kept.
  size_t size = std::strlen(f) + 100;
  std::unique_ptr<char[]> buf(new char[size]);
  va_list copy;
  // vsnprintf uses up the list it reads, so it gets a copy and the caller's list stays as it was.
  va_copy(copy, args);
  int n = std::vsnprintf(buf.get(), size, f, copy);
  va_end(copy);
  if (n < 0) buf[0] = '\0';
  return buf.get();
}
}  // namespace

// Lays an entry out in three lines: time, clock and thread; the source file with its line in
// brackets; the prefix followed by the message.
std::string AnsLog::entry(const char* prefix, const char* file, int line, const char* format, va_list args) {
  std::tm t = zge::Clock::localTime();
  char when[64];
  std::strftime(when, sizeof when, "%Y/%m/%d - %H:%M:%S", &t);
  char head[256];
  std::snprintf(head, sizeof head, "%s::%ld (thread: %ld)\n", when, static_cast<long>(std::clock()),
                static_cast<long>(pthread_self()));
  char where[64];
  std::snprintf(where, sizeof where, "(%d)\n", line);
  return std::string(head) + orEmpty(file) + where + orEmpty(prefix) + message(format, args) + "\n";
}

std::string AnsLog::formatOut(const char* prefix, const char* file, int line, const char* format, va_list args) {
  std::string e = entry(prefix, file, line, format, args);
  // The entry already ends in a line break and closing adds another, so a blank line separates
  // entries.
  print(e.c_str(), true);
  return e;
}

void AnsLog::printOut(const char* prefix, const char* file, int line, const char* format, va_list args) {
  print(entry(prefix, file, line, format, args).c_str(), true);
}

void AnsLog::messageOut(const char* format, va_list args, bool close) { print(message(format, args).c_str(), close); }

// Leaves the file open for the prints of the timed part; pass the returned clock to timeTestEnd,
// which closes it. The clock is read last, so writing this header is not counted.
clock_t AnsLog::timeTestBegin(const char* prefix, const char* file, int line, const char* format, va_list args) {
  print(("time test begin: " + std::string(58, '-') + "\n").c_str(), false);
  print(entry(prefix, file, line, format, args).c_str(), false);
  return std::clock();
}

void AnsLog::timeTestEnd(clock_t start) {
  char buf[64];
  // clock counts processor time, in millionths of a second on POSIX: from 2000000 to 3500000 is
  // 1.500000s.
  std::snprintf(buf, sizeof buf, "waste time: %fs\n", static_cast<double>(std::clock() - start) / 1000000.0);
  print(buf, false);
  print(("test end. " + std::string(65, '-') + "\n").c_str(), false);
  // An empty text with close set adds a line break and closes the file.
  print("", true);
}

}  // namespace debug
}  // namespace ans
