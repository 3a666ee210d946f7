// The programs' value readers take the whole text or nothing.
#include <gtest/gtest.h>

#include <string>

#include "tools/driver/Args.h"

namespace {

// One text with the expected verdict; host and port are compared only when ok is true.
struct HostPortCase {
  const char* text;
  bool ok;
  const char* host;
  uint16_t port;
};

TEST(Args, HostAndPortAreReadStrictly) {
  const HostPortCase cases[] = {
      {"127.0.0.1:9001", true, "127.0.0.1", 9001},
      {"login.example-1.net:1", true, "login.example-1.net", 1},
      {"localhost:65535", true, "localhost", 65535},
      {"127.0.0.1:12abc", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {":9001", false, "", 0},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:+80", false, "", 0},
      {"127.0.0.1: 80", false, "", 0},
      {"127.0.0.1:80 ", false, "", 0},
      {"127.0.0.1:0000000080", false, "", 0},
      {"::1:80", false, "", 0},
      {"host name:80", false, "", 0},
      {"-host:80", false, "", 0},
      {"host.:80", false, "", 0},
      {"127.0.0.1", false, "", 0},
      {"", false, "", 0},
  };
  // Both outputs start with marker values, so a refused text must leave them exactly as they were,
  // not half filled.
  for (const HostPortCase& c : cases) {
    std::string host = "unchanged";
    uint16_t port = 7;
    EXPECT_EQ(c.ok, zvargs::parseHostPort(c.text, host, port)) << c.text;
    EXPECT_EQ(c.ok ? c.host : "unchanged", host) << c.text;
    EXPECT_EQ(c.ok ? c.port : 7, port) << c.text;
  }
  std::string host;
  uint16_t port = 0;
  // The longest host taken is 127 characters; one more is refused.
  EXPECT_FALSE(zvargs::parseHostPort(std::string(128, 'a') + ":80", host, port));
  EXPECT_TRUE(zvargs::parseHostPort(std::string(127, 'a') + ":80", host, port));
}

TEST(Args, PortsCountsAndSecondsAreReadStrictly) {
  uint16_t port = 5;
  // The flag says whether port 0 is allowed: the same "0" passes with true and fails with false.
  EXPECT_TRUE(zvargs::parsePort("0", true, port));
  EXPECT_EQ(0, port);
  EXPECT_FALSE(zvargs::parsePort("0", false, port));
  // The last text is larger than 64 bits can hold, so it must be refused, not wrapped into range.
  for (const char* bad : {"", "-1", "65536", "12abc", "1e3", " 1", "99999999999999999999"})
    EXPECT_FALSE(zvargs::parsePort(bad, true, port)) << bad;

  long n = -1;
  EXPECT_TRUE(zvargs::parseCount("100", 0, 100, n));
  EXPECT_EQ(100, n);
  EXPECT_FALSE(zvargs::parseCount("101", 0, 100, n));
  EXPECT_FALSE(zvargs::parseCount("2x", 0, 100, n));
  // Neither the 101 above the limit nor the half-read "2x" has replaced the 100 read before.
  EXPECT_EQ(100, n);

  double s = -1;
  EXPECT_TRUE(zvargs::parseSeconds("2.5", 0, 10, s));
  EXPECT_DOUBLE_EQ(2.5, s);
  // A trailing point is accepted, while a leading one (".5" below) is not.
  EXPECT_TRUE(zvargs::parseSeconds("3.", 0, 10, s));
  EXPECT_DOUBLE_EQ(3, s);
  // "11" is well formed but above the limit of 10; "nan", "inf", "1e1" and "0x1" are forms strtod
  // would take.
  for (const char* bad : {"", ".5", "-1", "+1", "1e1", "1.2.3", "nan", "inf", "11", "0x1", "1 "})
    EXPECT_FALSE(zvargs::parseSeconds(bad, 0, 10, s)) << bad;
  EXPECT_DOUBLE_EQ(3, s);
}

}  // namespace
