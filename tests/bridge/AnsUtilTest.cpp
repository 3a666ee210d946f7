// The ans string, path and log utilities.
#include <gtest/gtest.h>

#include <cstring>

#include "core/AnsUtil.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

using ans::AnsCString;
using ans::AnsPath;
using ans::AnsString;

// Both kinds of separator count, and the cut is at the last one, whichever it is: "a/b\c" gives
// "a/b" and "c". Without a separator the whole path is the name. "/top" yields an empty directory,
// so the root slash is lost, and "dir/" yields an empty name.
TEST(AnsPathTest, SplitIntoBuffers) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  const Case cases[] = {
      {"a/b/c.txt", "a/b", "c.txt"},
      {"a\\b\\c.txt", "a\\b", "c.txt"},
      {"a/b\\c", "a/b", "c"},
      {"name", "", "name"},
      {"", "", ""},
      {"/top", "", "top"},
      {"dir/", "dir", ""},
  };
  for (const Case& c : cases) {
    char dir[32], name[32];
    // Filling with 'Z' leaves no terminator behind, so an output that split forgot to write, such
    // as the empty directory of "name", cannot pass for an empty string.
    std::memset(dir, 'Z', sizeof dir);
    std::memset(name, 'Z', sizeof name);
    AnsPath::split(dir, sizeof dir, name, sizeof name, c.path);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
  // Small buffers cut and terminate.
  char dir[4], name[3];
  // The sizes include the terminator: 4 bytes hold "abc" and 3 bytes hold "gh".
  AnsPath::split(dir, sizeof dir, name, sizeof name, "abcdef/ghijk");
  EXPECT_STREQ(dir, "abc");
  EXPECT_STREQ(name, "gh");
}

// The std::string form differs from the buffer form for an empty path: it leaves both outputs as
// they were instead of emptying them. A path with a name but no separator does empty the
// directory, as "solo" shows.
TEST(AnsPathTest, SplitTextsLeavesOutputsForAnEmptyPath) {
  std::string dir = "keep", name = "keep";
  AnsPath::split(dir, name, "");
  EXPECT_EQ(dir, "keep");
  EXPECT_EQ(name, "keep");
  AnsPath::split(dir, name, "x/y/z");
  EXPECT_EQ(dir, "x/y");
  EXPECT_EQ(name, "z");
  AnsPath::split(dir, name, "solo");
  EXPECT_EQ(dir, "");
  EXPECT_EQ(name, "solo");
  EXPECT_STREQ(AnsPath::PATH_SPLITTER, "/");
  EXPECT_STREQ(AnsPath::PATH_ANTI_SPLITTER, "\\");
}

// Backslashes become slashes, runs of slashes shrink to one, and ".." removes the named segment
// before it. In "a/../../b" the first ".." cancels "a", the second has nothing left to cancel and
// stays, which gives "../b". A trailing slash is kept.
TEST(AnsPathTest, NormalizePath) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a\\b\\c", "a/b/c"},     {"a//b///c", "a/b/c"}, {"/a/b/../c", "/a/c"}, {"a/b/", "a/b/"},
      {"../a", "../a"},         {"a/../../b", "../b"}, {"", ""},              {"/", "/"},
      {"a/b/c/../../d", "a/d"}, {"\\\\srv\\x", "/srv/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsPath::normalizePath(std::string(c.in)), c.out) << c.in;
    // The pointer overload rewrites its argument in place and has to agree with the overload that
    // returns the result.
    std::string s = c.in;
    AnsPath::normalizePath(&s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// Each character of the delimiter text separates on its own, so ",;" cuts "a;b,c" into three.
// Empty pieces are kept, also after a final delimiter. An empty delimiter text gives no pieces,
// not the whole text as one.
TEST(AnsStringTest, Split) {
  struct Case {
    const char* text;
    const char* delims;
    bool trim;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"a,b,c", ",", false, {"a", "b", "c"}},
      {"a,,b", ",", false, {"a", "", "b"}},
      {"a;b,c", ",;", false, {"a", "b", "c"}},
      {" a , b , c ", ",", true, {"a", "b", "c"}},
      {" a , b ", ",", false, {" a ", " b "}},
      {"abc", "", false, {}},
      {"a,", ",", false, {"a", ""}},
  };
  for (const Case& c : cases) {
    // The element put in beforehand shows that split appends to the vector and does not clear it.
    std::vector<std::string> out = {"before"};
    AnsString::split(out, c.text, c.delims, c.trim);
    std::vector<std::string> want = {"before"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, want) << c.text;
  }
}

// The search goes on behind the inserted text and does not look at it again. So "aa" with "a" to
// "aa" ends at "aaaa" instead of growing forever, and "aaaa" with "aa" to "a" gives "aa", not "a".
// An empty search text changes nothing.
TEST(AnsStringTest, ReplaceEndsWhenTheReplacementContainsTheSearch) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* out;
  };
  const Case cases[] = {
      {"aaaa", "aa", "a", "aa"}, {"abab", "ab", "x", "xx"},   {"aa", "a", "aa", "aaaa"},
      {"abc", "", "x", "abc"},   {"abc", "b", "", "ac"},      {"xyz", "q", "r", "xyz"},
      {"a.b.c", ".", "::", "a::b::c"},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(AnsString::replace(s, c.from, c.to), c.out) << c.text;
    EXPECT_EQ(s, c.out);
    // On a mutable string replace edits the string and returns the result too; on a const one the
    // source must stay as it was.
    const std::string k = c.text;
    EXPECT_EQ(AnsString::replace(k, std::string(c.from), std::string(c.to)), c.out);
    EXPECT_EQ(k, c.text);
    char buf[64];
    AnsCString::replace(buf, sizeof buf, c.text, c.from, c.to);
    EXPECT_STREQ(buf, c.out) << c.text;
  }
  // The buffer form stops when full and stays terminated.
  char small[5];
  // Four characters fit beside the terminator, so the first two of the four replacements already
  // fill the buffer.
  AnsCString::replace(small, sizeof small, "aaaa", "a", "bb");
  EXPECT_STREQ(small, "bbbb");
  AnsCString::replace(small, sizeof small, "abcdefgh", "x", "y");
  EXPECT_STREQ(small, "abcd");
}

