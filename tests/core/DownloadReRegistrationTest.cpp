// Asking again for a stem with another callback: the reply goes to the new callback only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DownLoadFileManager.h"
#include "platform/engine/Http.h"
#include "platform/engine/NotificationCenter.h"
#include "support/Fixture.h"
#include "zv_net/GC_SocketConnector.h"

namespace {

// A screen that first asks for the list, then (after a tab change) for the same stem with its
// other handler.
struct Screen : zge::Ref {
  // Callback names in the order of delivery, so a reply that reaches both handlers would show as
  // two entries.
  std::vector<std::string> calls;
  void onList(zge::Ref*) { calls.push_back("list"); }
  void onTab(zge::Ref*) { calls.push_back("tab"); }
};

class DownloadReRegistrationTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
    auto c = std::make_unique<zge::RecordingHttpClient>();
    // Ownership moves to HttpClient on install; the raw pointer is kept to answer requests and is
    // not valid after TearDown installs null.
    http = c.get();
    zge::HttpClient::install(std::move(c));
  }
  void TearDown() override {
    // The notification center outlives the fixture, so a screen still observing would leave it
    // with a pointer to a destroyed object.
    zge::NotificationCenter::getInstance()->removeAllObservers(&screen);
    zge::HttpClient::install(nullptr);
    ZvTest::TearDown();
  }
  zge::RecordingHttpClient* http = nullptr;
  Screen screen;
  DownLoadFileManager* mgr = DownLoadFileManager::instance();
};

// Both addresses share the stem getgiftbyuid1 and differ in slevel alone, so they count as one
// waiting entry. The reply to the first request, slevel=1, therefore goes to onTab, the callback
// given last. Once served, the observer named "down_" plus the stem is gone.
TEST_F(DownloadReRegistrationTest, TheNewCallbackReplacesTheOld) {
  mgr->downLoadFile("http://ops/gameyw/getgiftbyuid1.asp?type=2&slevel=1", &screen,
                    callfuncO_selector(Screen::onList));
  mgr->downLoadFile("http://ops/gameyw/getgiftbyuid1.asp?type=2&slevel=3", &screen,
                    callfuncO_selector(Screen::onTab));
  EXPECT_EQ(mgr->waitingCount("getgiftbyuid1"), 1u);
  ASSERT_TRUE(http->respond("slevel=1", 200, "{}"));
  stepFrames(1);
  EXPECT_EQ(screen.calls, std::vector<std::string>{"tab"});
  EXPECT_FALSE(zge::NotificationCenter::getInstance()->hasObserver(&screen, "down_getgiftbyuid1"));
}

// The first callback asks for the same stem again while its own reply is being delivered. Cleaning
// up after that delivery must not remove the registration just made, or the answer to id=2 would
// reach nobody.
TEST_F(DownloadReRegistrationTest, ReAskingWithAnotherCallbackWhileServedKeepsTheNewOne) {
  struct Chain : zge::Ref {
    std::vector<std::string> calls;
    void first(zge::Ref*) {
      calls.push_back("first");
      DownLoadFileManager::instance()->downLoadFile("http://ops/gameyw/updategift.asp?id=2", this,
                                                    callfuncO_selector(Chain::second));
    }
    void second(zge::Ref*) { calls.push_back("second"); }
  } chain;
  mgr->downLoadFile("http://ops/gameyw/updategift.asp?id=1", &chain, callfuncO_selector(Chain::first));
  ASSERT_TRUE(http->respond("id=1", 200, "{}"));
  stepFrames(1);
  ASSERT_TRUE(http->respond("id=2", 200, "{}"));
  stepFrames(1);
  EXPECT_EQ(chain.calls, (std::vector<std::string>{"first", "second"}));
  // chain is a local, so it has to leave the notification center before the function returns.
  zge::NotificationCenter::getInstance()->removeAllObservers(&chain);
}

}  // namespace
