// The stand-in login server's main-1 switches the entry screens need: the device's accounts,
// the game list and its flags, the new-player flag and refused registrations.
#include <gtest/gtest.h>

#include <string>

#include "EntryKit.h"
#include "core/EntityMgr.h"
#include "support/Driver.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/NotifyRecords.h"

namespace {

class Catcher : public zge::Ref {
 public:
  void onList(zge::Ref* o) {
    // An object of another type, or none, is ignored and does not count as an answer. The fields
    // are copied because the posted object need not outlive the call.
    if (auto* l = dynamic_cast<tagUserListObj*>(o)) {
      ++count;
      result = l->result;
      accounts = l->accounts;
    }
  }
  int count = 0;
  int result = -1;
  std::string accounts;
};

class StandinMainOne : public entry::EntryTest {
 protected:
  void start(const standin::LoginRules& rules) {
    standin::Options o;
    o.loginPort = 0;
    o.startWeb = false;
    o.rules = rules;
    ASSERT_TRUE(servers.start(o));
    pointLoginAt(servers.loginPort());
    driver.reset(new zvtest::Driver());
    // The holder keeps its own reference, so the one from new is given back here. Resetting the
    // holder then destroys the driver.
    driver->release();
    driver->setLoginServer("127.0.0.1", servers.loginPort());
  }
  void TearDown() override {
    // The driver goes first, while the server it talks to is still running.
    driver.reset();
    servers.stop();
    EntryTest::TearDown();
  }
  // 1/5 with the account "0" from this device.
  Catcher* askDeviceAccounts() {
    Catcher* c = new Catcher();
    // Keeps the catcher alive after the return, but only until the next call replaces it, so an
    // earlier result must be read before asking again.
    catcher.reset(c);
    c->release();
    // Registered before the request goes out, so the answer cannot come too early to be caught.
    zge::NotificationCenter::getInstance()->addObserver(c, callfuncO_selector(Catcher::onList), "MSG_UI_ANS_USERLIST");
    MsgDispatch* d = EntityMgr::instance()->getDispatch();
    EXPECT_TRUE(d->connectLoginServer());
    d->findPassword("0");
    EXPECT_TRUE(pumpUntil([c] { return c->count > 0; }));
    zge::NotificationCenter::getInstance()->removeAllObservers(c);
    return c;
  }
  int listedGames() const {
    int n = 0;
    // A slot with id 0 is empty; the comparison adds 1 for each one in use.
    for (const tagConfigObj& g : g_GlobalUnits.m_gameConfigs) n += g.id != 0;
    return n;
  }
  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  zge::RefPtr<Catcher> catcher;
};

TEST_F(StandinMainOne, AFreshDeviceHasNoAccountsAndARegisteredOneIsListed) {
  start(standin::LoginRules());
  Catcher* none = askDeviceAccounts();
  EXPECT_EQ(none->result, 1);
  EXPECT_EQ(none->accounts, "");

  ASSERT_TRUE(driver->registerAccount("devone01", "pw1234"));
  ASSERT_TRUE(driver->registerAccount("devtwo02", "pw1234"));
  Catcher* two = askDeviceAccounts();
  EXPECT_EQ(two->result, 0);
  EXPECT_EQ(two->accounts, "devone01}devtwo02}");
}

TEST_F(StandinMainOne, AnotherDeviceDoesNotSeeTheAccounts) {
  start(standin::LoginRules());
  ASSERT_TRUE(driver->registerAccount("devone01", "pw1234"));
  // The account was registered under the former device number. After the change the list is empty,
  // which the server reports as result 1.
  host()->setEMEI("860000000000999");
  EXPECT_EQ(askDeviceAccounts()->result, 1);
}

TEST_F(StandinMainOne, GameListsOfOneThreeAndTwelveWithTheirStatesAndFlags) {
  struct Case {
    int size;
    int expected;
    int32_t flagInto;
  } cases[] = {{1, 1, 0}, {2, 2, 1}, {3, 3, 0}, {12, 12, 1}, {7, 2, 1}};
  // Sizes 1, 2, 3 and 12 are served as asked, while 7 falls back to a list of 2.
  for (const Case& c : cases) {
    SCOPED_TRACE("list of " + std::to_string(c.size));
    standin::LoginRules rules;
    rules.gameListSize = c.size;
    rules.flagInto = c.flagInto;
    rules.analyticsUpdate = 1;
    rules.forceUpdate = 1;
    rules.newPlayerToTable = 1;
    servers.stop();
    driver.reset();
    // Without this the 12 games of one round would still be counted in the next, which expects 2.
    g_GlobalUnits.clearGameConfig();
    start(rules);
    ASSERT_TRUE(driver->fetchConfig()) << driver->lastError();
    EXPECT_EQ(listedGames(), c.expected);
    EXPECT_EQ(g_GlobalUnits.m_nlFlagInto, c.flagInto);
    EXPECT_EQ(g_GlobalUnits.m_nNewPlayerToTable, 1);
    const tagConfigObj own = g_GlobalUnits.getGameConfig(370);
    EXPECT_EQ(own.state, 1);
    EXPECT_EQ(own.analyticsUpdate, 1);
    EXPECT_EQ(own.forceUpdate, 1);
    if (c.expected >= 3) {
      // Counts games by state 0, 1 and 2. Only lists of three or more can show all of them, and
      // the range check keeps the index inside the array.
      int states[3] = {};
      for (const tagConfigObj& g : g_GlobalUnits.m_gameConfigs)
        if (g.id != 0 && g.state >= 0 && g.state <= 2) ++states[g.state];
      EXPECT_GT(states[0], 0);
      EXPECT_GT(states[1], 0);
      EXPECT_GT(states[2], 0);
    }
  }
}

TEST_F(StandinMainOne, TheFirstNRegistrationsAreRefused) {
  standin::LoginRules rules;
  rules.refuseRegistrations = 2;
  start(rules);
  // The server counts its refusals down: two attempts use them up and the third goes through.
  EXPECT_FALSE(driver->registerAccount("refused01", "pw1234"));
  EXPECT_FALSE(driver->registerAccount("refused02", "pw1234"));
  EXPECT_TRUE(driver->registerAccount("accepted03", "pw1234"));
}

}  // namespace
