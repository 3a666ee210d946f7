/*
 * Checks how the event bus keeps, runs and drops registrations, including changes made while a
 * fire is still running. Each handler appends its name to a shared call log, so a test reads the
 * order and number of calls from that log. The bus is a process-wide instance whose registrations
 * outlive a test, so a test that registers handlers must also unregister them before they go out
 * of scope. One leftover registration would break the checks that an event has no list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GBEvent.h"

namespace {

// Calls in the order they ran: "name:sub" from the handler that takes a record, the bare name from
// the one without.
std::vector<std::string> g_calls;

struct Handler : BaseObject {
  std::string name;
  // Must match the event the handler was registered under, because onArg unregisters with this id.
  GBEVENT_ID id = GBEVENT_GAME_MESSAGE;
  Handler* victim = nullptr;  // unregistered, or deleted, by this handler
  bool deleteVictim = false;
  bool unregisterSelf = false;
  explicit Handler(std::string n) : name(std::move(n)) {}

  // Logs first, then changes the registrations, so the call shows up even when the handler removes
  // itself. The victim is unregistered before it is deleted, and the pointer is cleared so that a
  // later fire does not delete it twice.
  void onArg(const GameMessageArg& m) {
    g_calls.push_back(name + ":" + std::to_string(m.wSubCmdID));
    if (unregisterSelf) GBEvent::instance()->unregist(id, this, GBEVENT_ARG_HANDLER(Handler::onArg));
    if (victim) {
      GBEvent::instance()->unregist(id, victim, GBEVENT_ARG_HANDLER(Handler::onArg));
      if (deleteVictim) {
        delete victim;
        victim = nullptr;
      }
    }
  }
  void onNoArg() { g_calls.push_back(name); }
};

class GBEventTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  GBEvent* bus() { return GBEvent::instance(); }
  void fire(uint16_t sub) {
    GameMessageArg m;
    // Zeroes the whole record, so the sub command is the one field that differs between fires.
    std::memset(&m, 0, sizeof m);
    m.wSubCmdID = sub;
    bus()->fire(GBEVENT_GAME_MESSAGE, m);
  }
};

TEST_F(GBEventTest, FireWithoutRegistrationDoesNothing) {
  fire(1);
  bus()->fire(GBEVENT_REGISTER_DONE);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(bus()->hasList(GBEVENT_GAME_MESSAGE));
}

// Registrations are not merged: the same object and method count twice, and one unregist takes
// away one of them. Removing the last one also drops the list, which hasList shows.
TEST_F(GBEventTest, SamePairTwiceRunsTwiceAndOneUnregistRemovesOne) {
  Handler a("a");
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  fire(7);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:7", "a:7"}));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  g_calls.clear();
  fire(8);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:8"}));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  EXPECT_FALSE(bus()->hasList(GBEVENT_GAME_MESSAGE));
}

// b is registered before a, so the expected order cannot come from names or from the order of
// declaration. A count of 1 after registering again shows that nothing of the emptied list is
// carried over.
TEST_F(GBEventTest, HandlersRunInRegistrationOrderAndAFreshListStartsAfterTheLast) {
  Handler a("a"), b("b");
  bus()->regist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  fire(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b:1", "a:1"}));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  EXPECT_FALSE(bus()->hasList(GBEVENT_GAME_MESSAGE));
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  EXPECT_EQ(bus()->count(GBEVENT_GAME_MESSAGE), 1u);
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
}

// a leaves the list in the middle of fire(1), and b behind it must not be skipped. Fire(2) then
// reaches b alone, which is why b is the one left to unregister.
TEST_F(GBEventTest, SelfUnregisterTakesEffectFromTheNextFire) {
  Handler a("a"), b("b");
  a.unregisterSelf = true;
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
  fire(1);
  fire(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:1", "b:2"}));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
}

// Removal during a fire does not shorten the pass under way: b still logs "b:1".
TEST_F(GBEventTest, AHandlerUnregisteredByAnEarlierOneStillRunsInThatFire) {
  Handler a("a"), b("b");
  a.victim = &b;
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
  fire(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:1"}));
  // Without this, a would try to unregister b again in the second fire.
  a.victim = nullptr;
  fire(2);
  // Had b still been registered, it would have run after a and left "b:2" at the end.
  EXPECT_EQ(g_calls.back(), "a:2");
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
}

// Unlike a handler that is merely unregistered, a destroyed one is skipped even in the pass under
// way. b lives on the heap because a deletes it while handling the event.
TEST_F(GBEventTest, AHandlerDestroyedByAnEarlierOneIsNotCalled) {
  Handler a("a");
  auto* b = new Handler("b");
  a.victim = b;
  a.deleteVictim = true;
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, b, GBEVENT_ARG_HANDLER(Handler::onArg));
  fire(1);  // under the address sanitizer a call into b would be reported
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1"}));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
}

// A fire with a record runs both kinds in registration order, while a fire without one runs just
// the argument-less kind. The kind is part of what unregist matches, along with the object and
// method.
TEST_F(GBEventTest, HandlerKindsShareOneListAndEachIsCalledThroughItsOwnType) {
  Handler a("a"), b("b");
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_NOARG_HANDLER(Handler::onNoArg));
  EXPECT_EQ(bus()->count(GBEVENT_GAME_MESSAGE), 2u);
  fire(3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:3", "b"}));
  g_calls.clear();
  // An argument-less fire never hands a missing record to a handler that reads one.
  bus()->fire(GBEVENT_GAME_MESSAGE);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b"}));
  // Unregistering one kind leaves the other.
  bus()->unregist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
  EXPECT_EQ(bus()->count(GBEVENT_GAME_MESSAGE), 2u);
  bus()->unregist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_NOARG_HANDLER(Handler::onNoArg));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  EXPECT_FALSE(bus()->hasList(GBEVENT_GAME_MESSAGE));
}

// Two misses: an event that has no list at all, and an event whose list holds another object. The
// second must leave a's registration in place.
TEST_F(GBEventTest, UnregistOfUnknownPairsIsIgnored) {
  Handler a("a"), b("b");
  bus()->unregist(GBEVENT_TABLE_USER_UPDATE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->regist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
  bus()->unregist(GBEVENT_GAME_MESSAGE, &b, GBEVENT_ARG_HANDLER(Handler::onArg));
  EXPECT_EQ(bus()->count(GBEVENT_GAME_MESSAGE), 1u);
  bus()->unregist(GBEVENT_GAME_MESSAGE, &a, GBEVENT_ARG_HANDLER(Handler::onArg));
}

// Pins event numbers and record layout, so an inserted enumerator or a changed field fails here.
// The data areas are 80 * 1024 and 40 * 1024 bytes.
TEST(GBEventIds, NumbersAreTheWireOnes) {
  EXPECT_EQ(GBEVENT_SOCKET_DATA, 0);
  EXPECT_EQ(GBEVENT_REGISTER_FAILED, 6);
  EXPECT_EQ(GBEVENT_CANCEL_TRUSTEE, 12);
  EXPECT_EQ(offsetof(RegisterFailedArg, text), 4u);
  EXPECT_EQ(sizeof(SocketDataArg::data), 81920u);
  EXPECT_EQ(sizeof(GBEventArg::data), 40960u);
}

}  // namespace
