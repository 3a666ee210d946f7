// The shop and the account dialogs against the stepped stand-ins: lists, buying, gifts, coupons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TestKit.h"
#include "shop/RechargeItem.h"
#include "shop/RechargeLayer.h"
#include "shop/ZVDaoJuBao.h"
#include "support/Driver.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/ImageButton.h"
#include "support/Fixture.h"
#include "support/StandinSession.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"

namespace {

// Opens the shop and the gift dialog over an empty scene with erin signed in on stepped servers.
// Opening a tab asks for its list, locks the shop and fills a static cache record by record; the
// cells are laid out from it, and a later opening reuses a complete cache. Tests therefore start
// with empty caches and wait for the Complete state before looking for cells. Payments are seen as
// host calls, and their effect is read from both the client and the server's account store.
class ShopStandin : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    RechargeLayer::resetCaches();
    ASSERT_NO_FATAL_FAILURE(zvtest::signInStepped(servers, driver, lines, "erin", "pw-erin"));
    // The plain channel, so that no channel rule moves the tab or caps a price.
    sSDKName = "0";
    is_SDK_Pay = 0;
    is_SMS_Fenfa = 0;
    zge::Scene* scene = zge::Scene::create();
    zge::Director::getInstance()->replaceScene(scene);
    driver->pause(0.1);
  }
  void TearDown() override {
    // Gives back the reference that openShop took, before the driver and the servers go.
    if (shop) shop->release();
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  // Replaces the fixture's shop but does not take the old one off the scene; a test that opens a
  // second shop removes the first itself.
  RechargeLayer* openShop(int tab) {
    if (shop) shop->release();
    shop = RechargeLayer::create();
    // The extra reference keeps the layer valid for the fixture after removeFromParent.
    shop->retain();
    zge::Director::getInstance()->getRunningScene()->addChild(shop, 105);
    shop->showLayer(tab);
    return shop;
  }
  size_t shopRequests() {
    size_t n = 0;
    for (const std::string& l : serverLog) n += l == "467";
    return n;
  }
  std::vector<RechargeItem*> cells() {
    std::vector<RechargeItem*> out;
    // The container may hold other nodes, so only children of the cell type are collected.
    for (zge::Node* n : shop->itemContainer()->getChildren())
      if (auto* c = dynamic_cast<RechargeItem*>(n)) out.push_back(c);
    return out;
  }
  // Null when no cell on the current tab has that name.
  RechargeItem* cellNamed(const std::string& name) {
    for (RechargeItem* c : cells())
      if (name == c->getRechargeData()->szName) return c;
    return nullptr;
  }
  // A copy of the stored account as it is now; call again after a change.
  standin::Account account(const std::string& name) {
    standin::Account a;
    servers.accounts().findByAccount(name, a);
    return a;
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  std::vector<std::string> lines, serverLog;
  RechargeLayer* shop = nullptr;
};

TEST_F(ShopStandin, TheListArrivesWithTheTwelveCharacterCodeAndASecondOpeningSendsNothing) {
  openShop(1);
  EXPECT_TRUE(shop->isLocked());
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  EXPECT_FALSE(shop->isLocked());
  // A reference to the cache itself, not a copy, so it also reflects whatever a second opening
  // does.
  const auto& list = RechargeLayer::cache(1);
  ASSERT_EQ(standin::LoginServer::shopCatalogue().size(), list.size());
  EXPECT_STREQ("P60000060000", list[0]->szProductCode);
  EXPECT_EQ(12u, std::strlen(list[0]->szProductCode));
  EXPECT_EQ(list.size(), cells().size());
  ASSERT_NE(nullptr, RechargeLayer::giftRecord());
  // The 90-fen and the can-buy-0 products are shown, never offered.
  ASSERT_NE(nullptr, cellNamed("9千金币"));
  EXPECT_FALSE(cellNamed("9千金币")->getBuyButton()->isEnabled());
  EXPECT_FALSE(cellNamed("100万金币")->getBuyButton()->isEnabled());
  EXPECT_TRUE(cellNamed("1.5万金币")->getBuyButton()->isEnabled());

  shop->removeFromParent();
  openShop(1);
  // Asking for a list takes the lock, so an unlocked shop right after opening shows that the cache
  // was used.
  EXPECT_FALSE(shop->isLocked());
  EXPECT_EQ(list.size(), cells().size());
  driver->pause(1);
  // Compared with the catalogue, since comparing with list would compare the cache with itself.
  EXPECT_EQ(standin::LoginServer::shopCatalogue().size(), RechargeLayer::cache(1).size());
}

// A list that stops in the middle ends by the time-out, leaves nothing behind and is asked again.
TEST_F(ShopStandin, ADroppedListEndsByTheTimeOutWithoutDuplicatesAndIsAskedAgain) {
  // One list is cut short; the request after the time-out is answered in full.
  servers.login()->faults().dropShopLists = 1;
  openShop(1);
  // One second before the limit the shop must still be locked, and the pause of two seconds below
  // ends one second past it.
  driver->pause(RechargeLayer::kRequestTimeout - 1);
  EXPECT_TRUE(shop->isLocked());
  driver->pause(2);
  EXPECT_FALSE(shop->isLocked());
  EXPECT_EQ(RechargeLayer::CacheState::Empty, RechargeLayer::cacheState(1));
  // Records that came before the break must go too, or the next answer would be appended to them
  // and show products twice.
  EXPECT_TRUE(RechargeLayer::cache(1).empty());

  shop->removeFromParent();
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  EXPECT_EQ(standin::LoginServer::shopCatalogue().size(), RechargeLayer::cache(1).size());
  EXPECT_EQ(RechargeLayer::cache(1).size(), cells().size());
}

// Records of a list nobody asked for neither grow a cache nor lay out into the current tab.
TEST_F(ShopStandin, OnlyTheRequestedListGrowsAndOnlyTheCurrentTabLaysOut) {
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  const size_t shown = cells().size();
  // Each stray list is a record with code 1 followed by a notice with code -1. Type 6 belongs to a
  // tab that was not asked for; type 1, further down, is the current tab, whose list is already
  // complete.
  tagCZCITYResult stray;
  stray.lResultCode = 1;
  stray.lShopType = 6;
  stray.lPrice = 600;
  // Observers get the address of a local that is changed for the next notice, so they must be done
  // with it when the call returns.
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SHOP", &stray);
  stray.lResultCode = -1;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SHOP", &stray);
  EXPECT_TRUE(RechargeLayer::cache(6).empty());
  stray.lShopType = 1;
  stray.lResultCode = 1;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SHOP", &stray);
  stray.lResultCode = -1;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SHOP", &stray);
  EXPECT_EQ(standin::LoginServer::shopCatalogue().size(), RechargeLayer::cache(1).size());
  EXPECT_EQ(shown, cells().size());
}

TEST_F(ShopStandin, BuyingSixtyThousandGoldRaisesTheGoldByExactlySixtyThousand) {
  // Connects the host's payment to the login server, so that a recharge call leads to gold on the
  // account.
  host()->setPaymentHandler(servers.login()->paymentOrders());
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  // Both sides are remembered: the client's own figure and the stored one must rise by the same
  // amount.
  const int32_t before = driver->gold();
  const int32_t storeBefore = account("erin").gold;
  RechargeItem* cell = cellNamed("6万金币");
  ASSERT_NE(nullptr, cell);
  host()->clearCalls();
  ASSERT_TRUE(zge::tapNode(cell->getBuyButton()));
  const zjava::JavaCall* pay = host()->lastCall("recharge");
  ASSERT_NE(nullptr, pay);
  EXPECT_EQ("1", pay->args[0]);  // the SMS tab pays kind 1
  EXPECT_EQ("370", pay->args[1]);
  EXPECT_EQ("P60000060000", pay->args[4]);
  EXPECT_TRUE(shop->isLocked());
  // Waits for any change rather than for the right sum, so a wrong amount fails in the comparison
  // below with its value shown.
  ASSERT_TRUE(driver->pump([&] { return driver->gold() != before; }, 10)) << zge::dumpScene();
  EXPECT_EQ(before + 60000, driver->gold());
  EXPECT_EQ(storeBefore + 60000, account("erin").gold);
  // The purchase lock is timed and may outlast the arrival of the gold.
  driver->pause(3);
  EXPECT_FALSE(shop->isLocked());
}

// Sub-yuan and not-for-sale products never reach the payment, however the button is pressed.
TEST_F(ShopStandin, SubYuanAndCanBuyZeroAreNeverPaid) {
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  host()->clearCalls();
  for (const char* name : {"9千金币", "100万金币"}) {
    RechargeItem* cell = cellNamed(name);
    ASSERT_NE(nullptr, cell);
    zge::tapNode(cell->getBuyButton());
    // The button is disabled and could swallow the tap, so the handler is also called directly: it
    // has to refuse by itself.
    shop->buyClickCallBack(cell->getBuyButton());
  }
  EXPECT_EQ(0, host()->countCalls("recharge"));
  // A product that may be bought does reach the payment, which shows that the zero count above is
  // not due to calls going unrecorded. The price is passed in yuan.
  RechargeItem* cell = cellNamed("1.5万金币");
  ASSERT_NE(nullptr, cell);
  zge::tapNode(cell->getBuyButton());
  ASSERT_NE(nullptr, host()->lastCall("recharge"));
  EXPECT_EQ(1.5f, std::stof(host()->lastCall("recharge")->args[3]));
}

// The timed purchase lock also ends at the payment's finish notice.
TEST_F(ShopStandin, ThePurchaseLockEndsAtTheFinishNotice) {
  host()->setYunYingShang(1);
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  zge::tapNode(cellNamed("6万金币")->getBuyButton());
  ASSERT_TRUE(shop->isLocked());
  EXPECT_NE(nullptr, zge::findByText("支付进行中，请耐心等待!"));
  driver->pause(1);
  // Still locked after a second, so the release below comes from the notice and not from the
  // timer.
  EXPECT_TRUE(shop->isLocked());
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_SMSUPLOAD_FINISH");
  EXPECT_FALSE(shop->isLocked());
}

// The can-buy of each gift record sets the buy-now button, both ways.
TEST_F(ShopStandin, TheBuyNowButtonFollowsEachGiftRecord) {
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  EXPECT_TRUE(shop->buyNowButton()->isEnabled());
  // A copy, so that changing can-buy here does not touch the shop's stored record.
  tagCZCITYResult gift = *RechargeLayer::giftRecord();
  gift.lCanBuy = 0;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SHOP", &gift);
  EXPECT_FALSE(shop->buyNowButton()->isEnabled());
  gift.lCanBuy = 1;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LOGIN_SHOP", &gift);
  EXPECT_TRUE(shop->buyNowButton()->isEnabled());
}

// The gift title takes touches with the buy-now button, under any message box over the shop.
TEST_F(ShopStandin, TheGiftTitleLiesUnderDialogHosts) {
  openShop(1);
  driver->pause(0.1);
  // A lower number is asked first, so -201 gives way to a dialog host at a lower one, such as the
  // -1024 used in the last test.
  EXPECT_EQ(-201, shop->giftTitle()->getTouchPriority());
}

// A gift between two stand-in accounts moves the fixed amount once.
TEST_F(ShopStandin, AGiftMovesTheAmountOnceBetweenTwoAccounts) {
  ASSERT_TRUE(driver->registerAccount("fred", "pw-fred"));
  // The client has to be erin again, because the gift is taken from the account that is signed in.
  ASSERT_TRUE(driver->login("erin", "pw-erin"));
  servers.accounts().modify(account("erin").userId, [](standin::Account& a) {
    // Far more than the gift, so the balance cannot be the reason for a refusal.
    a.gold = 5000000;
    return true;
  });
  const int32_t fredBefore = account("fred").gold;
  ZVDaoJuBao* gift = ZVDaoJuBao::create();
  zge::Director::getInstance()->getRunningScene()->addChild(gift, 104);
  gift->showLayer();
  driver->pause(0.5);
  zge::typeInto(gift->firstBox(), "fred");
  zge::typeInto(gift->secondBox(), "fred");
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("ro_qdzs.png")));
  ASSERT_TRUE(driver->pump([&] { return account("fred").gold != fredBefore; }, 5));
  // A second transfer sent by mistake would arrive within this second and spoil both sums.
  driver->pause(1);
  EXPECT_EQ(fredBefore + ZVDaoJuBao::kGiftAmount, account("fred").gold);
  EXPECT_EQ(5000000 - ZVDaoJuBao::kGiftAmount, account("erin").gold);
  EXPECT_FALSE(ZVDaoJuBao::isShowed);
}

