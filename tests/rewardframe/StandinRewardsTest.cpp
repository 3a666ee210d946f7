// The activity list and the task cards filled by the web stand-in over loopback HTTP: the
// requests with their queries, the pictures, a row's page, and the failure switches.
#include <gtest/gtest.h>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "dialog/DialogTestUtil.h"
#include "platform/engine/Http.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Storage.h"
#include "platform/java/HostJavaPart.h"
#include "rewards/ActivityDialog.h"
#include "rewards/NewTaskDialog.h"
#include "tools/standin/WebServer.h"
#include "tools/standin/web/RewardRoutes.h"

namespace {

struct Waiter : zge::Ref {
  int done = 0;
  void onDone(zge::Ref*) { ++done; }
};

// Runs the dialogs over a real HTTP round trip: the server listens on loopback, the stored host
// key points at it, and the Curl client carries the requests.
class StandinRewardsTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    iSocketPort = 0;
    ASSERT_TRUE(server.start());
    // The server must be running first, since its base address is what gets stored here;
    // download() builds its addresses from this key.
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, server.baseUrl());
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    auto* user = new tagGlobalUserData();
    user->dwUserID = 1001;
    user->lGold = 5000;
    g_GlobalUnits.setGolbalUserData(user);
    iWeiXinConfigType = 0;
  }
  void TearDown() override {
    // The client goes before the server, so no request is sent to a server that has stopped; the
    // base fixture is taken down last.
    zge::HttpClient::install(nullptr);
    server.stop();
    DialogTest::TearDown();
  }
  // Starts a download and pumps frames until its callback has run, or gives false if the limit of
  // 10 passes first. A caller can then open a dialog that reads the stored reply.
  bool download(const std::string& path) {
    Waiter w;
    DownLoadFileManager::instance()->downLoadFile(CGlobalUnits::serviceUrl(kOperatorHostKey, path), &w,
                                                  callfuncO_selector(Waiter::onDone));
    const bool ok = zvtest::pumpFrames([&] { return w.done > 0; }, 10);
    // w lives on the stack. A late completion could otherwise call into it after the return, so
    // its observers go even when the wait failed.
    zge::NotificationCenter::getInstance()->removeAllObservers(&w);
    return ok;
  }
  std::string lastOpened() const {
    std::string last;
    for (const auto& c : host()->calls())
      if (c.name == "openHttpWeb" && !c.args.empty()) last = c.args[0];
    return last;
  }

  zvstandin::WebServer server;
};

TEST_F(StandinRewardsTest, TheListFillsFromTheStandinAndARowOpensItsPage) {
  ActivityDialog* d = ActivityDialog::create();
  ASSERT_NE(d, nullptr);
  d->show();
  ASSERT_TRUE(zvtest::pumpFrames([&] { return d->getRows().size() == 8; }, 10));
  EXPECT_EQ(server.requestCount("/gameyw/index.asp"), 1u);
  const auto reqs = server.requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs[0].param("userid"), "1001");
  EXPECT_EQ(reqs[0].param("version"), "1");
  EXPECT_TRUE(reqs[0].hasParam("mid"));
  // The banner and the first row's pictures arrive as PNGs.
  ASSERT_TRUE(zvtest::pumpFrames(
      [&] { return zge::findByName("activity_banner", d) && zge::findByName("activity_picture", d); }, 10));
  // The condition is never true, so the pump runs for its full 1.6 and the result has no meaning
  // here.
  zvtest::pumpFrames([] { return false; }, 1.6);  // the entrance

  // The sign-up row (type 3) carries a page.
  ActivityItem* signUp = d->getRows()[2];
  ASSERT_EQ(signUp->getData().type, 3);
  tap(centreOf(signUp->getButton()));
  stepFrames(1);
  EXPECT_EQ(lastOpened(), server.baseUrl() + "/hd/signup.asp?from=list&userid=1001&gameid=370");
}

TEST_F(StandinRewardsTest, TheTaskReplyGivesCardsWithoutTheMemberThatIsNoTask) {
  ASSERT_TRUE(download("/gameyw/gettaskbyuid.asp?userid=1001"));
  NewTaskDialog* d = NewTaskDialog::create();
  ASSERT_NE(d, nullptr);
  d->show();
  std::vector<int> flags;
  for (TaskCard* c : d->getCards()) flags.push_back(c->getData().flag);
  // Done twice, in progress twice, not open once, then three blanks after the first in progress.
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 0, 0, 2, 2}));
  // Index 2 is the first flag 0. Three cards must follow it, so the row has 2 + 1 + 3 = 6 cards:
  // five tasks and one blank, which carries flag 2 like a task not open.
  EXPECT_EQ(d->getFirstInProgress(), 2);
  // A blank's name is one space, so an empty name would point to a card made from the member that
  // is no task.
  for (TaskCard* c : d->getCards()) EXPECT_FALSE(c->getData().name.empty());
}

TEST_F(StandinRewardsTest, UnknownUsersAndFailureSwitches) {
  g_GlobalUnits.getGolbalUserData()->dwUserID = 0;
  ASSERT_TRUE(download("/gameyw/gettaskbyuid.asp?userid=0"));
  NewTaskDialog* d = NewTaskDialog::create();
  // The cards are counted before show() is called, so they must already be built when create()
  // returns.
  EXPECT_EQ(d->getCards().size(), 3u) << "no tasks: three blanks";
  d->show();
  d->getFrame()->dismiss();
  advance(0.6);

  // The list's reply inside an array: refused, the list stays empty.
  g_GlobalUnits.getGolbalUserData()->dwUserID = 1001;
  ASSERT_TRUE(server.applySwitch("/gameyw/index.asp=shape"));
  ActivityDialog* a = ActivityDialog::create();
  a->show();
  ASSERT_TRUE(zvtest::pumpFrames([&] { return server.requestCount("/gameyw/index.asp") == 1; }, 10));
  // The request is counted before its reply need have been handled. Pumping on gives the reply
  // time to arrive; without that the list could be empty whether or not the reply was refused.
  zvtest::pumpFrames([] { return false; }, 0.5);
  EXPECT_TRUE(a->getRows().empty());
  EXPECT_TRUE(ActivityDialog::m_needRequestData);
}

TEST(RewardRoutesPng, PicturesArePngsOfTheirSize) {
  const std::string png = zvstandin::webroutes::makePng(200, 330, 0xB04020);
  // 33 bytes are the 8-byte signature and the complete IHDR chunk: 4 length, 4 type, 13 data and 4
  // checksum. Width therefore starts at 16 and height at 20.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Reads four bytes, high byte first. The cast to uint8_t comes before widening because char may
  // be signed: 200 is stored as 0xC8, which would otherwise widen to 0xFFFFFFC8.
  auto be = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(be(16), 200u);
  EXPECT_EQ(be(20), 330u);
}

}  // namespace
