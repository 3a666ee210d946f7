/*
 * Appends diagnostic lines to a file that is opened and closed within each write, so a finished
 * line no longer sits in a stdio buffer. Building the object truncates the file. Without a storage
 * folder both steps do nothing.
 */
#include "core/KvlLog.h"

#include <cstdarg>
#include <cstring>

#include "platform/engine/Storage.h"

KvlLog* KvlLog::s_instance = nullptr;

std::string KvlLog::logPath() {
  std::string dir = zge::FileUtils::getInstance()->getWritablePath();
  if (dir.empty()) return {};
  char path[1024];
  std::snprintf(path, sizeof path, "%slog%s", dir.c_str(), ".hyrnp");
  return path;
}

KvlLog* KvlLog::instance() {
  if (!s_instance) s_instance = new KvlLog();
  return s_instance;
}

void KvlLog::destroy() {
  delete s_instance;
  s_instance = nullptr;
}

KvlLog::KvlLog() {
  std::string path = logPath();
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

KvlLog::~KvlLog() {
  if (m_file) std::fclose(m_file);
}

void KvlLog::saveLog(const char* format, ...) {
  if (!format) return;
  char buf[16384] = {};
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the length the uncut text would have, so n may exceed the buffer: for 20000
  // bytes strlen gives the 16383 stored.
  size_t len = std::strlen(buf);
  std::string path = logPath();
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;
  std::fwrite(buf, 1, len, f);
  std::fwrite("\n", 1, 1, f);
  std::fclose(f);
}