TEST(AnsStringTest, CaseTrimDigitsAndNumbers) {
  std::string s = "Ab1z";
  EXPECT_EQ(AnsString::toUpper(s), "AB1Z");
  EXPECT_EQ(s, "AB1Z");
  // Only the ASCII letters change case; the bytes of the multi-byte character must come through
  // untouched.
  const std::string k = "MiXed中";
  EXPECT_EQ(AnsString::toLower(k), "mixed中");
  EXPECT_EQ(k, "MiXed中");

  struct Trim {
    const char* in;
    const char* l;
    const char* r;
    const char* both;
  };
  // Only spaces are trimmed: the text with tabs comes back unchanged from all three forms.
  const Trim trims[] = {{"  a b  ", "a b  ", "  a b", "a b"}, {"   ", "", "", ""}, {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
                        {"", "", "", ""}};
  for (const Trim& t : trims) {
    const std::string in = t.in;
    EXPECT_EQ(AnsString::ltrim(in), t.l);
    EXPECT_EQ(AnsString::rtrim(in), t.r);
    EXPECT_EQ(AnsString::trim(in), t.both);
    std::string m = t.in;
    AnsString::trim(m);
    EXPECT_EQ(m, t.both);
    char buf[16];
    AnsCString::ltrim(buf, sizeof buf, t.in);
    EXPECT_STREQ(buf, t.l);
    AnsCString::rtrim(buf, sizeof buf, t.in);
    EXPECT_STREQ(buf, t.r);
    AnsCString::trim(buf, sizeof buf, t.in);
    EXPECT_STREQ(buf, t.both);
  }

  EXPECT_EQ(AnsString::isDigit("0123"), 1);
  // No character of an empty text fails the test, so it counts as digits; a caller that needs a
  // number has to check for emptiness itself.
  EXPECT_EQ(AnsString::isDigit(""), 1);
  EXPECT_EQ(AnsString::isDigit("12a"), 0);
  EXPECT_EQ(AnsString::isDigit("-1"), 0);
  EXPECT_EQ(AnsString::int2String(-42), "-42");
  // Six decimals are written, as by "%f". In that form 1e20 would take 28 characters, so the limit
  // below cuts off leading digits' company and the text no longer tells the value.
  EXPECT_EQ(AnsString::double2String(1.5), "1.500000");
  // At most 15 characters.
  EXPECT_EQ(AnsString::double2String(1e20).size(), 15u);
}

// Parsing stops at the first character that does not fit, so "7x" is 7. Null, empty text and a
// lone sign give 0, which the result cannot tell from a real zero.
TEST(AnsCStringTest, Numbers) {
  struct IntCase {
    const char* s;
    int v;
  };
  // Values beyond the range of int stop at its limit. The smallest int is written as a subtraction
  // because the literal 2147483648 does not fit an int.
  const IntCase ints[] = {{"123", 123}, {"-45", -45}, {"", 0}, {"-", 0}, {"7x", 7}, {"99999999999", 2147483647},
                          {"-2147483648", -2147483647 - 1}};
  for (const IntCase& c : ints) EXPECT_EQ(AnsCString::string2Int(c.s), c.v) << c.s;
  EXPECT_EQ(AnsCString::string2Int(nullptr), 0);

  struct DoubleCase {
    const char* s;
    double v;
  };
  const DoubleCase doubles[] = {{"12", 12}, {"-3.25", -3.25}, {".5", 0.5}, {"+2.5", 2.5}, {"-.75", -0.75}, {"10.", 10}};
  for (const DoubleCase& c : doubles) EXPECT_DOUBLE_EQ(AnsCString::string2Double(c.s), c.v) << c.s;
}

TEST(AnsCStringTest, Predicates) {
  EXPECT_EQ(AnsCString::isDigit("2024"), 1);
  EXPECT_EQ(AnsCString::isDigit(""), 1);
  EXPECT_EQ(AnsCString::isDigit("20 24"), 0);
  EXPECT_EQ(AnsCString::isWhiteSpace(" \t\r\n"), 1);
  EXPECT_EQ(AnsCString::isWhiteSpace(""), 1);
  EXPECT_EQ(AnsCString::isWhiteSpace(" x "), 0);
  struct Affix {
    const char* s;
    const char* x;
    int starts;
    int ends;
  };
  // An empty affix matches any text, and one longer than the text does not. "xpng" is as long as
  // ".png" and differs only in its first character, so the comparison must cover the whole affix.
  const Affix affixes[] = {{"hello.png", "hello", 1, 0}, {"hello.png", ".png", 0, 1}, {"abc", "", 1, 1},
                           {"ab", "abc", 0, 0},          {"hello.png", "xpng", 0, 0}, {"", "", 1, 1}};
  for (const Affix& a : affixes) {
    EXPECT_EQ(AnsCString::isStartsWidth(a.s, a.x), a.starts) << a.s << " " << a.x;
    EXPECT_EQ(AnsCString::isEndsWidth(a.s, a.x), a.ends) << a.s << " " << a.x;
  }
  char buf[4];
  AnsCString::toUpper(buf, sizeof buf, "abcdef");
  EXPECT_STREQ(buf, "ABC");
  AnsCString::toLower(buf, sizeof buf, "XY");
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(ans::AnsIO::mkpath("/nowhere/at/all", 0755), 1);
}

// The log takes a va_list, so these variadic helpers build one and end it in the same function, as
// C requires.
std::string callFormatOut(ans::debug::AnsLog& log, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string e = log.formatOut("PFX ", "src/File.cpp", 42, fmt, ap);
  va_end(ap);
  return e;
}
void callMessageOut(ans::debug::AnsLog& log, bool close, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log.messageOut(fmt, ap, close);
  va_end(ap);
}
clock_t callTimeBegin(ans::debug::AnsLog& log, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  clock_t c = log.timeTestBegin("T ", "f.cpp", 7, fmt, ap);
  va_end(ap);
  return c;
}

class AnsLogTest : public zvtest::ZvTest {};

TEST_F(AnsLogTest, EntriesAndFiles) {
  std::string path = storage() + "ans.log";
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, "old"));
  ans::debug::AnsLog log(path);
  std::string got;
  zge::FileUtils::getInstance()->readFile(path, got);
  EXPECT_EQ(got, "");

  // The entry is both returned and written to the file, where one more newline follows it.
  std::string e = callFormatOut(log, "value %d", 5);
  EXPECT_NE(e.find("(thread: "), std::string::npos);
  EXPECT_NE(e.find(")\nsrc/File.cpp(42)\nPFX value 5\n"), std::string::npos);
  // The date takes ten characters, so its first slash is at index 4 and the " - " before the time
  // starts at index 10.
  EXPECT_EQ(e[4], '/');  // "%Y/%m/%d - %H:%M:%S"
  EXPECT_EQ(e.substr(10, 3), " - ");
  zge::FileUtils::getInstance()->readFile(path, got);
  EXPECT_EQ(got, e + "\n");

  // The last argument says whether the line ends here: "ab" leaves it open, "c" closes it, and the
  // file shows "abc" on one line.
  callMessageOut(log, false, "a%s", "b");
  callMessageOut(log, true, "%s", "c");
  zge::FileUtils::getInstance()->readFile(path, got);
  EXPECT_EQ(got, e + "\nabc\n");

  // The message buffer is the format's length plus 100.
  ans::debug::AnsLog cut(storage() + "cut.log");
  // "%s" is 2 characters long, so the buffer has 102 bytes: 101 characters and the terminator. The
  // length of the arguments does not count, so 399 of the 500 are lost, while the closing newline
  // is still written.
  callMessageOut(cut, true, "%s", std::string(500, 'q').c_str());
  zge::FileUtils::getInstance()->readFile(storage() + "cut.log", got);
  EXPECT_EQ(got, std::string(101, 'q') + "\n");

  clock_t c = callTimeBegin(log, "x");
  log.timeTestEnd(c);
  zge::FileUtils::getInstance()->readFile(path, got);
  EXPECT_NE(got.find("time test begin: " + std::string(58, '-') + "\n"), std::string::npos);
  EXPECT_NE(got.find("waste time: "), std::string::npos);
  EXPECT_NE(got.find("test end. " + std::string(65, '-') + "\n"), std::string::npos);
}

// A failed setPath returns false and the log goes on writing to the file it had.
TEST_F(AnsLogTest, UnopenablePathKeepsTheOldOne) {
  std::string path = storage() + "keep.log";
  ans::debug::AnsLog log(path);
  EXPECT_FALSE(log.setPath(storage() + "no/such/dir/x.log"));
  EXPECT_EQ(log.path(), path);
  log.print("still here", true);
  std::string got;
  zge::FileUtils::getInstance()->readFile(path, got);
  EXPECT_EQ(got, "still here\n");
  ans::debug::AnsLog none;
  none.print("dropped", true);
  EXPECT_EQ(none.path(), "");
}

}  // namespace
