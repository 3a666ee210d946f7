/*
 * Covers the account store's basic operations and the text helpers used beside it. The store tests
 * create accounts, look them up by name or id and compare what comes back, once in memory and once
 * across two openings of one file. The last test checks the MD5 and GB2312 conversions, and how
 * Body cuts text to a field.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/standin/AccountStore.h"
#include "tools/standin/StandinWire.h"

namespace {

TEST(StandinAccounts, NamesAreDataNeverSql) {
  standin::AccountStore store;
  ASSERT_TRUE(store.open(":memory:"));
  const char* names[] = {"plain", "a'; DROP TABLE accounts; --", "x\" OR 1=1", "中文账号"};
  for (const char* n : names) {
    standin::Account a;
    a.account = n;
    a.passwordMd5 = standin::md5Hex("pw");
    ASSERT_TRUE(store.create(a)) << n;
    EXPECT_GT(a.userId, 10000u);
  }
  EXPECT_EQ(4u, store.count());
  for (const char* n : names) {
    standin::Account found;
    ASSERT_TRUE(store.findByAccount(n, found)) << n;
    EXPECT_EQ(n, found.account);
  }
  // The name is already stored from the loop above, so create must refuse it whatever the password
  // is.
  standin::Account dup;
  dup.account = "plain";
  dup.passwordMd5 = "x";
  EXPECT_FALSE(store.create(dup));
  standin::Account none;
  EXPECT_FALSE(store.findByAccount("' OR '1'='1", none));
}

TEST(StandinAccounts, UpdatesPersistInAFile) {
  const std::string path = ::testing::TempDir() + "standin-accounts-test.db";
  // A file left by an earlier run would already hold "keep", and create would then fail.
  std::remove(path.c_str());
  uint32_t id = 0;
  {
    // The inner block ends this store's life before the file is opened again, so the values below
    // must come from disk.
    standin::AccountStore store;
    ASSERT_TRUE(store.open(path));
    standin::Account a;
    a.account = "keep";
    a.passwordMd5 = standin::md5Hex("pw");
    ASSERT_TRUE(store.create(a));
    a.gold = 777;
    a.lockedServer = 2;
    ASSERT_TRUE(store.update(a));
    id = a.userId;
  }
  standin::AccountStore again;
  ASSERT_TRUE(again.open(path));
  standin::Account b;
  ASSERT_TRUE(again.findById(id, b));
  EXPECT_EQ(777, b.gold);
  EXPECT_EQ(2u, b.lockedServer);
  std::remove(path.c_str());
}

TEST(StandinWireText, Md5AndGb2312) {
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", standin::md5Hex("abc"));
  EXPECT_EQ("\xB0\xA1", standin::utf8ToGb("啊"));
  EXPECT_EQ("啊", standin::gbToUtf8("\xB0\xA1"));
  // A field cut at a character boundary, always ending with a NUL.
  standin::Body b(5);
  // Two characters take 4 of the 5 bytes; the third would need 6, so the last byte becomes the
  // NUL.
  b.gb(0, 5, "啊啊啊");
  EXPECT_EQ(std::string("\xB0\xA1\xB0\xA1\0", 5), std::string(b.bytes().begin(), b.bytes().end()));
}

}  // namespace
