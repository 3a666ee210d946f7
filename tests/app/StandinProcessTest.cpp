// zv-standin as a process of its own and the desktop program playing against it on the real
// clock, with bots that think for seconds and a connection that drops in the middle of a hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/Programs.h"
#include "support/Fixture.h"

namespace {

class ZvStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zvtest::makeTempDir("zvstandin");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  // The login server's port from the program's first line, 0 when it did not come.
  static uint16_t loginPortOf(const zvtest::Program& p) {
    const std::string head = "login server on 127.0.0.1:";
    if (!p.waitForOutput("bots think", 20)) return 0;
    const std::string out = p.out();
    const size_t at = out.find(head);
    if (at == std::string::npos) return 0;
    return static_cast<uint16_t>(std::strtoul(out.c_str() + at + head.size(), nullptr, 10));
  }
  // "127.0.0.1:PORT" of the web services from the program's lines, empty when not there.
  static std::string webOf(const zvtest::Program& p) {
    const std::string head = "web services on http://";
    const std::string out = p.out();
    const size_t at = out.find(head);
    if (at == std::string::npos) return {};
    const size_t end = out.find('\n', at);
    return out.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
  }
  std::string dir;
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Moves seconds apart are silences far beyond a second: on the real clock the client's 30 s
// watchdog never sees them. The hands are played on the table scene by touches; the drop after the
// seat's fourth card shows the lost-connection prompt, whose OK leads to the lobby, whose quick
// start takes the kept seat back, and the hand goes on from the server's snapshot.
TEST_F(ZvStandin, TheDesktopProgramPlaysTwoHandsAgainstSlowBotsThroughADrop) {
#if defined(__SANITIZE_ADDRESS__)
  // Five minutes of real time that the sanitizers would only stretch: the plain build plays it.
  GTEST_SKIP() << "real-clock road against slow bots runs in the plain build";
#endif
  zvtest::Program standin(dir, "standin");
  ASSERT_TRUE(standin.start({ZV_STANDIN_PROGRAM, "--login-port", "0", "--db", ":memory:", "--bot-delay", "3",
                             "--drop-after-plays", "4"}));
  const uint16_t port = loginPortOf(standin);
  ASSERT_NE(0, port) << standin.out() << standin.err();
  const std::string web = webOf(standin);
  ASSERT_FALSE(web.empty()) << standin.out();

  zvtest::Program demo(dir, "zvdemo");
  ASSERT_TRUE(demo.start({ZV_DEMO_PROGRAM, "--storage", dir + "storage", "--login",
                          "127.0.0.1:" + std::to_string(port), "--web", web, "--hands", "2", "--bot-delay", "3",
                          "--seconds", "0"}));
  const int status = demo.wait(840);
  const std::string out = demo.out();
  EXPECT_EQ(0, status) << out << demo.err();
  EXPECT_EQ("", demo.err());
  EXPECT_NE(std::string::npos, out.find("road finished")) << out;
  EXPECT_EQ(2u, count(out, ": agrees")) << out;
  EXPECT_EQ(1u, count(out, "the game connection was lost: the prompt's OK, back to the lobby")) << out;
  EXPECT_EQ(1u, count(out, "back at the table: the hand goes on from the server's snapshot")) << out;
  EXPECT_NE(std::string::npos, out.find("plays by touch)")) << out;
  standin.stop();
  EXPECT_NE(std::string::npos, standin.err().find("dropping connection")) << standin.err();
}

struct BadValue {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << c.name; }

class ZvStandinBadValue : public ZvStandin, public ::testing::WithParamInterface<BadValue> {};

TEST_P(ZvStandinBadValue, IsRefusedWithExitTwo) {
  const BadValue c = GetParam();
  std::vector<std::string> argv = {ZV_STANDIN_PROGRAM, "--db", ":memory:"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  zvtest::Program standin(dir, "standin");
  ASSERT_TRUE(standin.start(argv));
  EXPECT_EQ(2, standin.wait(20)) << standin.out();
  EXPECT_EQ(0u, standin.err().find(std::string("zv-standin: ") + c.says)) << standin.err();
  EXPECT_EQ("", standin.out());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ZvStandinBadValue,
    ::testing::Values(BadValue{"LoginPortWithLetters", {"--login-port", "12abc"}, "--login-port wants a port"},
                      BadValue{"LoginPortNegative", {"--login-port", "-1"}, "--login-port wants a port"},
                      BadValue{"LoginPortTooLarge", {"--login-port", "65536"}, "--login-port wants a port"},
                      BadValue{"WebPortEmpty", {"--web-port", ""}, "--web-port wants a port"},
                      BadValue{"BotDelayNotANumber", {"--bot-delay", "slow"}, "--bot-delay wants seconds"},
                      BadValue{"BotDelayNegative", {"--bot-delay", "-2"}, "--bot-delay wants seconds"},
                      BadValue{"DropAfterPlaysWithLetters", {"--drop-after-plays", "3x"}, "--drop-after-plays"},
                      BadValue{"GameWithLetters", {"--game", "1:0:10x"}, "bad --game"},
                      BadValue{"GameWithATail", {"--game", "1:0:10:open"}, "bad --game"},
                      BadValue{"NoValue", {"--login-port"}, "--login-port wants a value"},
                      BadValue{"UnknownOption", {"--fast", "1"}, "unknown option --fast"}),
    [](const ::testing::TestParamInfo<BadValue>& i) { return std::string(i.param.name); });

}  // namespace
