// The card tab's page, the bank-card lock, the prepaid-card pop-up and the recharge screens that
// nothing opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GlobalUnits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TestKit.h"
#include "shop/KVLRechargeLayer.h"
#include "shop/RechargeCardDialog.h"
#include "shop/RechargeItem.h"
#include "shop/RechargeLayer.h"
#include "shop/RechargeTipsDialog.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"

namespace {

// Registers and signs in a player on a stepped login server that has no web server beside it, then
// opens the shop's lesser-used pages over an empty scene. Payments and web pages show up as calls
// recorded by host(), so tests clear that record just before the step they examine. The channel
// settings, the user data and the shop's lists are global and outlive a screen, which is why SetUp
// sets or clears them before a shop opens. The plain TEST cases call static functions and use none
// of this.
class OldScreens : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    // The lists are cached statically per tab; one left by an earlier test would let a tab open
    // without asking the server.
    RechargeLayer::resetCaches();
    standin::Options o;
    // Port 0 lets the system pick a free port; the driver is given the real one through
    // loginPort() below.
    o.loginPort = 0;
    o.startWeb = false;
    o.stepped = true;
    ASSERT_TRUE(servers.start(o));
    driver.reset(new zvtest::Driver());
    // The smart pointer holds its own reference, so the one that came with new is given up here
    // and reset() can free the driver.
    driver->release();
    // The servers advance by the driver's own time steps, so waits here follow stepped time and
    // not the clock.
    driver->setPace(zvtest::Driver::Pace::Stepped, [this](double dt) { servers.step(dt); });
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->fetchConfig());
    ASSERT_TRUE(driver->registerAccount("hank", "pw-hank1"));
    ASSERT_TRUE(driver->login("hank", "pw-hank1"));
    // Set before any shop opens, because tabs and payment depend on the channel.
    sSDKName = "0";
    is_SDK_Pay = is_SMS_Fenfa = 0;
    zge::Director::getInstance()->replaceScene(zge::Scene::create());
    driver->pause(0.1);
  }
  void TearDown() override {
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  RechargeLayer* openShop() {
    RechargeLayer* shop = RechargeLayer::create();
    zge::Director::getInstance()->getRunningScene()->addChild(shop, 105);
    return shop;
  }
  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

// The account name is one query value: '&' or a blank cannot start another parameter.
TEST_F(OldScreens, TheCardPageEncodesTheAccountName) {
  std::strcpy(g_GlobalUnits.getGolbalUserData()->szAccount, "a b&c=d");
  g_GlobalUnits.m_nFeatureWord = FEATURE_SHOP_CARD;
  RechargeLayer* shop = openShop();
  host()->clearCalls();
  shop->showLayer(1);
  const zjava::JavaCall* web = host()->lastCall("openHttpWeb");
  ASSERT_NE(nullptr, web);
  EXPECT_NE(std::string::npos, web->args[0].find("/shenzhoufu/shenzhoufu.asp?userid=")) << web->args[0];
  EXPECT_NE(std::string::npos, web->args[0].find("&username=a%20b%26c%3Dd")) << web->args[0];
  // Tab 1 was asked for, but the feature word holds only the card bit, so the shop falls back to
  // tab 0.
  EXPECT_EQ(0, shop->currentTab());
  EXPECT_TRUE(shop->isLocked());
  // No list is awaited on this page, so the lock has to run out by time.
  driver->pause(5.5);
  EXPECT_FALSE(shop->isLocked());
}

TEST_F(OldScreens, BuyingOnTheBankCardTabTakesTheTwoSecondLock) {
  RechargeLayer* shop = openShop();
  shop->showLayer(3);
  // The buy button exists only once its record has arrived, so the list must be complete before
  // the search by name.
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(3) == RechargeLayer::CacheState::Complete; }, 5));
  zge::Node* buy = zge::findByName("buy:6万金币");
  ASSERT_NE(nullptr, buy);
  ASSERT_TRUE(zge::tapNode(buy));
  ASSERT_NE(nullptr, host()->lastCall("recharge"));
  // The bank-card tab pays as kind 0.
  EXPECT_EQ("0", host()->lastCall("recharge")->args[0]);
  EXPECT_TRUE(shop->isLocked());
  // Just past the two seconds, to let the lock run out.
  driver->pause(2.2);
  EXPECT_FALSE(shop->isLocked());
}

// The card buttons ask only for a list that is not cached, and a card is never paid before its
// form is typed.
TEST_F(OldScreens, TheCardPopUpUsesTheCacheAndBuyingThereOpensTheFormWithoutPaying) {
  RechargeLayer* shop = openShop();
  shop->showLayer(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(1) == RechargeLayer::CacheState::Complete; }, 5));
  // Opens the card pop-up, which asks for list 4. The first tap below asks for list 5, and the
  // second goes back to list 4, by then cached.
  shop->initChongZhiKa(nullptr, 0);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(4) == RechargeLayer::CacheState::Complete; }, 5));
  const size_t phoneCards = RechargeLayer::cache(4).size();
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("rec_btn_yxk1.png")));
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::cacheState(5) == RechargeLayer::CacheState::Complete; }, 5));
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("rec_btn_hfk1.png")));
  EXPECT_FALSE(shop->isLocked());  // built from the cache, nothing asked
  // Any record still on its way would be appended during this second and change the count.
  driver->pause(1);
  EXPECT_EQ(phoneCards, RechargeLayer::cache(4).size());
  host()->clearCalls();
  zge::Node* buy = zge::findByName("buy:6万金币");
  ASSERT_NE(nullptr, buy);
  zge::tapNode(buy);
  // Checked at once after the tap, while the search below waits for the form that the tap opens
  // instead.
  EXPECT_EQ(0, host()->countCalls("recharge"));
  driver->pause(1);
  EXPECT_NE(nullptr, zge::findNode([](zge::Node* n) { return dynamic_cast<RechargeCardDialog*>(n) != nullptr; }));
}

