// The gift pack's holiday banner: downloaded from the web stand-in once per screen, shown at the
// top right, and ignored when it arrives after the screen has gone.
#include <gtest/gtest.h>

#include <string>

#include "core/DownLoadFileManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "shop/RechargeLayer.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"

namespace {

class HolidayBanner : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    RechargeLayer::resetCaches();
    standin::Options o;
    o.loginPort = 0;
    o.stepped = true;
    ASSERT_TRUE(servers.start(o));
    ASSERT_NE(nullptr, servers.web());
    const std::string png = zge::FileUtils::getInstance()->getStringFromFile(
        zge::FileUtils::getInstance()->fullPathForFilename("shop.png"));
    ASSERT_FALSE(png.empty());
    servers.web()->setBytes("/shop/holiday.png", png, "image/png");
    driver.reset(new zvtest::Driver());
    driver->release();
    driver->setPace(zvtest::Driver::Pace::Stepped, [this](double dt) { servers.step(dt); });
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->fetchConfig());
    ASSERT_TRUE(driver->registerAccount("ivy", "pw-ivy12"));
    ASSERT_TRUE(driver->login("ivy", "pw-ivy12"));
    zge::Director::getInstance()->replaceScene(zge::Scene::create());
    driver->pause(0.1);
  }
  void TearDown() override {
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  bool realTime(const std::function<bool()>& done) {
    return zvtest::pumpRealTime([this] { driver->frame(); }, done, 10);
  }
  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

TEST_F(HolidayBanner, TheBannerIsShownOnceItArrives) {
  RechargeLayer* shop = RechargeLayer::create();
  zge::Director::getInstance()->getRunningScene()->addChild(shop, 105);
  shop->showLayer(1);
  ASSERT_TRUE(realTime([&] { return shop->holidaySprite() != nullptr; }));
  EXPECT_EQ(1u, servers.web()->requestCount("/shop/holiday.png"));
  const zge::Vec2 a = shop->holidaySprite()->getAnchorPoint();
  EXPECT_EQ(1.0f, a.x);
  EXPECT_EQ(1.0f, a.y);
}

// The screen goes while the picture is on its way: the answer reaches nobody.
TEST_F(HolidayBanner, ABannerAfterTheScreenClosedIsIgnored) {
  RechargeLayer* shop = RechargeLayer::create();
  zge::Director::getInstance()->getRunningScene()->addChild(shop, 105);
  shop->showLayer(1);
  ASSERT_TRUE(driver->pump([] { return RechargeLayer::giftRecord() != nullptr; }, 5));
  shop->removeFromParent();
  driver->frame();
  ASSERT_TRUE(realTime([&] { return servers.web()->requestCount("/shop/holiday.png") == 1; }));
  // The answer is served (and the waiting list emptied) with the screen gone.
  ASSERT_TRUE(realTime([] { return DownLoadFileManager::instance()->waitingCount("holiday") == 0; }));
  for (int i = 0; i < 5; ++i) driver->frame();
  EXPECT_EQ(nullptr, zge::findByName("RechargeLayer"));
}

}  // namespace
