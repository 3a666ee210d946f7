// The desktop program as a user starts it: every start that cannot go well ends with one clear
// line on standard error and a non-zero exit, and what the storage folder held is still there.
#include <gtest/gtest.h>
#include <json/json.h>

#include <asio.hpp>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/Programs.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/StandinWire.h"

namespace {

// Starts that stop early must leave this text byte for byte; the later ones must at least keep the
// SENTINEL entry.
const char* const kSettings = "{\"SENTINEL\":\"kept\",\"ZV_ACCOUNT\":\"alice\"}";

bool writeText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the condition, so the file is closed even after a short write, and an
  // error that shows only when the buffer is flushed counts as a failure too.
  return std::fclose(f) == 0 && ok;
}

// The stored value of a key in a settings file, or "" when the file is not a JSON object.
std::string storedValue(const std::string& path, const char* key) {
  // The object check has to come before v[key], because jsoncpp treats a string key on an array as
  // an error. A missing key or a value that is not a string also gives "".
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string err;
  std::stringstream in(zvtest::readWhole(path));
  if (!Json::parseFromStream(b, in, &v, &err) || !v.isObject() || !v[key].isString()) return "";
  return v[key].asString();
}

// One way to start the program badly. The texts are stored with placeholders because the folder
// and the ports are known only once SetUp has run.
struct BadStart {
  const char* name;
  std::vector<std::string> args;  // {dir}, {closed}, {silent} and {login} are filled in
  // In the table below, 2 stands for a refused option or configuration file, and 1 for a storage
  // folder or a road that failed.
  int status;
  const char* says;           // in the one line on standard error ({...} filled in too)
  bool storageUntouched;      // stopped before anything was written
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of BadStart; without
// it a failure would print the struct as raw bytes.
void PrintTo(const BadStart& c, std::ostream* os) { *os << c.name; }

// Each case gets its own folder, ports and login server, so nothing one start writes can reach
// another.
class ZvdemoBadStart : public ::testing::TestWithParam<BadStart> {
 protected:
  void SetUp() override {
    dir = zvtest::makeTempDir("zvdemo-bad");
    ASSERT_FALSE(dir.empty());
    // Paths are joined by plain concatenation, so the folder name has to end with a slash.
    storage = dir + "storage/";
    ASSERT_EQ(0, ::mkdir(storage.c_str(), 0755));
    ASSERT_TRUE(writeText(storage + "settings.json", kSettings));
    // A plain file where a folder is wanted: the first case asks for storage beneath it, and the
    // test checks later that its content survived.
    ASSERT_TRUE(writeText(dir + "plain", "a file, not a folder\n"));
    ASSERT_TRUE(writeText(dir + "bad.json", "{\"iconPath\": \"/tmp/\", oops\n"));
    ASSERT_TRUE(writeText(dir + "array.json", "[1, 2]\n"));
    ASSERT_EQ(0, ::mkdir((dir + "conf.d").c_str(), 0755));
    {
      // Port 0 lets the system pick a free port. The acceptor closes at the end of this block, so
      // the number stays known while nobody listens on it, and a connection there is refused.
      asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
      closed = a.local_endpoint().port();
    }
    // Takes connections (the kernel does) and never says a word.
    silent.open(asio::ip::tcp::v4());
    silent.bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // Listening without ever accepting is enough for the kernel to complete the handshake. The
    // program therefore connects, hears nothing, and must give up by its own 15 s limit.
    silent.listen();
    standin::Options o;
    // Again a port of the system's choice; fill() asks the running server for the real number.
    o.loginPort = 0;
    o.startWeb = false;
    ASSERT_TRUE(servers.start(o));
    standin::Account a;
    // The account exists with another password, so the WrongPassword case fails on the password
    // alone.
    a.account = "alice";
    a.passwordMd5 = standin::md5Hex("right-pw");
    a.nickname = "alice";
    ASSERT_TRUE(servers.accounts().create(a));
  }
  void TearDown() override {
    servers.stop();
    // GoogleTest calls TearDown even when an assertion in SetUp failed, so the folder may never
    // have been made.
    if (!dir.empty()) {
      std::string cmd = "rm -rf '" + dir + "'";
      // The result is looked at but not acted on: a folder that could not be removed does not fail
      // the test.
      if (std::system(cmd.c_str()) != 0) {
      }
    }
  }
  std::string fill(std::string s) const {
    auto put = [&s](const std::string& key, const std::string& value) {
      // Searches from the start after each replacement until the key is gone, so a value must not
      // contain its own key or the loop would not end.
      for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
    };
    put("{dir}", dir);
    put("{closed}", std::to_string(closed));
    put("{silent}", std::to_string(silent.local_endpoint().port()));
    put("{login}", std::to_string(servers.loginPort()));
    return s;
  }