TEST_F(OldScreens, ThePhoneCardFormPicksADenomination) {
  RechargeCardDialog* form = RechargeCardDialog::create(RCDT_PHONE);
  form->show();
  driver->pause(1);
  ASSERT_NE(nullptr, zge::findByText("电话卡充值"));
  // The form's input bars share one class, so the denomination bar is told apart by its
  // placeholder. The casts further down rely on this test of the type.
  zge::Node* bar = zge::findNode([](zge::Node* n) {
    auto* b = dynamic_cast<RechargeCardInputBar*>(n);
    return b && b->editBox()->getPlaceHolder() == "请点击选择面额";
  });
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(zge::tapNode(static_cast<RechargeCardInputBar*>(bar)->chooser()));
  driver->pause(0.2);
  ASSERT_TRUE(zge::tapNode(zge::findByName("30元")));
  EXPECT_EQ("30元", static_cast<RechargeCardInputBar*>(bar)->getText());
}

// The buy button carries the sort number: the option is found by it, never by position.
TEST(OldRechargeRules, TheOptionIsFoundBySortNumber) {
  std::vector<tagRechargeConfigObj> options(3);
  options[0].sortNumber = 5;
  options[0].rechargeMoney = 10;
  options[1].sortNumber = 2;
  options[1].rechargeMoney = 2;
  options[2].sortNumber = 9;
  options[2].rechargeMoney = 30;
  // The sort numbers are 5, 2 and 9, so 2 finds the second entry and not the one at index 2, which
  // would cost 30.
  ASSERT_NE(nullptr, KVLRechargeLayer::findOption(options, 2));
  EXPECT_EQ(2, KVLRechargeLayer::findOption(options, 2)->rechargeMoney);
  EXPECT_EQ(30, KVLRechargeLayer::findOption(options, 9)->rechargeMoney);
  EXPECT_EQ(nullptr, KVLRechargeLayer::findOption(options, 3));
  // Zero is a valid index but nobody's sort number, so it finds nothing.
  EXPECT_EQ(nullptr, KVLRechargeLayer::findOption(options, 0));
  EXPECT_EQ(nullptr, KVLRechargeLayer::findOption({}, 1));
}

TEST(OldRechargeRules, LevelPictures) {
  // Equal first and second arguments select the _ss picture, and a second argument of 9 gives an
  // empty name instead of a picture.
  EXPECT_EQ("rech_sd_ss.png", KVLRechargeLayer::getUserLevelLabel(3, 3, 1));
  EXPECT_EQ("rech_sd4.png", KVLRechargeLayer::getUserLevelLabel(3, 4, 1));
  EXPECT_EQ("rech_sd6_n.png", KVLRechargeLayer::getUserLevelLabel(3, 6, 1));
  EXPECT_EQ("rech_sd7_v.png", KVLRechargeLayer::getUserLevelLabel(3, 7, 2));
  EXPECT_EQ("", KVLRechargeLayer::getUserLevelLabel(3, 9, 2));
}

TEST_F(OldScreens, TheOldScreenBuysTheOptionOfItsSortNumber) {
  g_GlobalUnits.m_rechargeConfigs.clear();
  tagRechargeConfigObj a, b;
  // The first entry carries sort number 7 and the second carries 1, so the menu item with tag 1
  // has to lead to the 2-yuan option with code Z1.
  a.sortNumber = 7;
  a.rechargeMoney = 30;
  a.rechargeGold = 300000;
  std::memcpy(a.rechargeCode, "Z3", 2);
  b.sortNumber = 1;
  b.rechargeMoney = 2;
  b.rechargeGold = 20000;
  std::memcpy(b.rechargeCode, "Z1", 2);
  g_GlobalUnits.m_rechargeConfigs = {a, b};
  KVLRechargeLayer* old = KVLRechargeLayer::create();
  zge::Director::getInstance()->getRunningScene()->addChild(old, 100);
  old->showLayer();
  driver->pause(1);
  // Searched only below the old screen, since tag 1 may be used elsewhere in the scene.
  zge::Node* second = zge::findNode([](zge::Node* n) { return dynamic_cast<zge::MenuItem*>(n) && n->getTag() == 1; }, old);
  ASSERT_NE(nullptr, second);
  host()->clearCalls();
  ASSERT_TRUE(zge::tapNode(second));
  const zjava::JavaCall* pay = host()->lastCall("recharge");
  ASSERT_NE(nullptr, pay);
  EXPECT_EQ("Z1", pay->args[4]);
  // Compared as a number, so the way the price is written, 2 or 2.00, does not matter.
  EXPECT_EQ(2.0f, std::stof(pay->args[3]));
}

TEST_F(OldScreens, TheTipsBoxStaysUntilAButtonClosesIt) {
  RechargeTipsDialog* tips = RechargeTipsDialog::create("首充送礼", "老用户九折");
  tips->show();
  EXPECT_TRUE(RechargeTipsDialog::isShowed);
  // Long enough to show that the box does not close by itself.
  driver->pause(8);
  ASSERT_NE(nullptr, zge::findByText("首充送礼"));
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("UIMessageBox_btn_know.png")));
  // The flag is checked only after the closing has had a second to finish.
  driver->pause(1);
  EXPECT_FALSE(RechargeTipsDialog::isShowed);
}

}  // namespace
