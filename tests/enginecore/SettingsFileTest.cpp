// The settings and protected stores when their file cannot be read, does not parse, or cannot
// be written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

using zvtest::ZvTest;

using zvtest::readAll;

using zvtest::namesIn;

// Writes past the limit fail with EFBIG, for root too: a disk that is full for this process.
struct FileSizeLimit {
  // The old limit is read first, since the destructor puts it back. SIGXFSZ has to be ignored
  // before the limit drops: its default action would end the process instead of letting the write
  // return an error.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_IGN);
    // Starting from a copy leaves the hard limit as it was, so only the soft one drops and an
    // unprivileged process may raise it again.
    rlimit r = saved;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
  rlimit saved{};
};

// A failed ASSERT returns from this helper only; the calling test goes on.
void put(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, bytes));
}

// Two stores under one rule; the protected one is reached through its own class.
struct Store {
  const char* name;
  std::string file;
  std::function<void()> reload;
  std::function<std::string(const char*)> get;
  std::function<bool(const char*, const std::string&)> set;
};

// Paths come from the folder passed in, while the lambdas act on the shared instances. The folder
// has to match the writable path in force, or a test prepares one file and the store reads
// another.
std::vector<Store> stores(const std::string& storage) {
  auto* ud = zge::UserDefault::getInstance();
  auto* ps = zge::ProtectedStore::getInstance();
  return {
      {"settings", storage + "settings.json", [ud] { ud->reload(); },
       [ud](const char* k) { return ud->getStringForKey(k, ""); },
       [ud](const char* k, const std::string& v) { return ud->setStringForKey(k, v); }},
      {"protected", storage + "protected.dat", [ps] { ps->reload(); }, [ps](const char* k) { return ps->get(k); },
       [ps](const char* k, const std::string& v) { return ps->set(k, v); }},
  };
}

TEST_F(ZvTest, AStoreThatCannotBeReadStartsEmptyAndIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
  };
  // The padding alone is kMaxBytes long, so the JSON around it takes the text over the cap. It is
  // valid JSON with an account in it, so an empty answer points to the size check and not to the
  // parser.
  const std::string big = "{\"ZV_ACCOUNT\":\"kept\",\"pad\":\"" + std::string(zge::KeyValueFile::kMaxBytes, 'x') + "\"}";
  const Case cases[] = {
      {"over the size cap", [&](const std::string& p) { put(p, big); }},
      {"a folder in its place", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
      // Opening a pipe for reading would wait for a writer that never comes.
      {"a pipe in its place", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const Store& s : stores(storage())) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      c.make(s.file);
      struct stat before;
      ASSERT_EQ(::stat(s.file.c_str(), &before), 0);
      // Only a regular file has bytes to compare; reading the pipe here would block the test
      // itself.
      const std::string bytes = S_ISREG(before.st_mode) ? readAll(s.file) : std::string();
      zge::Log::clearCaptured();
      s.reload();
      EXPECT_EQ(s.get("ZV_ACCOUNT"), "");
      EXPECT_TRUE(zge::Log::contains("cannot be read"));
      // The failed read has to stop the write too: saving now would put a nearly empty store over
      // data that is still there.
      EXPECT_FALSE(s.set("ZV_ACCOUNT", "fresh"));
      EXPECT_TRUE(zge::Log::contains("not written"));
      struct stat after;
      ASSERT_EQ(::stat(s.file.c_str(), &after), 0);
      // A new file renamed over the path would bring another inode even with equal bytes, so this
      // catches a rewrite of the same content.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
      if (S_ISREG(after.st_mode)) {
        // Compared inside EXPECT_TRUE, a mismatch does not print two texts that are each longer
        // than kMaxBytes.
        EXPECT_TRUE(readAll(s.file) == bytes);
      }
      EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(s.file + ".broken"));
      // Clears a file, a folder and a pipe alike. The next case needs the path free, since mkdir
      // and mkfifo fail on one that exists.
      ASSERT_EQ(std::system(("rm -rf '" + s.file + "'").c_str()), 0);
    }
  }
}

TEST_F(ZvTest, AStoreBeyondAFileInThePathIsRefused) {
  put(storage() + "plain", "x");
  // The folder is really a regular file, so opening anything below it fails with ENOTDIR. That is
  // not the same as a missing file, which a store may create.
  zge::FileUtils::getInstance()->setWritablePath(storage() + "plain/");
  for (const Store& s : stores(storage() + "plain/")) {
    SCOPED_TRACE(s.name);
    zge::Log::clearCaptured();
    s.reload();
    EXPECT_EQ(s.get("k"), "");
    EXPECT_FALSE(s.set("k", "v"));
    EXPECT_TRUE(zge::Log::contains("cannot be read (Not a directory)"));
  }
  EXPECT_EQ(readAll(storage() + "plain"), "x");
}

