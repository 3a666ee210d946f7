// Changes to the bus while a fire runs, objects destroyed during a fire, and the record types.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/GBEvent.h"
#include "platform/engine/Log.h"

namespace {

std::vector<std::string> g_calls;

GBEvent* bus() { return GBEvent::instance(); }

// Registers itself for event 9 while it lives, as the program's handlers do; `act` runs on each
// call after the call is recorded.
struct Member : BaseObject {
  std::string name;
  std::function<void(Member&, uint16_t)> act;
  explicit Member(std::string n) : name(std::move(n)) { join(); }
  ~Member() override { leave(); }
  void join() { bus()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(Member::on)); }
  void leave() { bus()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(Member::on)); }
  void on(const GameMessageArg& m) {
    g_calls.push_back(name + ":" + std::to_string(m.wSubCmdID));
    if (act) act(*this, m.wSubCmdID);
  }
};

void fire(uint16_t sub) {
  GameMessageArg m{};
  m.wSubCmdID = sub;
  bus()->fire(GBEVENT_GAME_MESSAGE, m);
}

class GBEventChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    zge::Log::setCapture(true);
  }
  void TearDown() override { EXPECT_FALSE(bus()->hasList(GBEVENT_GAME_MESSAGE)); }
};

// Every case: a, b and x exist; a and b are registered in that order (x is not); a changes the
// bus on the first fire only. `first` is what the first fire calls, `second` the fire after it.
struct ChangeCase {
  const char* what;
  std::function<void(Member& a, Member& b, Member& x)> change;
  std::vector<std::string> first, second;
};

