/*
 * Exercises AccountStore::modify as one read, change and write that cannot be split. Each test
 * opens its own in-memory store, fills it through make, hands modify a callback that edits the
 * live records, and reads the rows back with findById. The callback's return value decides whether
 * its edits are kept.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tools/standin/AccountStore.h"

namespace {

// The callers take userId from the returned record, so the copy is returned only after create has
// run on it.
standin::Account make(standin::AccountStore& store, const char* name, int32_t gold) {
  standin::Account a;
  a.account = name;
  a.nickname = name;
  a.passwordMd5 = std::string(32, 'a');
  a.gold = gold;
  EXPECT_TRUE(store.create(a));
  return a;
}

// Two servers changing one account at once (a hand's result beside a web claim) lose nothing.
TEST(AccountModify, ConcurrentChangesAreAllKept) {
  standin::AccountStore store;
  ASSERT_TRUE(store.open(":memory:"));
  const standin::Account a = make(store, "racer", 1000);
  auto work = [&] {
    for (int i = 0; i < 400; ++i)
      store.modify(a.userId, [](standin::Account& live) {
        live.gold += 1;
        return true;
      });
  };
  std::thread t1(work), t2(work);
  t1.join();
  t2.join();
  standin::Account after;
  ASSERT_TRUE(store.findById(a.userId, after));
  // 1000 plus two threads of 400 single steps is 1800; one overwritten step would leave less.
  EXPECT_EQ(after.gold, 1800);
}

TEST(AccountModify, ARefusedChangeWritesNothing) {
  standin::AccountStore store;
  ASSERT_TRUE(store.open(":memory:"));
  const standin::Account a = make(store, "giver", 50), b = make(store, "taker", 0);
  // 50 - 80 gives -30, so the callback returns false after it has already edited both records in
  // memory.
  EXPECT_FALSE(store.modify({a.userId, b.userId}, [](std::vector<standin::Account>& live) {
    live[0].gold -= 80;
    live[1].gold += 80;
    return live[0].gold >= 0;
  }));
  // One unknown id refuses the whole group, even though this callback would agree.
  EXPECT_FALSE(store.modify({a.userId, 999999u}, [](std::vector<standin::Account>&) { return true; }));
  standin::Account ra, rb;
  ASSERT_TRUE(store.findById(a.userId, ra));
  ASSERT_TRUE(store.findById(b.userId, rb));
  EXPECT_EQ(ra.gold, 50);
  EXPECT_EQ(rb.gold, 0);
}

}  // namespace
