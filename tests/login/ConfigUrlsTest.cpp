// The configuration's URLs lead to the web stand-in that is running.
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalUnits.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"

namespace {

class ConfigUrls : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
  void TearDown() override {
    // The driver goes first, while the servers it talks to are still there.
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

TEST_F(ConfigUrls, GameIconAndPictureNameTheWebStandinsPort) {
  standin::Options o;
  // Port 0 lets the system pick a free port; the real numbers are read back after start, which is
  // why the web port is checked to be nonzero.
  o.loginPort = 0;
  ASSERT_TRUE(servers.start(o));
  ASSERT_NE(servers.web(), nullptr);
  const std::string base = "http://127.0.0.1:" + std::to_string(servers.web()->port());
  ASSERT_NE(servers.web()->port(), 0);
  driver.reset(new zvtest::Driver());
  driver->release();  // RefPtr holds the one reference
  // The chosen login port is known only now, and fetchConfig needs it.
  driver->setLoginServer("127.0.0.1", servers.loginPort());
  ASSERT_TRUE(driver->fetchConfig()) << driver->lastError();

  const tagConfigObj own = g_GlobalUnits.getGameConfig(370);
  EXPECT_EQ(std::string(own.iconUrl), base + "/icon.png");
  EXPECT_EQ(std::string(own.downloadUrl), base + "/app.apk");
  EXPECT_EQ(std::string(g_GlobalUnits.m_nszGameGgpic), base + "/gg.png");
  // A second game, 101, gets the same icon address, so the base is not applied to 370 alone.
  EXPECT_EQ(std::string(g_GlobalUnits.getGameConfig(101).iconUrl), base + "/icon.png");
}

TEST(ConfigUrlBase, ALoginServerAloneKeepsTheBareHostAndTrailingSlashesGo) {
  standin::AccountStore accounts;
  standin::LoginServer login(accounts, standin::LoginRules(), 10000);
  EXPECT_EQ(login.webBaseUrl(), "http://127.0.0.1");
  // Both trailing slashes are dropped, so appending "/icon.png" yields a single slash.
  login.setWebBaseUrl("http://127.0.0.1:8123//");
  EXPECT_EQ(login.webBaseUrl(), "http://127.0.0.1:8123");
}

}  // namespace