TEST_F(GBEventChanges, ChangesDuringAFireTakeEffectFromTheNextFire) {
  const ChangeCase cases[] = {
      {"register another", [](Member&, Member&, Member& x) { x.join(); }, {"a:1", "b:1"}, {"a:2", "b:2", "x:2"}},
      {"register itself again", [](Member& a, Member&, Member&) { a.join(); }, {"a:1", "b:1"},
       {"a:2", "b:2", "a:2"}},
      {"unregister a later one", [](Member&, Member& b, Member&) { b.leave(); }, {"a:1", "b:1"}, {"a:2"}},
      {"unregister itself", [](Member& a, Member&, Member&) { a.leave(); }, {"a:1", "b:1"}, {"b:2"}},
      {"register and unregister another", [](Member&, Member&, Member& x) {
         x.join();
         x.leave();
       }, {"a:1", "b:1"},
       {"a:2", "b:2"}},
      {"unregister and register a later one again", [](Member&, Member& b, Member&) {
         b.leave();
         b.join();
       },
       {"a:1", "b:1"}, {"a:2", "b:2"}},
      {"move itself to the end", [](Member& a, Member&, Member&) {
         a.leave();
         a.join();
       }, {"a:1", "b:1"},
       {"b:2", "a:2"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    Member a("a"), b("b"), x("x");
    x.leave();
    bool done = false;
    a.act = [&](Member&, uint16_t) {
      if (!done) c.change(a, b, x);
      done = true;
    };
    fire(1);
    EXPECT_EQ(g_calls, c.first);
    g_calls.clear();
    fire(2);
    EXPECT_EQ(g_calls, c.second);
    // The members leave as they go; a registered twice leaves once more.
    a.leave();
  }
}

TEST_F(GBEventChanges, ANestedFireSeesTheChangesMadeBeforeItBegan) {
  Member a("a"), b("b"), x("x");
  x.leave();
  a.act = [&](Member&, uint16_t sub) {
    if (sub != 1) return;
    x.join();
    b.leave();
    fire(2);
  };
  fire(1);
  // The nested fire calls x and not b; the outer one still calls b and never x.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "a:2", "x:2", "b:1"}));
  g_calls.clear();
  fire(3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:3", "x:3"}));
}

TEST_F(GBEventChanges, AHandlerRegisteredForAnotherIdDuringAFireIsCalledByItsFire) {
  struct Done : BaseObject {
    int calls = 0;
    void on() { ++calls; }
  } done;
  Member a("a");
  a.act = [&](Member&, uint16_t sub) {
    if (sub != 1) return;
    bus()->regist(GBEVENT_REGISTER_DONE, &done, GBEVENT_NOARG_HANDLER(Done::on));
    bus()->fire(GBEVENT_REGISTER_DONE);
  };
  fire(1);
  EXPECT_EQ(done.calls, 1);
  bus()->unregist(GBEVENT_REGISTER_DONE, &done, GBEVENT_NOARG_HANDLER(Done::on));
  EXPECT_FALSE(bus()->hasList(GBEVENT_REGISTER_DONE));
}

TEST_F(GBEventChanges, ANewObjectAtTheAddressOfOneDestroyedDuringAFireIsANewRegistration) {
  // b dies during the fire and c is built in its storage, so it has b's address.
  alignas(Member) unsigned char slot[sizeof(Member)];
  Member a("a");
  Member* b = new (slot) Member("b");
  a.act = [&](Member&, uint16_t sub) {
    if (sub != 1) return;
    b->~Member();
    b = new (slot) Member("c");
    ASSERT_EQ(static_cast<void*>(b), static_cast<void*>(slot));
    fire(2);  // c was registered before this fire began
  };
  fire(1);
  // The outer fire skips b (gone) and c (registered during it); the nested one calls c.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "a:2", "c:2"}));
  g_calls.clear();
  fire(3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:3", "c:3"}));
  b->~Member();
}

TEST_F(GBEventChanges, AnObjectDestroyedWithoutUnregisteringIsNeverCalledAgain) {
  struct Careless : BaseObject {
    void on(const GameMessageArg&) { g_calls.push_back("careless"); }
  };
  auto* c = new Careless();
  bus()->regist(GBEVENT_GAME_MESSAGE, c, GBEVENT_ARG_HANDLER(Careless::on));
  fire(1);
  delete c;  // under the address sanitizer a call into it would be reported
  fire(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"careless"}));
}

// Each id hands its handlers the firer's own record, whatever its size.
struct Records : BaseObject {
  std::vector<const void*> seen;
  void socket(const SocketDataArg& r) { seen.push_back(&r); }
  void server(const GBEventArg& r) { seen.push_back(&r); }
  void failed(const RegisterFailedArg& r) { seen.push_back(&r); }
  void user(const TableUserArg& r) { seen.push_back(&r); }
  void game(const GameMessageArg& r) { seen.push_back(&r); }
  void scene(const GameSceneArg& r) { seen.push_back(&r); }
};

template <typename T>
void expectOwnRecord(GBEVENT_ID id, Records& r, GBEvent::ArgHandler<T> handler) {
  SCOPED_TRACE(static_cast<int>(id));
  // A local of its exact size: binding it as any larger record is reported by the sanitizers.
  T record{};
  r.seen.clear();
  bus()->regist(id, &r, handler);
  bus()->fire(id, record);
  bus()->unregist(id, &r, handler);
  EXPECT_EQ(r.seen, (std::vector<const void*>{&record}));
  EXPECT_FALSE(bus()->hasList(id));
}

TEST_F(GBEventChanges, EveryHandlerGetsTheRecordOfItsOwnTypeAsFired) {
  Records r;
  expectOwnRecord(GBEVENT_SOCKET_DATA, r, GBEVENT_ARG_HANDLER(Records::socket));
  expectOwnRecord(GBEVENT_LOGIN_SERVER_MSG, r, GBEVENT_ARG_HANDLER(Records::server));
  expectOwnRecord(GBEVENT_GAME_SERVER_MSG, r, GBEVENT_ARG_HANDLER(Records::server));
  expectOwnRecord(GBEVENT_REGISTER_FAILED, r, GBEVENT_ARG_HANDLER(Records::failed));
  expectOwnRecord(GBEVENT_TABLE_USER_UPDATE, r, GBEVENT_ARG_HANDLER(Records::user));
  expectOwnRecord(GBEVENT_GAME_MESSAGE, r, GBEVENT_ARG_HANDLER(Records::game));
  expectOwnRecord(GBEVENT_FRAME_MESSAGE, r, GBEVENT_ARG_HANDLER(Records::game));
  expectOwnRecord(GBEVENT_GAME_SCENE, r, GBEVENT_ARG_HANDLER(Records::scene));
}

TEST_F(GBEventChanges, ARecordAnIdDoesNotCarryIsRefusedWithALogLine) {
  Records r;
  // A handler of another record type is not registered...
  zge::Log::clearCaptured();
  bus()->regist(GBEVENT_TABLE_USER_UPDATE, &r, GBEVENT_ARG_HANDLER(Records::game));
  EXPECT_FALSE(bus()->hasList(GBEVENT_TABLE_USER_UPDATE));
  EXPECT_TRUE(zge::Log::contains("GBEvent: a handler of another record type for event 8 is refused"));
  bus()->regist(GBEVENT_REGISTER_DONE, &r, GBEVENT_ARG_HANDLER(Records::user));
  EXPECT_FALSE(bus()->hasList(GBEVENT_REGISTER_DONE));

  // ... and a fire with another record calls nobody, not even the handlers without argument.
  struct Bare : BaseObject {
    int calls = 0;
    void on() { ++calls; }
  } bare;
  bus()->regist(GBEVENT_TABLE_USER_UPDATE, &r, GBEVENT_ARG_HANDLER(Records::user));
  bus()->regist(GBEVENT_TABLE_USER_UPDATE, &bare, GBEVENT_NOARG_HANDLER(Bare::on));
  zge::Log::clearCaptured();
  GameMessageArg big{};
  bus()->fire(GBEVENT_TABLE_USER_UPDATE, big);
  EXPECT_TRUE(r.seen.empty());
  EXPECT_EQ(bare.calls, 0);
  EXPECT_TRUE(zge::Log::contains("GBEvent: event 8 does not carry this record; nothing fired"));
  TableUserArg user{7};
  bus()->fire(GBEVENT_TABLE_USER_UPDATE, user);
  EXPECT_EQ(r.seen, (std::vector<const void*>{&user}));
  EXPECT_EQ(bare.calls, 1);
  bus()->unregist(GBEVENT_TABLE_USER_UPDATE, &r, GBEVENT_ARG_HANDLER(Records::user));
  bus()->unregist(GBEVENT_TABLE_USER_UPDATE, &bare, GBEVENT_NOARG_HANDLER(Bare::on));
  EXPECT_FALSE(bus()->hasList(GBEVENT_TABLE_USER_UPDATE));
}

}  // namespace
