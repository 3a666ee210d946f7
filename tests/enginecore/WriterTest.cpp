// Whole-file writers: a temporary of their own per write, renamed over the file, the folder
// synced after the rename.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Storage.h"
#include "support/Fixture.h"

// What the writers ask of the system, in order, while a test records it. Both calls go on to
// the C library unchanged.
namespace {
bool g_recording = false;
std::vector<std::string> g_calls;

std::string describe(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return "fsync ?";
  return std::string(S_ISDIR(st.st_mode) ? "fsync folder " : "fsync file ") + std::to_string(st.st_ino);
}
}  // namespace

extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  static Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
  if (g_recording) g_calls.push_back(describe(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  using Fn = int (*)(const char*, const char*);
  static Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
  if (g_recording) g_calls.push_back("rename");
  return real(from, to);
}

namespace {

using zvtest::ZvTest;

using zvtest::readAll;

using zvtest::namesIn;

ino_t inodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(ZvTest, TheFolderIsSyncedAfterTheRename) {
  const std::string path = storage() + "settings.json";
  g_calls.clear();
  g_recording = true;
  const bool written = zge::FileUtils::writeFileAtomically(path, "{\"a\":1}");
  g_recording = false;
  ASSERT_TRUE(written);
  const std::string folder = "fsync folder " + std::to_string(inodeOf(storage()));
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].rfind("fsync file ", 0), 0u);  // the temporary, before it takes the name
  EXPECT_EQ(g_calls[1], "rename");
  EXPECT_EQ(g_calls[2], folder);
}

TEST_F(ZvTest, EveryWriteHasATemporaryOfItsOwnAndLeavesNoneBehind) {
  const std::string path = storage() + "f.txt";
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, "first version, long"));
  // A temporary left by a process that died, under the name a fixed scheme would use.
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path + ".tmp", "left over"));
  ASSERT_EQ(::chmod((path + ".tmp").c_str(), 0400), 0);
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, "second"));
  EXPECT_EQ(readAll(path), "second");
  EXPECT_EQ(readAll(path + ".tmp"), "left over");
  {
    // A write that fails half way removes its temporary too.
    rlimit saved{}, r{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_IGN);
    r = saved;
    r.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &r);
    EXPECT_FALSE(zge::FileUtils::writeFileAtomically(path, std::string(1000, 'x')));
    ::setrlimit(RLIMIT_FSIZE, &saved);
  }
  EXPECT_EQ(readAll(path), "second");
  EXPECT_EQ(namesIn(storage()), (std::set<std::string>{"f.txt", "f.txt.tmp"}));
}

TEST_F(ZvTest, TwoProcessesWritingOneFileDoNotRefuseEachOther) {
  const std::string path = storage() + "settings.json";
  const std::string mine(50000, 'p'), theirs(70000, 'c');
  constexpr int kWrites = 300;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    for (int i = 0; i < kWrites; ++i)
      if (!zge::FileUtils::writeFileAtomically(path, theirs)) ++failed;
    ::_exit(failed > 255 ? 255 : failed);
  }
  int failed = 0, torn = 0;
  for (int i = 0; i < kWrites; ++i) {
    if (!zge::FileUtils::writeFileAtomically(path, mine)) ++failed;
    const std::string now = readAll(path);
    if (now != mine && now != theirs) ++torn;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "writes the other process had refused";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(namesIn(storage()), std::set<std::string>{"settings.json"});
}

}  // namespace