// The gold exchange turns every coupon into gold at the configured rate, in 64 bits.
TEST_F(ShopStandin, TheGoldExchangeConvertsEveryCoupon) {
  const uint32_t uid = account("erin").userId;
  servers.accounts().modify(uid, [](standin::Account& a) {
    a.coupons = 250;
    a.gold = 1000;
    return true;
  });
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  // The packet is sent without any dialog, so the connection has to be opened here first.
  ASSERT_TRUE(d->connectLoginServer());
  d->sendChargePacket(1, "");
  ASSERT_TRUE(driver->pump([&] { return account("erin").coupons == 0; }, 5));
  // At a rate of 100, for example, this would be 1000 + 25,000 = 26,000.
  EXPECT_EQ(1000 + 250 * servers.login()->rules().goldPerCoupon, account("erin").gold);
}

}  // namespace

namespace {

// Opened over a framed dialog (a host at -1024 takes every touch above it), the shop still
// takes its own taps: its handlers move above the topmost host.
TEST_F(ShopStandin, AShopOverAFramedDialogTakesItsTaps) {
  // The dialog is shown before the shop, so the shop has to find it there and place its own
  // handlers above it.
  ModelDialog* host = ModelDialog::create(-1024);
  zge::Layer* content = zge::Layer::create();
  host->addChild(content);
  host->show(99999);
  driver->pause(0.5);
  openShop(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  driver->pause(0.5);
  // A tap on another tab's button proves that touches arrive, since the current tab changes only
  // if the shop gets them.
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("rec_btn_wx1.png")));
  EXPECT_EQ(RT_WEIXIN, shop->currentTab());
  // The dialog underneath must not have acted on the same touch.
  EXPECT_FALSE(host->isDismissed());
}

}  // namespace
