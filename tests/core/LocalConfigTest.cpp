// The per-user JSON store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/LocalConfig.h"
#include "platform/engine/Log.h"
#include "support/Fixture.h"

namespace {

// Exercises the JSON store through its read and write functions, with two helpers that go straight
// to the file so that a test can plant any content or see the exact bytes left behind. Values are
// texts under string keys, and the int functions are a decimal layer over them. The tests share
// one rule: a write either keeps all other content or fails and leaves the old file whole.
class LocalConfig : public zvtest::ZvTest {
 protected:
  std::string fileText() {
    std::ifstream f(localConfigPath(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Opening the stream truncates the file, so the planted text is its entire content.
  void writeFile(const std::string& text) {
    std::ofstream f(localConfigPath(), std::ios::binary);
    f << text;
  }
};

TEST_F(LocalConfig, PathAndKeys) {
  EXPECT_EQ(localConfigPath(), storage() + "Config.hyrnp");
  EXPECT_EQ(localConfigKey(10001, 4), "100014");
  EXPECT_EQ(localConfigKey(7, 8), "78");
}

TEST_F(LocalConfig, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
  EXPECT_EQ(readLocalConfigValue("100014"), "");
  EXPECT_EQ(readLocalConfigInt("100014"), 0);
  EXPECT_TRUE(zge::Log::contains("读取文件失败，文件不存在"));
  ASSERT_TRUE(writeLocalConfigInt("100014", 3));
  EXPECT_EQ(readLocalConfigInt("100014"), 3);
  EXPECT_NE(fileText().find("\"100014\""), std::string::npos);
}

TEST_F(LocalConfig, RoundTripOfSeveralUsersAndSlots) {
  ASSERT_TRUE(writeLocalConfigInt(localConfigKey(10001, 4), 12));
  ASSERT_TRUE(writeLocalConfigValue(localConfigKey(10001, 5), "1798761600"));
  ASSERT_TRUE(writeLocalConfigInt(localConfigKey(10002, 4), 1));
  ASSERT_TRUE(writeLocalConfigValue(localConfigKey(10002, 7), "分享"));
  // Writing a key again replaces its value, here 12 by 13, and leaves the other users and slots
  // alone.
  ASSERT_TRUE(writeLocalConfigInt(localConfigKey(10001, 4), 13));
  EXPECT_EQ(readLocalConfigInt("100014"), 13);
  EXPECT_EQ(readLocalConfigValue("100015"), "1798761600");
  EXPECT_EQ(readLocalConfigInt("100024"), 1);
  EXPECT_EQ(readLocalConfigValue("100027"), "分享");
  EXPECT_EQ(readLocalConfigValue("100028"), "");
}

TEST_F(LocalConfig, IntsAreWholeDecimalsInRangeOrTheDefault) {
  struct Case {
    const char* stored;
    int value;
  } cases[] = {
      {"42", 42},      {"-3", -3},     {"007", 7},     {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"17abc", -1},   {"abc", -1},    {"", -1},       {"-", -1},                  {" 5", -1},
      {"5 ", -1},      {"+5", -1},     {"0x10", -1},   {"2147483648", -1},         {"99999999999999999999", -1},
  };
  // The fallback is -1, which no accepted text in the table equals, so it can only mean a refusal.
  for (const Case& c : cases) {
    ASSERT_TRUE(writeLocalConfigValue("k", c.stored));
    EXPECT_EQ(readLocalConfigInt("k", -1), c.value) << c.stored;
  }
  EXPECT_EQ(readLocalConfigInt("absent"), 0);
}

TEST_F(LocalConfig, AFileThatIsNotJsonIsNeverOverwritten) {
  // The last two are valid JSON, but not an object, so there is nowhere to put a member. They are
  // refused like the broken text.
  for (const std::string& broken : {std::string("not json {"), std::string("[1,2]"), std::string("\"text\"")}) {
    writeFile(broken);
    EXPECT_EQ(readLocalConfigValue("100014"), "");
    EXPECT_FALSE(writeLocalConfigInt("100014", 5));
    EXPECT_EQ(fileText(), broken);
  }
}

TEST_F(LocalConfig, ANonStringMemberReadsEmpty) {
  writeFile("{\"100014\": 5, \"100015\": \"6\"}");
  // The bare number 5 is not converted to text, while the quoted "6" next to it reads as 6.
  EXPECT_EQ(readLocalConfigValue("100014"), "");
  EXPECT_EQ(readLocalConfigInt("100015"), 6);
}

TEST_F(LocalConfig, AFileLargerThanTenKilobytesIsReadWhole) {
  std::string big = "{\"pad\": \"" + std::string(20000, 'x') + "\", \"100014\": \"9\"}";
  writeFile(big);
  EXPECT_EQ(readLocalConfigInt("100014"), 9);
  ASSERT_TRUE(writeLocalConfigInt("100016", 1));
  // The write above stores the whole document again, so a shortened read would show here as a
  // shorter pad.
  EXPECT_EQ(readLocalConfigValue("pad").size(), 20000u);
}

TEST_F(LocalConfig, AFailedWriteKeepsTheOldFileWhole) {
  ASSERT_TRUE(writeLocalConfigInt("100014", 1));
  const std::string before = fileText();
  {
    // Writes beyond the limit fail (EFBIG), for root too: the temporary cannot be finished.
    rlimit saved{}, r{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so it can be raised again afterwards. SIGXFSZ is ignored
    // because its default action would end the process before the write could report an error.
    r = saved;
    // Four spare bytes are far too few for the 200-character value added below.
    r.rlim_cur = before.size() + 4;
    ::setrlimit(RLIMIT_FSIZE, &r);
    EXPECT_FALSE(writeLocalConfigValue("100015", std::string(200, '9')));
    ::setrlimit(RLIMIT_FSIZE, &saved);
  }
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(readLocalConfigInt("100014"), 1);
  // With the limit restored the store must work again, so the failed attempt may leave nothing
  // behind that blocks it.
  EXPECT_TRUE(writeLocalConfigInt("100014", 2));
  EXPECT_EQ(readLocalConfigInt("100014"), 2);
}

}  // namespace
