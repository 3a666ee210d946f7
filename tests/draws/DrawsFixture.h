// A logged-in client with the stand-ins on loopback (the web services over the login server's
// account store) and the draws' switches reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "platform/engine/Director.h"
#include "platform/engine/Http.h"
#include "platform/engine/Node.h"
#include "platform/engine/Storage.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"
#include "tools/standin/web/DrawRoutes.h"
#include "zv_net/GC_SocketConnector.h"

namespace drawstest {

class DrawsTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zvstandin::webroutes::setDrawShape(zvstandin::webroutes::DrawShape::Normal);
    zvstandin::webroutes::setClaimShape(zvstandin::webroutes::ClaimShape::Normal);
    startClient();
    iSocketPort = 0;
    standin::Options o;
    o.loginPort = 0;
    ASSERT_TRUE(servers.start(o));
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, servers.web()->baseUrl());
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    driver.reset(new zvtest::Driver());
    driver->release();
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->fetchConfig());
    ASSERT_TRUE(driver->registerAccount("drawer", "pw"));
    ASSERT_TRUE(driver->login("drawer", "pw"));
    g_GlobalUnits.m_nFeatureWord = FEATURE_GOLD_DRAW | FEATURE_ROUNDS_DRAW | FEATURE_DAILY_DRAW;
    sSDKName = "zvdemo";
    // The dialogs sit on whatever scene runs; a plain one keeps the lobby's own pop-ups away.
    zge::Director::getInstance()->replaceScene(zge::Scene::create());
    zvtest::pumpFrames([] { return false; }, 0.05);
  }
  void TearDown() override {
    zvstandin::webroutes::setDrawShape(zvstandin::webroutes::DrawShape::Normal);
    zvstandin::webroutes::setClaimShape(zvstandin::webroutes::ClaimShape::Normal);
    driver.reset();
    zge::HttpClient::install(nullptr);
    servers.stop();
    ZvTest::TearDown();
  }

  uint32_t userId() const { return g_GlobalUnits.getGolbalUserData()->dwUserID; }
  int32_t accountGold() {
    standin::Account a;
    EXPECT_TRUE(servers.accounts().findById(userId(), a));
    return a.gold;
  }
  void setAccountGold(int32_t gold) {
    ASSERT_TRUE(servers.accounts().modify(userId(), [&](standin::Account& a) {
      a.gold = gold;
      return true;
    }));
    g_GlobalUnits.getGolbalUserData()->lGold = gold;
  }
  std::string drawUrl(int type) const {
    return CGlobalUnits::serviceUrl(kOperatorHostKey, "/gameyw/getgiftbyuid1.asp?userid=" + std::to_string(userId()) +
                                                          "&type=" + std::to_string(type));
  }
  // Steps frames until done (HTTP on the real clock meanwhile) or the seconds are up.
  bool until(const std::function<bool()>& done, double seconds = 15) { return zvtest::pumpFrames(done, seconds); }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

}  // namespace drawstest