  std::string dir, storage;
  asio::io_context io;
  // Must be declared after io: members are built in order and destroyed in reverse, so the
  // acceptor is gone before the context it uses.
  asio::ip::tcp::acceptor silent{io};
  uint16_t closed = 0;
  standin::Servers servers;
};

TEST_P(ZvdemoBadStart, EndsWithOneClearLineAndLosesNothingStored) {
  const BadStart c = GetParam();
  std::vector<std::string> argv = {ZV_DEMO_PROGRAM, "--storage", storage, "--seconds", "0"};
  // The case's arguments follow the defaults. StorageThroughAFile thus gives --storage twice, and
  // its expected message names the second folder.
  for (const std::string& a : c.args) argv.push_back(fill(a));
  zvtest::Program demo(dir, "zvdemo");
  ASSERT_TRUE(demo.start(argv));
  // wait() returns -1 for a program it had to kill, which matches none of the expected statuses,
  // so a hang fails here.
  EXPECT_EQ(c.status, demo.wait(90)) << demo.out() << demo.err();
  const std::vector<std::string> errLines = zvtest::linesOf(demo.err());
  // An ASSERT, since the checks below read errLines[0].
  ASSERT_EQ(1u, errLines.size()) << demo.err();
  // Position 0 means the line starts with the program's name.
  EXPECT_EQ(0u, errLines[0].find("zvdemo: ")) << errLines[0];
  EXPECT_NE(std::string::npos, errLines[0].find(fill(c.says))) << errLines[0];
  // The system's log is not on the terminal.
  EXPECT_EQ(std::string::npos, demo.out().find("=============")) << demo.out();
  // Holds for every case, also for those that got as far as the login and may have rewritten the
  // file.
  EXPECT_EQ("kept", storedValue(storage + "settings.json", "SENTINEL"));
  EXPECT_EQ("a file, not a folder\n", zvtest::readWhole(dir + "plain"));
  // A parsed value would not show a reformatted or extended file, so these cases compare the whole
  // text.
  if (c.storageUntouched) {
    EXPECT_EQ(kSettings, zvtest::readWhole(storage + "settings.json"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ZvdemoBadStart,
    ::testing::Values(
        BadStart{"StorageThroughAFile", {"--storage", "{dir}plain/storage"}, 1,
                 "the storage folder {dir}plain/storage/ is not writable: Not a directory", true},
        BadStart{"ConfigNotJson", {"--config", "{dir}bad.json"}, 2, "--config {dir}bad.json: not JSON", true},
        BadStart{"ConfigAFolder", {"--config", "{dir}conf.d"}, 2, "--config {dir}conf.d: a folder", true},
        BadStart{"ConfigNotAnObject", {"--config", "{dir}array.json"}, 2, "not an object", true},
        BadStart{"ConfigMissing", {"--config", "{dir}none.json"}, 2, "No such file", true},
        BadStart{"LoginPortWithLetters", {"--login", "127.0.0.1:12abc"}, 2, "--login wants HOST:PORT", true},
        BadStart{"LoginWithoutHost", {"--login", ":9001"}, 2, "--login wants HOST:PORT", true},
        BadStart{"LoginPortTooLarge", {"--login", "127.0.0.1:70000"}, 2, "--login wants HOST:PORT", true},
        BadStart{"HandsNotACount", {"--hands", "2x"}, 2, "--hands wants a count", true},
        BadStart{"UnknownOption", {"--fast"}, 2, "unknown option --fast", true},
        BadStart{"NothingListening", {"--login", "127.0.0.1:{closed}"}, 1,
                 "road failed: the entry screens: the loading screen stopped: 网络连接失败！",
                 false},
        BadStart{"SilentServer", {"--login", "127.0.0.1:{silent}"}, 1,
                 "road failed: the entry screens: no configuration from the login server within 15 s", false},
        BadStart{"WrongPassword", {"--login", "127.0.0.1:{login}", "--account", "alice", "--password", "wrong"}, 1,
                 "road failed: the entry screens: the login screen says: 账号或密码错误", false}),
    [](const ::testing::TestParamInfo<BadStart>& i) { return std::string(i.param.name); });

// For starts that should go well: just an empty folder, with no settings and no servers prepared.
class Zvdemo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zvtest::makeTempDir("zvdemo-run");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  std::string dir;
};

// The narrative on standard output, the system's log in the storage folder (and on standard
// error with --verbose), nothing else on standard error.
TEST_F(Zvdemo, TheNarrativeAndTheSystemLogGoTheirOwnWays) {
  // Each pass has its own storage folder and output names, so the quiet run's log cannot satisfy
  // the checks of the verbose one.
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    const std::string storage = dir + (verbose ? "loud/" : "quiet/");
    std::vector<std::string> argv = {ZV_DEMO_PROGRAM, "--storage", storage, "--seconds", "0"};
    if (verbose) argv.push_back("--verbose");
    zvtest::Program demo(dir, verbose ? "loud" : "quiet");
    ASSERT_TRUE(demo.start(argv));
    ASSERT_EQ(0, demo.wait(90)) << demo.err();
    const std::string out = demo.out(), err = demo.err(), log = zvtest::readWhole(storage + "zvdemo.log");
    EXPECT_NE(std::string::npos, out.find("seated at table")) << out;
    EXPECT_NE(std::string::npos, out.find("road finished")) << out;
    // A line the connection manager logs at every connect.
    const std::string systemLine = "1=============127.0.0.1,";
    // The line must be in the log file and absent from standard output in both passes; only
    // standard error differs.
    EXPECT_EQ(std::string::npos, out.find(systemLine)) << out;
    EXPECT_NE(std::string::npos, log.find(systemLine));
    if (verbose) {
      EXPECT_NE(std::string::npos, err.find(systemLine));
    } else {
      // Quiet means entirely empty, so any stray warning on standard error fails the test.
      EXPECT_EQ("", err);
    }
  }
}

// --help names the options the road has and where the log goes.
TEST_F(Zvdemo, HelpNamesTheLogAndTheOptions) {
  zvtest::Program demo(dir, "help");
  ASSERT_TRUE(demo.start({ZV_DEMO_PROGRAM, "--help"}));
  ASSERT_EQ(0, demo.wait(30));
  for (const char* text : {"--verbose", "--bot-delay", "--hand-seconds", "STORAGE/zvdemo.log"})
    EXPECT_NE(std::string::npos, demo.out().find(text)) << text;
}

}  // namespace
