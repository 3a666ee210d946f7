// The payment path against the stand-ins: an offer from 4/458, the Java part's payment, the order,
// 4/469 and the gold it credits; a second tap never makes a second order.
#include <gtest/gtest.h>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/TestKit.h"
#include "shop/UIGiftDlg.h"
#include "support/Fixture.h"
#include "support/StandinSession.h"
#include "tools/driver/Driver.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/RequestBodies.h"

namespace {

// Keeps the last offer record and counts the finished payments.
class Answers : public zge::Ref {
 public:
  // Subscribes on construction, so the object must exist before the first request is sent or its
  // answer goes unseen.
  Answers() {
    auto* nc = zge::NotificationCenter::getInstance();
    nc->addObserver(this, callfuncO_selector(Answers::onOffer), "MSG_UI_ANS_CHARGECONFIG");
    nc->addObserver(this, callfuncO_selector(Answers::onFinish), "MSG_UI_ANS_CHARGEFINISH");
    nc->addObserver(this, callfuncO_selector(Answers::onLevel), "MSG_UI_ANS_LEVEL");
  }
  // Pairs with the constructor, so that no message reaches a destroyed object.
  ~Answers() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  // The RefPtr takes its own reference, which keeps the record usable after the message has been
  // handled.
  void onOffer(zge::Ref* o) { offer.reset(static_cast<tagGetCZinfoResultObj*>(o)); }
  void onFinish(zge::Ref* o) {
    ++finished;
    lastText = static_cast<tagPCLevelReusltObj*>(o)->text;
  }
  // Results are kept in order of arrival. Any result other than 1 is stored as -1, so a request
  // without a level change still adds an entry that a test can wait for.
  void onLevel(zge::Ref* o) {
    auto* r = static_cast<tagPCLevelReusltObj*>(o);
    levels.push_back(r->result == 1 ? r->kind : -1);
  }
  zge::RefPtr<tagGetCZinfoResultObj> offer;
  int finished = 0;
  std::string lastText;
  std::vector<int> levels;
};

class PaymentPath : public zvtest::ZvTest {
 protected:
  // The order matters: the client runs before the driver attaches, the observers are in place
  // before any request, and the account is logged in last, once the payment handler is set.
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    ASSERT_TRUE(zvtest::startStandinDriver(servers, driver));
    answers.reset(new Answers());
    // The new object starts with one reference and reset added another; giving the first back
    // leaves answers as the only owner.
    answers->release();
    host()->setPaymentHandler(servers.login()->paymentOrders());
    ASSERT_TRUE(driver->registerAccount("payer", "pw"));
    ASSERT_TRUE(driver->login("payer", "pw"));
  }
  void TearDown() override {
    // The handler comes from the login server, so it is removed before the servers stop.
    host()->setPaymentHandler(nullptr);
    answers.reset();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  bool send(const RequestBody& r) { return zvtest::sendOnFreshSocket(r); }
  // Reads the balance on the server's side, to be compared with what the client believes.
  standin::Account account() {
    standin::Account a;
    servers.accounts().findById(driver->user().dwUserID, a);
    return a;
  }
  uint32_t uid() const { return driver->user().dwUserID; }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  zge::RefPtr<Answers> answers;
};

TEST_F(PaymentPath, GiftPackBoughtByTwoTapsPaysOnceAndCreditsThePackExactly) {
  ASSERT_TRUE(send(reqbody::sendGetCZConfigPacket(uid(), 31)));
  ASSERT_TRUE(driver->pump([&] { return answers->offer.get() != nullptr; }, 10));
  tagGetCZinfoResultObj* offer = answers->offer.get();
  ASSERT_EQ(1, offer->valid);
  // These figures are copied out now because the test drops the offer record before the payment is
  // made.
  const int32_t packGold = offer->gold + offer->bonusGold;
  const int32_t packCoupons = offer->coupons;
  const int32_t goldBefore = driver->gold();
  const int32_t couponsBefore = driver->user().lCoupons;

  zge::Scene* scene = zge::Scene::create();
  zge::Director::getInstance()->replaceScene(scene);
  driver->frame();
  DialogArgs args;
  args.kind = 100;
  args.record = offer;
  zge::Node* d = DialogRegistry::create("UIGiftDlg", args);
  ASSERT_NE(nullptr, d);
  scene->addChild(d, 103);
  // From here on the test holds no reference, so the dialog has to keep the record alive itself if
  // it still needs it.
  answers->offer.reset();
  // The condition is never true, so this runs for the full time and lets the dialog open before
  // its button is looked up.
  driver->pump([] { return false; }, 1.5);
  zge::Node* buy = zge::findByName("buy", scene);
  ASSERT_NE(nullptr, buy);
  const zge::Vec2 at = zge::worldCenter(buy);
  zge::tapAt(at);
  // The second tap follows at the same spot with no pump in between, before the first payment can
  // have been answered.
  zge::tapAt(at);
  ASSERT_TRUE(driver->pump([&] { return answers->finished == 1; }, 10));
  // A second payment would arrive a little later than the first; without this wait the counts
  // below could be read too early.
  driver->pump([] { return false; }, 0.5);
  EXPECT_EQ(1u, servers.login()->orderCount());
  EXPECT_EQ(1, answers->finished);
  EXPECT_EQ(goldBefore + packGold, driver->gold());
  EXPECT_EQ(couponsBefore + packCoupons, driver->user().lCoupons);
  // Client and server must agree on the balance, not merely both have grown.
  EXPECT_EQ(account().gold, driver->gold());
  EXPECT_EQ(1, host()->countCalls("recharge"));
}

// Only the first callback for the 6 yuan order pays. Repeating it, naming an order made with 1
// yuan for the same code, and naming a number that was never issued all leave the balance
// unchanged.
TEST_F(PaymentPath, RepeatedUnknownForeignAndWrongAmountOrdersCreditNothing) {
  const std::string good = servers.login()->makeOrder(uid(), 6.0f, "E");
  const std::string wrong = servers.login()->makeOrder(uid(), 1.0f, "E");
  ASSERT_FALSE(good.empty());
  const int32_t start = account().gold;
  struct Case {
    std::string order;
    int32_t gain;
  } cases[] = {{good, 88000}, {good, 0}, {wrong, 0}, {"999999", 0}};
  // Refused callbacks are answered too, so the count of finished payments must rise by one per
  // case; waiting for the exact number ties each answer to its own request.
  int answered = 0;
  for (const Case& c : cases) {
    const int32_t before = account().gold;
    ASSERT_TRUE(send(reqbody::sendSMSCallBackPacket(uid(), c.order.c_str())));
    ++answered;
    ASSERT_TRUE(driver->pump([&] { return answers->finished == answered; }, 5)) << c.order;
    EXPECT_EQ(before + c.gain, account().gold) << c.order;
    // The answer carries the real balance, refused or not: the client's gold follows the server's.
    EXPECT_EQ(account().gold, driver->gold()) << c.order;
  }
  EXPECT_EQ(start + 88000, account().gold);
  // The callbacks neither add nor remove orders: the two made above are still there.
  EXPECT_EQ(2u, servers.login()->orderCount());
}

TEST_F(PaymentPath, LevelResultComparesWithTheLevelAtTheLastRequest) {
  // Login at 5000 gold (level 2 with the default thresholds).
  auto setGold = [&](int32_t gold) {
    // Changes the gold on the server only; the client learns of it through the next level request.
    servers.accounts().modify(uid(), [&](standin::Account& a) {
      a.gold = gold;
      return true;
    });
  };
  // Rising from 5000 to 25000 gives kind 2. The same 25000 again gives -1, because the level is
  // compared with the one at the previous request and not with the one at login. Falling to 6000
  // gives kind 1, and falling to 500 gives kind 0.
  const int32_t golds[] = {25000, 25000, 6000, 500};
  const int kinds[] = {2, -1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    setGold(golds[i]);
    ASSERT_TRUE(send(reqbody::sendLevelConfigPacket(uid(), 2)));
    // One entry per request, so the size shows that this round's answer has come.
    ASSERT_TRUE(driver->pump([&] { return answers->levels.size() == size_t(i + 1); }, 10));
    EXPECT_EQ(kinds[i], answers->levels[i]) << golds[i];
  }
}

TEST_F(PaymentPath, OffersDifferByType) {
  std::vector<std::string> codes;
  for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 31u, 32u, 33u}) {
    // Without this the wait below would end at once on the record of the previous type.
    answers->offer.reset();
    ASSERT_TRUE(send(reqbody::sendGetCZConfigPacket(uid(), type)));
    ASSERT_TRUE(driver->pump([&] { return answers->offer.get() != nullptr; }, 10));
    EXPECT_EQ(1, answers->offer->valid) << type;
    EXPECT_GE(answers->offer->price, 1) << type;
    codes.push_back(answers->offer->code);
  }
  // unique only finds equal neighbours, so the codes are sorted first; getting the end back means
  // that no two types share a code.
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes.end(), std::unique(codes.begin(), codes.end()));
  EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), "JJ"));
}

}  // namespace
