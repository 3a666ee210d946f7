// The file log.
#include <gtest/gtest.h>

#include "core/KvlLog.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

using zvtest::readAll;

class FileLogTest : public zvtest::ZvTest {
 protected:
  void TearDown() override {
    // The log instance outlives a single test, so it is dropped here to make the next test's first
    // use empty the file again.
    KvlLog::destroy();
    ZvTest::TearDown();
  }
};

TEST_F(FileLogTest, FirstUseEmptiesTheLogThenLinesAreAppended) {
  const std::string path = storage() + "log.hyrnp";
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, "left from the last run\n"));
  EXPECT_EQ(KvlLog::logPath(), path);
  KvlLog::instance();
  // The first instance() call has already emptied the file, before any line is saved.
  EXPECT_EQ(readAll(path), "");
  KvlLog::instance()->saveLog("文件%s下载完成", "index");
  KvlLog::instance()->saveLog("onShareClick");
  KvlLog::instance()->saveLog("%d%%", 50);
  EXPECT_EQ(readAll(path), "文件index下载完成\nonShareClick\n50%\n");
  // A new instance empties the file again.
  KvlLog::destroy();
  KvlLog::instance()->saveLog("again");
  EXPECT_EQ(readAll(path), "again\n");
}

TEST_F(FileLogTest, LongLinesAreCutAtTheBuffer) {
  // A line holds at most 16383 bytes of text: the 20000 x's lose 3617, while the 16383 y's just
  // fit. The newline comes on top of that limit.
  std::string longText(20000, 'x');
  KvlLog::instance()->saveLog("%s", longText.c_str());
  KvlLog::instance()->saveLog("%s", std::string(16383, 'y').c_str());
  std::string got = readAll(KvlLog::logPath());
  EXPECT_EQ(got, std::string(16383, 'x') + "\n" + std::string(16383, 'y') + "\n");
}

TEST_F(FileLogTest, UnopenableLogDropsTheLineSilently) {
  // The folder named here does not exist, and saveLog must neither create it nor fail loudly.
  zge::FileUtils::getInstance()->setWritablePath(storage() + "missing/");
  KvlLog::instance()->saveLog("nowhere");
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(storage() + "missing/log.hyrnp"));
  EXPECT_FALSE(zge::FileUtils::getInstance()->isDirectoryExist(storage() + "missing"));
}

}  // namespace
