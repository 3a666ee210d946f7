// The protected store: enciphered at rest under a key kept outside the storage folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

class ProtectedStoreTest : public zvtest::ZvTest {
 protected:
  // The store is a singleton. The key folder a test before this one may have set is reset, and
  // reload makes the store read this test's storage folder instead of keeping values in memory.
  void SetUp() override {
    ZvTest::SetUp();
    ps->setKeyFolder("");
    ps->reload();
  }
  static std::string readAll(const std::string& path) {
    // The result of the read is not passed on, so a file that cannot be opened shows up as an
    // empty string. Callers that search the bytes for a secret should first check that there are
    // any. Reading is capped at 64 MiB.
    std::string s;
    zge::FileUtils::readWholeFile(path, s, 64u << 20);
    return s;
  }
  static void put(const std::string& path, const std::string& bytes, mode_t mode = 0600) {
    // An ASSERT in a helper leaves only the helper; the test is marked as failed but runs on.
    ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, bytes, mode));
  }
  static mode_t modeOf(const std::string& path) {
    struct stat st;
    // Only the permission bits are kept. A file that is not there gives 0, which matches none of
    // the modes the tests expect.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }
  std::string file() const { return storage() + "protected.dat"; }
  // No secret reaches the log, whatever went wrong.
  static void expectNotLogged(const std::string& secret) {
    for (const std::string& line : zge::Log::captured()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  zge::ProtectedStore* ps = zge::ProtectedStore::getInstance();
};

TEST_F(ProtectedStoreTest, ValuesAreEncipheredAtRestUnderAKeyOutsideTheStorageFolder) {
  ASSERT_TRUE(ps->set("ZV_PASSWORD", "s3cret-pass"));
  const std::string stored = readAll(file());
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(stored.find("ZV_PASSWORD"), std::string::npos);
  EXPECT_EQ(modeOf(file()), 0600u);
  const std::string key = ps->keyPath();
  // rfind with position 0 can match only at the start, so this asks whether the key's path begins
  // with the storage folder.
  EXPECT_EQ(key.rfind(storage(), 0), std::string::npos);
  EXPECT_EQ(readAll(key).size(), 32u);
  EXPECT_EQ(modeOf(key), 0600u);
  // The key's own bytes must not be stored beside the data they protect.
  EXPECT_EQ(stored.find(readAll(key)), std::string::npos);

  // Forgets the values in memory, so the next get has to read and decipher the file.
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "s3cret-pass");
  // A fresh nonce for every write: the same value never gives the same bytes.
  ASSERT_TRUE(ps->set("ZV_PASSWORD", "s3cret-pass"));
  EXPECT_NE(readAll(file()), stored);
  ASSERT_TRUE(ps->remove("ZV_PASSWORD"));
  ps->reload();
  EXPECT_FALSE(ps->has("ZV_PASSWORD"));
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(storage() + "protected.json"));
  expectNotLogged("s3cret");
}