TEST_F(ZvTest, AStoreThatDoesNotParseIsKeptAsBrokenOnceBeforeAFreshOne) {
  auto* ud = zge::UserDefault::getInstance();
  const std::string file = storage() + "settings.json";
  put(file, "{not json");
  ud->reload();
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT", "none"), "none");
  EXPECT_TRUE(zge::Log::contains("store settings.json does not parse"));
  // Reading alone moves nothing.
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(file + ".broken"));
  ASSERT_TRUE(ud->setStringForKey("ZV_ACCOUNT", "player01"));
  EXPECT_TRUE(zge::Log::contains("kept as settings.json.broken"));
  EXPECT_EQ(readAll(file + ".broken"), "{not json");
  // The second write must not move the file aside again, or the good file from the first write
  // would replace the kept text.
  ASSERT_TRUE(ud->setIntegerForKey("KEY_ACCOUNT_COUNT", 2));
  EXPECT_EQ(readAll(file + ".broken"), "{not json");
  ud->reload();
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT"), "player01");
  EXPECT_EQ(ud->getIntegerForKey("KEY_ACCOUNT_COUNT"), 2);
  EXPECT_EQ(namesIn(storage()), (std::set<std::string>{"settings.json", "settings.json.broken"}));
}

TEST_F(ZvTest, AFailedSettingsWriteLeavesTheOldFileByteForByte) {
  auto* ud = zge::UserDefault::getInstance();
  ASSERT_TRUE(ud->setStringForKey("ZV_ACCOUNT", "player01"));
  ASSERT_TRUE(ud->setBoolForKey("ZV_SOUNDSTATE", false));
  const std::string file = ud->filePath();
  const std::string before = readAll(file);
  {
    // The old content fits with 8 bytes to spare and the 4096 added characters do not, so it is
    // the new value that makes the write fail.
    FileSizeLimit full(before.size() + 8);
    EXPECT_FALSE(ud->setStringForKey("ZV_NOTE", std::string(4096, 'n')));
    // With nothing new set, flush still fails, so the change still counts as unsaved.
    EXPECT_FALSE(ud->flush());
  }
  EXPECT_EQ(readAll(file), before);
  EXPECT_EQ(namesIn(storage()), std::set<std::string>{"settings.json"});
  // The value stays in memory; the next write that can go through takes it along.
  EXPECT_EQ(ud->getStringForKey("ZV_NOTE").size(), 4096u);
  EXPECT_TRUE(ud->flush());
  // Reload makes the checks below see what flush put on disk, not what was left in memory.
  ud->reload();
  EXPECT_EQ(ud->getStringForKey("ZV_NOTE").size(), 4096u);
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT"), "player01");
}

TEST_F(ZvTest, WithoutAStorageFolderTheStoresNeitherReadNorWriteTheWorkingFolder) {
  const std::string work = storage() + "work/";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  ASSERT_EQ(::chdir(work.c_str()), 0);
  put(work + "settings.json", "{\"ZV_ACCOUNT\":\"stranger\"}");
  // An empty folder plus the file name is a relative path, which would resolve to the file planted
  // in the working folder.
  zge::FileUtils::getInstance()->setWritablePath("");
  auto* ud = zge::UserDefault::getInstance();
  ud->reload();
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT", "none"), "none");
  EXPECT_TRUE(zge::Log::contains("store settings.json has no storage folder"));
  EXPECT_FALSE(ud->setStringForKey("ZV_ACCOUNT", "player01"));
  auto* ps = zge::ProtectedStore::getInstance();
  ps->reload();
  EXPECT_FALSE(ps->set("ZV_PASSWORD", "s3cret"));
  EXPECT_EQ(namesIn(work), std::set<std::string>{"settings.json"});
  EXPECT_EQ(readAll(work + "settings.json"), "{\"ZV_ACCOUNT\":\"stranger\"}");
}

TEST_F(ZvTest, SettingsNumbersInTextAreWholeOrTheDefault) {
  struct Case {
    const char* json;
    int asInt;
    double asDouble;
  };
  // Text counts only if all of it is a number, so 17abc and a leading space give the default 7.
  // 99999999999 is beyond int but fits a double, so the two getters differ; 1e999 overflows a
  // double too. The lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an int
  // before the minus applies.
  const Case cases[] = {
      {"\"42\"", 42, 42},
      {"\"-2147483648\"", -2147483647 - 1, -2147483648.0},
      {"\"17abc\"", 7, 7},
      {"\"99999999999\"", 7, 99999999999.0},
      {"\" 5\"", 7, 7},
      {"\"\"", 7, 7},
      {"\"-\"", 7, 7},
      {"\"2.5\"", 7, 2.5},
      {"\"1e999\"", 7, 7},
  };
  auto* ud = zge::UserDefault::getInstance();
  for (const Case& c : cases) {
    put(storage() + "settings.json", std::string("{\"n\":") + c.json + "}");
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("n", 7), c.asInt) << c.json;
    EXPECT_EQ(ud->getDoubleForKey("n", 7), c.asDouble) << c.json;
  }
}

}  // namespace
