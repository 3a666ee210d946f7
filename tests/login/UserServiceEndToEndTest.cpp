#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "support/StandinSession.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/RequestBodies.h"

namespace {

// Keeps copies of the records of the user-service answers.
class Answers : public zge::Ref {
 public:
  Answers() {
    auto* nc = zge::NotificationCenter::getInstance();
    nc->addObserver(this, callfuncO_selector(Answers::onGift), "MSG_UI_ANS_PRESENT");
    nc->addObserver(this, callfuncO_selector(Answers::onCharge), "MSG_UI_ANS_CHARGE");
    nc->addObserver(this, callfuncO_selector(Answers::onRelief), "MSG_UI_ANS_LINGQU_INFOR");
    nc->addObserver(this, callfuncO_selector(Answers::onShop), "MSG_UI_LOGIN_SHOP");
    nc->addObserver(this, callfuncO_selector(Answers::onOffer), "MSG_UI_ANS_CHARGECONFIG");
  }
  ~Answers() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  void onGift(zge::Ref* o) { gifts.push_back(static_cast<tagScoreGifObj*>(o)->result); }
  void onCharge(zge::Ref* o) { charges.push_back(static_cast<tagChargeObj*>(o)->result); }
  void onRelief(zge::Ref* o) {
    auto* r = static_cast<tagGetPCinfoResultObj*>(o);
    reliefs.push_back(r->lErrCode);
    reliefText = r->text1;
  }
  // The whole shop record is copied because the test reads its fields after the post has ended;
  // the other handlers keep just the fields they need.
  void onShop(zge::Ref* o) { shop.push_back(*static_cast<tagCZCITYResult*>(o)); }
  void onOffer(zge::Ref* o) { offers.push_back(static_cast<tagGetCZinfoResultObj*>(o)->valid); }
  std::vector<int> gifts, charges, reliefs, offers;
  std::string reliefText;
  std::vector<tagCZCITYResult> shop;
};

class UserServices : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    ASSERT_TRUE(zvtest::startStandinDriver(servers, driver));
    answers.reset(new Answers());
    // Drops the reference that came with creation, leaving the smart pointer as sole owner, so the
    // reset in TearDown destroys the observer and unregisters it.
    answers->release();
  }
  void TearDown() override {
    // The observer goes first, so nothing posted while the driver and servers shut down can reach
    // it.
    answers.reset();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  // False means either that the send failed or that the condition did not hold within the limit.
  // The answer lists keep growing, so conditions compare the total count so far, not the count for
  // this request.
  template <typename Done>
  bool request(const RequestBody& r, Done done) {
    return zvtest::sendOnFreshSocket(r) && driver->pump(done, 5);
  }
  // Writes to the server's store alone; the client learns the new figures from a later login or
  // answer. A failed assertion leaves this helper but not the calling test.
  void setFigures(const std::string& account, int32_t gold, int32_t coupons) {
    standin::Account a;
    ASSERT_TRUE(servers.accounts().findByAccount(account, a));
    a.gold = gold;
    a.coupons = coupons;
    ASSERT_TRUE(servers.accounts().update(a));
  }
  uint32_t uid() const { return driver->user().dwUserID; }
  std::string stored() const { return zge::ProtectedStore::getInstance()->get("ZV_PASSWORD"); }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  zge::RefPtr<Answers> answers;
};

TEST_F(UserServices, GiftMovesGoldBetweenAccounts) {
  ASSERT_TRUE(driver->registerAccount("bob", "pw-b"));
  ASSERT_TRUE(driver->registerAccount("alice", "pw-a"));
  ASSERT_TRUE(driver->login("alice", "pw-a"));
  ASSERT_TRUE(request(reqbody::sendScoreGiftPacket(uid(), "bob", 1200, stored().c_str()),
                      [&] { return answers->gifts.size() == 1; }));
  EXPECT_EQ(0, answers->gifts[0]);
  // Both accounts start with 5000 gold, so the gift of 1200 leaves alice 3800 and bob 6200. Bob is
  // not logged in, so his figure is read from the store.
  EXPECT_EQ(3800, driver->gold());
  standin::Account bob;
  ASSERT_TRUE(servers.accounts().findByAccount("bob", bob));
  EXPECT_EQ(6200, bob.gold);
  // More than the user has is refused and changes nothing.
  ASSERT_TRUE(request(reqbody::sendScoreGiftPacket(uid(), "bob", 999999, stored().c_str()),
                      [&] { return answers->gifts.size() == 2; }));
  EXPECT_NE(0, answers->gifts[1]);
  EXPECT_EQ(3800, driver->gold());
}

