// The per-user store when its file cannot be read, and without a storage folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/LocalConfig.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

using zvtest::ZvTest;

using zvtest::readAll;

// Drives the store into two states where it has nothing it may use: a path that exists but cannot
// be read, and no storage folder at all. In both, a read must give empty text, a write must return
// false, and what lies on disk must stay as it was. The log tells the reasons apart, since the
// return values alone do not.
TEST_F(ZvTest, APerUserStoreThatCannotBeReadIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* logged;
  };
  // Valid JSON, so only the size keeps it from being read.
  const std::string big = "{\"100014\":\"12\",\"pad\":\"" + std::string(4u << 20, 'x') + "\"}";
  const Case cases[] = {
      {"over the size cap", [&](const std::string& p) { ASSERT_TRUE(zge::FileUtils::writeFileAtomically(p, big)); },
       "读取文件失败，文件过大"},
      {"a folder in its place", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
       "读取文件失败：Is a directory"},
  };
  const std::string path = localConfigPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(path);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Messages of the previous case are dropped, so the ones found below belong to this case.
    zge::Log::clearCaptured();
    EXPECT_EQ(readLocalConfigValue("100014"), "");
    EXPECT_TRUE(zge::Log::contains(c.logged));
    EXPECT_FALSE(zge::Log::contains("读取文件失败，文件不存在"));
    EXPECT_FALSE(writeLocalConfigInt("100016", 1));
    EXPECT_TRUE(zge::Log::contains("本地配置文件无法读取，不写入"));
    // Writing a temporary and renaming it over the path would give a new inode even with equal
    // bytes, so the inode is compared as well as the content.
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (S_ISREG(after.st_mode)) {
      EXPECT_TRUE(readAll(path) == big);
    }
    // The path may be a file or a folder here, and the next case needs it free.
    ASSERT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
  }
  // Once it is gone, it counts as empty again.
  EXPECT_TRUE(writeLocalConfigInt("100016", 1));
  EXPECT_EQ(readLocalConfigInt("100016"), 1);
}

TEST_F(ZvTest, APerUserStoreWithoutAStorageFolderIsRefused) {
  const std::string work = storage() + "work/";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  // With an empty folder the path could shrink to a bare relative name. The working directory
  // therefore holds a readable file of that name, and a stray read would return "3".
  ASSERT_EQ(::chdir(work.c_str()), 0);
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(work + "Config.hyrnp", "{\"100014\":\"3\"}"));
  zge::FileUtils::getInstance()->setWritablePath("");
  EXPECT_EQ(readLocalConfigValue("100014"), "");
  EXPECT_FALSE(writeLocalConfigInt("100014", 4));
  EXPECT_FALSE(writeLocalConfigValue("100015", "x"));
  EXPECT_TRUE(zge::Log::contains("存储目录未设置，本地配置不读写"));
  EXPECT_EQ(readAll(work + "Config.hyrnp"), "{\"100014\":\"3\"}");
}

}  // namespace
