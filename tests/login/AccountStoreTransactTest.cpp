// The store's transactions: what the web services change beside the accounts lands whole or not
// at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tools/standin/AccountStore.h"
#include "tools/standin/StandinWire.h"

namespace {

TEST(StandinAccountTransactions, CommittedOnlyWhenTheWorkSucceeds) {
  standin::AccountStore store;
  ASSERT_TRUE(store.open(":memory:"));
  standin::Account a;
  a.account = "alice";
  a.passwordMd5 = standin::md5Hex("pw");
  a.gold = 100;
  ASSERT_TRUE(store.create(a));

  auto addGold = [&](int64_t delta, bool succeed) {
    return store.transact([&](sqlite3* db) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "UPDATE accounts SET gold = gold + ? WHERE user_id = ?", -1, &st, nullptr) != SQLITE_OK)
        return false;
      sqlite3_bind_int64(st, 1, delta);
      sqlite3_bind_int64(st, 2, a.userId);
      const bool ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_finalize(st);
      return ok && succeed;
    });
  };
  EXPECT_FALSE(addGold(50, false));
  standin::Account now;
  ASSERT_TRUE(store.findById(a.userId, now));
  EXPECT_EQ(now.gold, 100);
  EXPECT_TRUE(addGold(50, true));
  ASSERT_TRUE(store.findById(a.userId, now));
  EXPECT_EQ(now.gold, 150);
  // The store stays usable after a rollback, and refuses work when closed.
  EXPECT_TRUE(store.update(now));
  store.close();
  EXPECT_FALSE(addGold(1, true));
}

}  // namespace