TEST_F(UserServices, ReliefIsLimitedPerDayAndCountedDown) {
  ASSERT_TRUE(driver->registerAccount("poor", "pw"));
  setFigures("poor", 0, 0);
  ASSERT_TRUE(driver->login("poor", "pw"));
  // Broke again before every claim (a claim lifts the gold above the bankruptcy line).
  for (int i = 0; i < 3; ++i) {
    // Resetting the store leaves the client's figure alone, which is why three grants of 2000 add
    // up to 6000 there.
    setFigures("poor", 0, 0);
    ASSERT_TRUE(request(reqbody::sendGetPCConfigPacket(uid()), [&] { return answers->reliefs.size() == size_t(i + 1); }));
  }
  EXPECT_EQ((std::vector<int>{1, 1, 1}), answers->reliefs);
  // The client adds the relief gold of the configuration to its own figure on every grant.
  EXPECT_EQ(6000, driver->gold());
  // The client's count of claims left is stored under the user id followed by "1"; three grants
  // bring it to 0.
  const std::string key = std::to_string(uid()) + "1";
  EXPECT_EQ(0, zge::UserDefault::getInstance()->getIntegerForKey(key.c_str()));
  // The account is broke again, so the refusal that follows can come from the daily limit and not
  // from having too much gold.
  setFigures("poor", 0, 0);
  ASSERT_TRUE(request(reqbody::sendGetPCConfigPacket(uid()), [&] { return answers->reliefs.size() == 4; }));
  EXPECT_EQ(0, answers->reliefs[3]);
  EXPECT_NE(std::string::npos, answers->reliefText.find("领取完了"));
  EXPECT_EQ(0, zge::UserDefault::getInstance()->getIntegerForKey(key.c_str()));
}

TEST_F(UserServices, ShopSendsTheGiftPackFirstAndTheEndMarkerLast) {
  ASSERT_TRUE(driver->registerAccount("shopper", "pw"));
  for (uint32_t type : {1u, 2u, 6u}) {
    // Without this the end marker of the previous type would still be last in the list and end the
    // next wait at once.
    answers->shop.clear();
    ASSERT_TRUE(request(reqbody::sendGetShopInfoPacket(uid(), type),
                        [&] { return !answers->shop.empty() && answers->shop.back().lResultCode == -1; }));
    // The gift pack, the catalogue, the end marker.
    ASSERT_EQ(2 + standin::LoginServer::shopCatalogue().size(), answers->shop.size()) << type;
    EXPECT_EQ(0, answers->shop.front().lShopType);
    EXPECT_STREQ("超值礼包", answers->shop.front().szName);
    // The gift pack keeps type 0 whatever was asked for, so the requested type first shows at
    // index 1.
    EXPECT_EQ(static_cast<int32_t>(type), answers->shop[1].lShopType);
    EXPECT_EQ(-1, answers->shop.back().lResultCode);
  }
}

TEST_F(UserServices, CouponExchangeNeedsEnoughCoupons) {
  ASSERT_TRUE(driver->registerAccount("saver", "pw"));
  setFigures("saver", 100, 0);
  ASSERT_TRUE(request(reqbody::sendChargePacket(uid(), 1, "", stored().c_str()),
                      [&] { return answers->charges.size() == 1; }));
  EXPECT_NE(0, answers->charges[0]);
  // With 150 coupons at 100 gold each the exchange yields 15000, which joins the 100 already held
  // and leaves no coupons.
  setFigures("saver", 100, 150);
  ASSERT_TRUE(driver->login("saver", "pw"));
  ASSERT_TRUE(request(reqbody::sendChargePacket(uid(), 1, "", stored().c_str()),
                      [&] { return answers->charges.size() == 2; }));
  EXPECT_EQ(0, answers->charges[1]);
  // Gold takes every coupon at the configured rate.
  EXPECT_EQ(100 + 150 * 100, driver->gold());
  EXPECT_EQ(0, driver->user().lCoupons);
}

class PassWatcher : public zge::Ref {
 public:
  PassWatcher() {
    zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(PassWatcher::on), "MSG_UI_ANS_FINDPASS");
  }
  ~PassWatcher() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  void on(zge::Ref* o) {
    auto* p = static_cast<tagGetPassObj*>(o);
    results.push_back(p->result);
    password = p->newPassword;
  }
  std::vector<int> results;
  std::string password;
};

TEST_F(UserServices, PasswordRecoveryGivesAPasswordThatLogsIn) {
  ASSERT_TRUE(driver->registerAccount("forgetful", "old-pw"));
  zge::RefPtr<PassWatcher> w(new PassWatcher());
  w->release();
  ASSERT_TRUE(request(reqbody::findPassword("forgetful", "device"), [&] { return w->results.size() == 1; }));
  EXPECT_EQ(0, w->results[0]);
  EXPECT_EQ(6u, w->password.size());
  // The old password must stop working, not just gain a second one beside it.
  EXPECT_FALSE(driver->login("forgetful", "old-pw"));
  EXPECT_TRUE(driver->login("forgetful", w->password));
  ASSERT_TRUE(request(reqbody::findPassword("nobody", "device"), [&] { return w->results.size() == 2; }));
  EXPECT_NE(0, w->results[1]);
}

TEST_F(UserServices, OffersByType) {
  ASSERT_TRUE(driver->registerAccount("offer", "pw"));
  ASSERT_TRUE(request(reqbody::sendGetCZConfigPacket(uid(), 1), [&] { return answers->offers.size() == 1; }));
  // An unknown type still gets an answer, with its valid flag at 0, so the wait ends normally.
  ASSERT_TRUE(request(reqbody::sendGetCZConfigPacket(uid(), 9), [&] { return answers->offers.size() == 2; }));
  EXPECT_EQ((std::vector<int>{1, 0}), answers->offers);
}

}  // namespace
