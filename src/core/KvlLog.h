// The client's diagnostic log: "log.hyrnp" in the storage folder, emptied when the first
// instance of a run is made and appended to one line at a time after that.
#pragma once
#include <cstdio>
#include <string>

class KvlLog {
 public:
  static KvlLog* instance();
  // Deletes the instance; the next instance() empties the file again.
  static void destroy();
  // One line: the formatted text (at most 16383 bytes, longer text is cut) and "\n".
  void saveLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static std::string logPath();

 private:
  KvlLog();
  ~KvlLog();
  FILE* m_file = nullptr;  // stays empty: every write opens and closes the file
  static KvlLog* s_instance;
};
