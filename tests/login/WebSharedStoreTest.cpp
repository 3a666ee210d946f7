// The web services and the login server keep one account store: gold won at a web draw is the
// gold the next login reports.
#include <gtest/gtest.h>

#include <memory>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "core/ReplyReader.h"
#include "platform/engine/Http.h"
#include "platform/engine/Storage.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"
#include "zv_net/GC_SocketConnector.h"

namespace {

struct Waiter : zge::Ref {
  int done = 0;
  void onDone(zge::Ref*) { ++done; }
};

class WebSharedStoreTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    iSocketPort = 0;
    standin::Options o;
    // Port 0 lets the system pick a free port, so the driver can be given its login address only
    // after the servers have started.
    o.loginPort = 0;
    o.database = storage() + "accounts.db";
    ASSERT_TRUE(servers.start(o));
    ASSERT_NE(servers.web(), nullptr);
    // Service addresses are built from this stored host, so it must be set before the first fetch.
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, servers.web()->baseUrl());
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    driver.reset(new zvtest::Driver());
    driver->release();
    driver->setLoginServer("127.0.0.1", servers.loginPort());
  }
  void TearDown() override {
    zge::HttpClient::install(nullptr);
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  // Runs one download to its end and returns the parsed reply. The callback only counts; the
  // content is read from the cache under the same address. A timeout is recorded as a non-fatal
  // failure, so callers still check ok() themselves.
  webreply::Reply fetch(const std::string& path) {
    Waiter w;
    const std::string url = CGlobalUnits::serviceUrl(kOperatorHostKey, path);
    DownLoadFileManager::instance()->downLoadFile(url, &w, callfuncO_selector(Waiter::onDone));
    EXPECT_TRUE(zvtest::pumpFrames([&] { return w.done > 0; }, 10)) << path;
    return webreply::readCachedReply(url);
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
};

TEST_F(WebSharedStoreTest, GoldWonAtTheWebIsWhatTheNextLoginReports) {
  ASSERT_TRUE(driver->registerAccount("alice", "pw-123")) << driver->lastError();
  ASSERT_TRUE(driver->login("alice", "pw-123")) << driver->lastError();
  const uint32_t id = driver->user().dwUserID;
  const int32_t before = driver->gold();

  // The prize takes two requests: this draw returns an id in card8, and the claim below pays out
  // that id.
  webreply::Reply deal = fetch("/gameyw/getgiftbyuid1.asp?userid=" + std::to_string(id) + "&type=1&level=1&slevel=1");
  ASSERT_TRUE(deal.ok());
  const Json::Value* card8 = webreply::objectMember(deal.root, "card8");
  ASSERT_NE(card8, nullptr);
  ASSERT_EQ(webreply::intMember(*card8, "flag"), 1);
  auto prize = webreply::numberMember(*card8, "id", 1, INT64_MAX);
  ASSERT_TRUE(prize);
  webreply::Reply claim = fetch("/gameyw/updategift.asp?type=1&id=" + std::to_string(*prize));
  ASSERT_TRUE(claim.ok());
  const Json::Value* result = webreply::objectMember(claim.root, "result");
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(webreply::textMember(*result, "stats"), std::optional<std::string>("ok"));
  // The balances are applied to a copy, so the driver's own gold stays at the old value. The final
  // comparison can then hold only if the second login fetched the new figure from the shared
  // store.
  tagGlobalUserData seen = driver->user();
  ASSERT_TRUE(webreply::applyBalances(seen, *result));
  // The first entry of the server's prize rules is what this draw pays on top of the starting
  // gold.
  EXPECT_EQ(seen.lGold, before + servers.web()->rules().winGold[0]);

  ASSERT_TRUE(driver->login("alice", "pw-123")) << driver->lastError();
  EXPECT_EQ(driver->gold(), seen.lGold);
}

}  // namespace
