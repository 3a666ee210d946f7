// Observers added and removed during a post, nested posts, and the record of posted names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Ref.h"

namespace {

// Shared by all watchers, so the calls of nested posts land in one list in the order they
// happened.
std::vector<std::string> g_calls;

struct Watcher : zge::Ref {
  std::string name;
  std::function<void()> act;  // runs once, on the first call
  explicit Watcher(std::string n) : name(std::move(n)) {}
  void on(zge::Ref*) {
    g_calls.push_back(name);
    if (act) {
      // The action is moved out and cleared before it runs. A post from inside it that reaches
      // this watcher again then finds nothing to run, and the function stays alive until it
      // returns.
      auto a = std::move(act);
      act = nullptr;
      a();
    }
  }
};

class NotificationChanges : public ::testing::Test {
 public:
  using Calls = std::vector<std::string>;
  // The center is a singleton and outlives each test, so observers must be taken off before the
  // watchers, which are members here, are destroyed.
  zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
  void watch(Watcher& w, const char* name = "N") { nc->addObserver(&w, callfuncO_selector(Watcher::on), name); }
  // Clears the list first, so it is meant for outermost posts. An action that posts while another
  // post runs calls the center directly, as clearing would lose the calls so far.
  Calls post(const char* name = "N") {
    g_calls.clear();
    nc->postNotification(name);
    return g_calls;
  }
  void TearDown() override {
    for (Watcher* w : {&a, &b, &c}) nc->removeAllObservers(w);
  }
  Watcher a{"a"}, b{"b"}, c{"c"};
};

TEST_F(NotificationChanges, ChangesDuringAPost) {
  // a and b observe "N"; a changes the observers on its first call.
  struct Case {
    const char* what;
    std::function<void(NotificationChanges&)> change;
    Calls first, second;
  };
  // first is what the post in progress calls, second what the next one calls. An added observer
  // waits for the next post, and a removed one is skipped at once. Removing b and adding it again
  // makes a new entry, so the running post passes it over. Adding a a second time under the same
  // name changes nothing: it is still called once.
  const Case cases[] = {
      {"add another", [](NotificationChanges& t) { t.watch(t.c); }, {"a", "b"}, {"a", "b", "c"}},
      {"remove a later one", [](NotificationChanges& t) { t.nc->removeObserver(&t.b, "N"); }, {"a"}, {"a"}},
      {"remove itself", [](NotificationChanges& t) { t.nc->removeAllObservers(&t.a); }, {"a", "b"}, {"b"}},
      {"remove and add a later one again",
       [](NotificationChanges& t) {
         t.nc->removeObserver(&t.b, "N");
         t.watch(t.b);
       },
       {"a"}, {"a", "b"}},
      {"add itself again", [](NotificationChanges& t) { t.watch(t.a); }, {"a", "b"}, {"a", "b"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Drops the observers of the case before, so each case starts with just a and b in that order.
    TearDown();
    watch(a);
    watch(b);
    a.act = [&] { k.change(*this); };
    EXPECT_EQ(post(), k.first);
    EXPECT_EQ(post(), k.second);
  }
}

TEST_F(NotificationChanges, ANestedPostReachesItsObserversAndTheOuterOneGoesOn) {
  watch(a);
  watch(b);
  watch(c, "inner");
  a.act = [&] {
    nc->removeObserver(&b, "N");
    nc->postNotification("inner");
    watch(b);  // re-added: not called by the outer post any more
  };
  // c is called in the middle of a's callback, so it comes before anything the outer post has left
  // to do. The outer post then finds b's old entry gone.
  EXPECT_EQ(post(), (Calls{"a", "c"}));
  EXPECT_EQ(post(), (Calls{"a", "b"}));
  EXPECT_EQ(nc->observerCount("N"), 2);
}

TEST_F(NotificationChanges, PostedNamesAreRecordedOnlyWhileAskedFor) {
  // Names posted by earlier tests may still be in the shared record.
  nc->clearPosted();
  ASSERT_FALSE(nc->recordsPosted());
  nc->postNotification("MSG_UI_ANS_NETWORKSHUT");
  EXPECT_TRUE(nc->postedNames().empty());
  nc->setRecordPosted(true);
  nc->postNotification("MSG_UI_ANS_NETWORKSHUT");
  nc->postNotification(std::string("MSG_UI_ROOM_REFRESH_SCORE"));
  EXPECT_EQ(nc->postedNames(), (Calls{"MSG_UI_ANS_NETWORKSHUT", "MSG_UI_ROOM_REFRESH_SCORE"}));
  // Switching the record off stops new names but keeps those already there, so the size stays 2.
  nc->setRecordPosted(false);
  nc->postNotification("MSG_UI_ANS_NETWORKSHUT");
  EXPECT_EQ(nc->postedNames().size(), 2u);
}

TEST_F(NotificationChanges, TheRecordKeepsTheNewestNamesWhenItIsFull) {
  nc->clearPosted();
  nc->setRecordPosted(true);
  for (int i = 0; i < 100000; ++i) nc->postNotification("old");
  nc->postNotification("new");
  const auto& names = nc->postedNames();
  // 100001 names were posted and at most 100000 may be kept. The lower bound lets the center drop
  // up to about half of the old names in one go, but not empty the record.
  EXPECT_LE(names.size(), 100000u);
  EXPECT_GE(names.size(), 50000u);
  EXPECT_EQ(names.back(), "new");
  // The setting belongs to the singleton, so it is put back for the tests that follow.
  nc->setRecordPosted(false);
  nc->clearPosted();
}

}  // namespace