TEST_F(ProtectedStoreTest, ADamagedFileOrAnotherKeyReadsAsNoValue) {
  struct Case {
    const char* what;
    std::function<void(const std::string& file, const std::string& key)> damage;
  };
  // The first four cases damage the store file, the last two leave it whole and change the key.
  // The replacement key has the proper 32 bytes, so it passes the size check and fails only at
  // deciphering.
  const Case cases[] = {
      {"a flipped byte in the body",
       [](const std::string& f, const std::string&) {
         std::string b = readAll(f);
         b[b.size() / 2] ^= 0x01;
         put(f, b);
       }},
      {"a flipped tag byte",
       [](const std::string& f, const std::string&) {
         std::string b = readAll(f);
         // The tag stands at the end of the file, so the last byte belongs to it.
         b.back() ^= 0x80;
         put(f, b);
       }},
      {"cut short", [](const std::string& f, const std::string&) { put(f, readAll(f).substr(0, 20)); }},
      {"plain text", [](const std::string& f, const std::string&) { put(f, "{\"ZV_PASSWORD\":\"x\"}"); }},
      {"another key", [](const std::string&, const std::string& k) { put(k, std::string(32, 'k')); }},
      {"the key lost", [](const std::string&, const std::string& k) { ASSERT_EQ(::unlink(k.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Picks up the state the case before left on disk. After the lost key this also means that a
    // new key can be made, since the write below must succeed in each round.
    ps->reload();
    ASSERT_TRUE(ps->set("ZV_PASSWORD", "s3cret-pass"));
    c.damage(file(), ps->keyPath());
    // Taken after the damage, to compare with the copy that is put aside later. In the two key
    // cases these are the intact bytes.
    const std::string damaged = readAll(file());
    // Otherwise a message from the case before would satisfy the check below.
    zge::Log::clearCaptured();
    ps->reload();
    EXPECT_EQ(ps->get("ZV_PASSWORD"), "");
    // get gives an empty string for a missing value, so has is needed to tell it from a stored
    // empty one.
    EXPECT_FALSE(ps->has("ZV_PASSWORD"));
    EXPECT_TRUE(zge::Log::contains("store protected.dat cannot be deciphered"));
    // The next write starts afresh and keeps the damaged file beside.
    ASSERT_TRUE(ps->set("ZV_PASSWORD", "n3w-pass"));
    // The copy is replaced in each round, so it holds the latest damaged file. Comparing inside
    // EXPECT_TRUE keeps the raw bytes out of a failure message.
    EXPECT_TRUE(readAll(file() + ".broken") == damaged);
    EXPECT_EQ(modeOf(file() + ".broken"), 0600u);
    ps->reload();
    EXPECT_EQ(ps->get("ZV_PASSWORD"), "n3w-pass");
    expectNotLogged("s3cret");
    expectNotLogged("n3w-pass");
  }
}

// A key that is there but unusable is treated differently from a lost one: the store reads as
// empty and also refuses to write. Making a new key here would leave the stored values
// undecipherable for good, even if the old key came back.
TEST_F(ProtectedStoreTest, AKeyThatCannotBeReadRefusesTheStoreAndIsNotReplaced) {
  ASSERT_TRUE(ps->set("ZV_PASSWORD", "s3cret-pass"));
  const std::string stored = readAll(file());
  const std::string key = ps->keyPath();
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* logged;
  };
  // The order matters: the second case unlinks the file that the first one put in place and makes
  // a folder of the same name. Its expected text is the system's own message for reading a folder
  // as a file.
  const Case cases[] = {
      {"wrong size", [&] { put(key, "short"); }, "wrong size"},
      {"a folder in its place",
       [&] {
         ASSERT_EQ(::unlink(key.c_str()), 0);
         ASSERT_EQ(::mkdir(key.c_str(), 0700), 0);
       },
       "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    zge::Log::clearCaptured();
    ps->reload();
    EXPECT_EQ(ps->get("ZV_PASSWORD"), "");
    EXPECT_TRUE(zge::Log::contains(c.logged));
    EXPECT_FALSE(ps->set("ZV_PASSWORD", "n3w-pass"));
    // The refused write must leave the store file byte for byte as it was, so the values come back
    // with the right key.
    EXPECT_TRUE(readAll(file()) == stored);
  }
  EXPECT_TRUE(zge::FileUtils::getInstance()->isDirectoryExist(key));
  expectNotLogged("s3cret");
}

TEST_F(ProtectedStoreTest, TheKeyFolderIsTheSettingThenTheEnvironment) {
  // Cuts the closing slash and adds a suffix, which gives a folder beside the storage folder and
  // not in it: "/tmp/a/" becomes "/tmp/a.keys/".
  const std::string base = storage().substr(0, storage().size() - 1) + ".keys/";
  // This variable goes before the other two, so it has to be unset before they can be seen at
  // work.
  unsetenv("ZV_KEYSTORE_DIR");
  setenv("XDG_CONFIG_HOME", (base + "xdg").c_str(), 1);
  setenv("HOME", (base + "home").c_str(), 1);
  EXPECT_EQ(ps->keyPath(), base + "xdg/zvclient/protected.key");
  // A relative base folder is ignored.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(ps->keyPath(), base + "home/.config/zvclient/protected.key");
  setenv("ZV_KEYSTORE_DIR", (base + "env").c_str(), 1);
  // A folder named outright is used as it is, without the zvclient part that is added below the
  // general config folders.
  EXPECT_EQ(ps->keyPath(), base + "env/protected.key");
  ps->setKeyFolder(base + "set/");
  // The setting goes before the environment variable, which is still set here. Its closing slash
  // is not doubled.
  EXPECT_EQ(ps->keyPath(), base + "set/protected.key");

  // Missing folders are made, private to the user.
  ps->setKeyFolder("");
  // With the setting and this variable gone, and XDG_CONFIG_HOME still relative, the path falls
  // back to the one below HOME.
  unsetenv("ZV_KEYSTORE_DIR");
  ps->reload();
  ASSERT_TRUE(ps->set("ZV_PASSWORD", "s3cret-pass"));
  EXPECT_EQ(modeOf(base + "home/.config/zvclient"), 0700u);
  EXPECT_EQ(modeOf(base + "home/.config/zvclient/protected.key"), 0600u);
}

TEST_F(ProtectedStoreTest, AKeyInsideTheStorageFolderIsRefused) {
  ps->setKeyFolder(storage() + "keys");
  ps->reload();
  // The write fails as a whole: neither the key nor a store file is left behind, so values are not
  // written unprotected instead.
  EXPECT_FALSE(ps->set("ZV_PASSWORD", "s3cret-pass"));
  EXPECT_TRUE(zge::Log::contains("is inside the storage folder"));
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(storage() + "keys/protected.key"));
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(file()));
}

TEST_F(ProtectedStoreTest, ThePlainFileOfAnEarlierVersionIsTakenOverOnceAndRemoved) {
  const std::string plain = storage() + "protected.json";
  put(plain, "{\"ZV_PASSWORD\":\"old-pass\"}");
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "old-pass");
  // The reload itself does the move: it writes the enciphered file and removes the plain one,
  // without waiting for the next set.
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(plain));
  EXPECT_EQ(readAll(file()).find("old-pass"), std::string::npos);
  EXPECT_TRUE(zge::Log::contains("took over the plain file"));
  // The plain file is gone now, so this value can come only from the enciphered one.
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "old-pass");

  // One left by a run that stopped before removing it is removed, not taken over again.
  ASSERT_TRUE(ps->set("ZV_PASSWORD", "n3w-pass"));
  put(plain, "{\"ZV_PASSWORD\":\"old-pass\"}");
  // An enciphered file exists, so it wins. Taking the plain file over again would bring back the
  // old password.
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "n3w-pass");
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(plain));
  expectNotLogged("old-pass");
  expectNotLogged("n3w-pass");
}

TEST_F(ProtectedStoreTest, APlainFileThatDoesNotParseIsLeftAsItIs) {
  const std::string plain = storage() + "protected.json";
  // The JSON is cut off in the middle of the value, as after an interrupted write.
  put(plain, "{\"ZV_PASSWORD\":\"old-pa");
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "");
  EXPECT_TRUE(zge::Log::contains("does not parse; left as it is"));
  // The file may be the only copy of the value, so it is neither removed nor rewritten, and the
  // message about it does not quote it.
  EXPECT_EQ(readAll(plain), "{\"ZV_PASSWORD\":\"old-pa");
  expectNotLogged("old-pa");
}

}  // namespace
