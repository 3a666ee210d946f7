// Small string, path and log utilities of the ans library.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace ans {

class AnsIO {
 public:
  // Does nothing and reports success.
  static int mkpath(const char* path, int mode);
};

class AnsPath {
 public:
  static const char* const PATH_SPLITTER;       // "/"
  static const char* const PATH_ANTI_SPLITTER;  // "\\"

  // Splits at the last '/' or '\\' into the folder (without the separator) and the name, each
  // cut to its buffer and terminated. Without a separator the folder is empty.
  static void split(char* dir, size_t dirSize, char* name, size_t nameSize, const char* path);
  // The same on texts; an empty path leaves both untouched.
  static void split(std::string& dir, std::string& name, const std::string& path);
  // Forward slashes, no empty components, each ".." taking away the component before it; a
  // leading '/' and a trailing '/' are kept.
  static std::string normalizePath(const std::string& path);
  static void normalizePath(std::string* path);
};

class AnsString {
 public:
  // Appends the pieces between any of the delimiter characters (empty pieces included); with
  // trim each piece loses its leading and trailing spaces. No delimiters: nothing is added.
  static void split(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                    bool trim = false);
  static int isDigit(const std::string& text);
  static std::string int2String(int value);
  static std::string double2String(double value);
  // In place (returns the text) or on a copy; ASCII letters only.
  static std::string& toUpper(std::string& text);
  static std::string toUpper(const std::string& text);
  static std::string& toLower(std::string& text);
  static std::string toLower(const std::string& text);
  // Spaces only (not tabs or line ends).
  static std::string& ltrim(std::string& text);
  static std::string ltrim(const std::string& text);
  static std::string& rtrim(std::string& text);
  static std::string rtrim(const std::string& text);
  static std::string& trim(std::string& text);
  static std::string trim(const std::string& text);
  // Every occurrence of from, left to right; the search resumes after each inserted copy, so a
  // replacement that contains from ends. An empty from changes nothing.
  static std::string& replace(std::string& text, const std::string& from, const std::string& to);
  static std::string replace(const std::string& text, const std::string& from, const std::string& to);
  static std::string& replace(std::string& text, const char* from, const char* to);
  static std::string replace(const std::string& text, const char* from, const char* to);
};

// The same on NUL-terminated texts; a null text counts as empty. Results go to a buffer of the
// given size, cut to size - 1 bytes and always terminated (nothing is written when size is 0).
class AnsCString {
 public:
  static int isDigit(const char* s);
  static int string2Int(const char* s);
  static double string2Double(const char* s);
  static void toUpper(char* buffer, size_t size, const char* s);
  static void toLower(char* buffer, size_t size, const char* s);
  static int isWhiteSpace(const char* s);
  static int isStartsWidth(const char* s, const char* prefix);
  static int isEndsWidth(const char* s, const char* suffix);
  static void ltrim(char* buffer, size_t size, const char* s);
  static void rtrim(char* buffer, size_t size, const char* s);
  static void trim(char* buffer, size_t size, const char* s);
  static void replace(char* buffer, size_t size, const char* s, const char* from, const char* to);
};

namespace debug {

// A text log at a path; entries carry the time, the processor clock, the thread and the source.
class AnsLog {
 public:
  AnsLog();
  explicit AnsLog(const std::string& path);
  ~AnsLog();
  AnsLog(const AnsLog&) = delete;
  AnsLog& operator=(const AnsLog&) = delete;

  // Creates or empties the file; when that fails the old path stays.
  bool setPath(const std::string& path);
  const std::string& path() const { return m_path; }
  // Appends the text; with close set, a "\n" and the file is closed, else it stays open.
  void print(const char* text, bool close);
  std::string formatOut(const char* prefix, const char* file, int line, const char* format, va_list args);
  void printOut(const char* prefix, const char* file, int line, const char* format, va_list args);
  void messageOut(const char* format, va_list args, bool close);
  clock_t timeTestBegin(const char* prefix, const char* file, int line, const char* format, va_list args);
  void timeTestEnd(clock_t start);

 private:
  std::string entry(const char* prefix, const char* file, int line, const char* format, va_list args);
  std::string m_path;
  FILE* m_file = nullptr;
};

}  // namespace debug
}  // namespace ans
