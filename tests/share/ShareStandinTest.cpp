// The stand-ins the share screen and the match hall talk to: the friends list's row flags, the
// login server's silence on the match requests, and the in-process Java part's share answer.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DownLoadFileManager.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/ReplyReader.h"
#include "platform/engine/Http.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/java/HostJavaPart.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/StandinWire.h"
#include "tools/standin/WebServer.h"
#include "zv_net/GC_SocketConnector.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/RequestBodies.h"

namespace {

struct Waiter : zge::Ref {
  int done = 0, errors = 0, shares = 0, gifts = 0;
  std::string shareText;
  void onDone(zge::Ref*) { ++done; }
  void onError(zge::Ref*) { ++errors; }
  void onShare(zge::Ref* o) {
    ++shares;
    if (auto* s = dynamic_cast<zge::String*>(o)) shareText = s->getCString();
  }
  void onGift(zge::Ref*) { ++gifts; }
};

class ShareStandin : public zvtest::ZvTest {
 protected:
  // The order matters: the servers must be running before their addresses can be read, and the web
  // address, HTTP client and login server must be set before fetchConfig() uses them.
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    iSocketPort = 0;
    standin::Options o;
    // Port 0 lets the system pick a free port; the chosen one is read back through loginPort()
    // below.
    o.loginPort = 0;
    ASSERT_TRUE(servers.start(o));
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, servers.web()->baseUrl());
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    auto* nc = zge::NotificationCenter::getInstance();
    nc->addObserver(&waiter, callfuncO_selector(Waiter::onError), kHttpDownloadError);
    nc->addObserver(&waiter, callfuncO_selector(Waiter::onShare), "MSG_UI_ROOM_SHARE_SUCESS");
    nc->addObserver(&waiter, callfuncO_selector(Waiter::onGift), "MSG_UI_ANS_PRESENT");
    driver.reset(new zvtest::Driver());
    // The RefPtr holds its own reference, so the one from new is given up here.
    driver->release();
    driver->setLoginServer("127.0.0.1", servers.loginPort());
    ASSERT_TRUE(driver->fetchConfig());
  }
  void TearDown() override {
    // Taken down in reverse: observers first, then the driver and the HTTP client, so nothing is
    // still talking to the servers when they stop.
    zge::NotificationCenter::getInstance()->removeAllObservers(&waiter);
    driver.reset();
    zge::HttpClient::install(nullptr);
    servers.stop();
    ZvTest::TearDown();
  }
  // Downloads a path and returns the parsed reply from the download cache, looked up by the same
  // URL. It pumps until the waiter has heard of success or failure; a failure or a timeout gives a
  // default Reply, which callers catch with ok().
  webreply::Reply fetch(const std::string& path) {
    // Counts left from an earlier fetch would end the wait at once.
    waiter.done = waiter.errors = 0;
    const std::string url = CGlobalUnits::serviceUrl(kOperatorHostKey, path);
    DownLoadFileManager::instance()->downLoadFile(url, &waiter, callfuncO_selector(Waiter::onDone));
    EXPECT_TRUE(zvtest::pumpFrames([&] { return waiter.done + waiter.errors > 0; }, 10)) << path;
    if (waiter.done != 1) return webreply::Reply();
    return webreply::readCachedReply(url);
  }
  uint32_t idOf(const std::string& account) {
    standin::Account a;
    EXPECT_TRUE(servers.accounts().findByAccount(account, a));
    return a.userId;
  }
  // The share code is the user id padded to six digits: id 1 gives "000001".
  static std::string code(uint32_t id) {
    char c[8];
    std::snprintf(c, sizeof c, "%06u", id);
    return c;
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  Waiter waiter;
};

// Waiting, collected and gone friends carry flags 0, 1 and 2; a gone friend's row is text only.
TEST_F(ShareStandin, FriendRowsCarryFlagsZeroOneAndTwo) {
  ASSERT_TRUE(driver->registerAccount("owner", "pw"));
  for (const char* f : {"f1", "f2", "f3"}) ASSERT_TRUE(driver->registerAccount(f, "pw"));
  const uint32_t owner = idOf("owner");
  for (const char* f : {"f1", "f2", "f3"}) {
    // Each friend redeems the owner's code under a mid of its own, which gives the owner three
    // rows.
    webreply::Reply r = fetch("/gameyw/share/updatesharecode.asp?userid=" + std::to_string(idOf(f)) +
                              "&code=" + code(owner) + "&mid=dev-" + f);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ("ok", webreply::textMember(*webreply::objectMember(r.root, "result"), "stats").value_or(""));
  }
  // f2's reward is collected; f3's account goes.
  webreply::Reply list = fetch("/gameyw/share/getsharebyuid.asp?userid=" + std::to_string(owner));
  ASSERT_TRUE(list.ok());
  // The rows follow the order of redeeming, so user2 is f2, and its sid names the reward to
  // collect.
  const std::string sid2 = webreply::textMember(*webreply::objectMember(list.root, "user2"), "sid").value_or("");
  webreply::Reply got = fetch("/gameyw/share/updateshare.asp?id=" + sid2);
  ASSERT_TRUE(got.ok());
  const uint32_t f3 = idOf("f3");
  // Only the account is deleted. The share record stays, and the next list reports that friend
  // with flag 2.
  ASSERT_TRUE(servers.accounts().transact([&](sqlite3* db) {
    return sqlite3_exec(db, ("DELETE FROM accounts WHERE user_id = " + std::to_string(f3)).c_str(), nullptr,
                        nullptr, nullptr) == SQLITE_OK;
  }));
  list = fetch("/gameyw/share/getsharebyuid.asp?userid=" + std::to_string(owner));
  ASSERT_TRUE(list.ok());
  std::vector<std::string> flags;
  for (int k = 1; k <= 3; ++k)
    flags.push_back(webreply::textMember(*webreply::objectMember(list.root, ("user" + std::to_string(k)).c_str()),
                                         "flag")
                        .value_or("?"));
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), flags);
  // The numbering ends after the third row, which is how a reader knows the list is over.
  EXPECT_EQ(nullptr, webreply::objectMember(list.root, "user4"));
}

// 4/210-212 are taken in silence: the connection stays up and answers what follows.
TEST_F(ShareStandin, MatchRequestsAreAcceptedWithoutAnAnswer) {
  // The gift sent at the end needs bob as its receiver.
  ASSERT_TRUE(driver->registerAccount("bob", "pw-b"));
  ASSERT_TRUE(driver->registerAccount("m1", "pw-m"));
  ASSERT_TRUE(driver->login("m1", "pw-m"));
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  // Drops the current connection, so that the match requests and the gift go over one newly opened
  // to the login server.
  d->closeCurrentSocket();
  ASSERT_TRUE(d->connectLoginServer());
  for (uint16_t sub : {210, 211, 212}) d->sendMatchPacket(sub, 7);
  // The gift request carries the password as the client has it stored, so it is read back instead
  // of using the typed "pw-m".
  const std::string stored = zge::ProtectedStore::getInstance()->get("ZV_PASSWORD");
  RequestBody gift = reqbody::sendScoreGiftPacket(driver->user().dwUserID, "bob", 100, stored.c_str());
  d->sendLoginSocketDate(gift.main, gift.sub, gift.bytes.data(), static_cast<uint16_t>(gift.bytes.size()));
  // The gift is sent last on the same connection: its answer shows that the three requests before
  // it neither closed the connection nor upset the reading of what follows.
  EXPECT_TRUE(driver->pump([&] { return waiter.gifts == 1; }, 5));
}

// With the switch on, a share is answered by the share callback; off, nothing comes.
TEST_F(ShareStandin, TheHostJavaPartAnswersAShareWhenSwitchedOn) {
  zjava::HostJavaPart* java = host();
  ASSERT_NE(nullptr, java);
  java->weiXinShare(1, "t", "红包码：000001", "http://x", "/tmp/i.png");
  // Enough frames for a callback to arrive if one had been sent.
  stepFrames(5);
  EXPECT_EQ(0, waiter.shares);
  java->setShareCallsBack(true, "mid-42");
  java->weiXinShare(2, "t", "红包码：000001", "http://x", "/tmp/i.png");
  stepFrames(5);
  EXPECT_EQ(1, waiter.shares);
  EXPECT_EQ("mid-42", waiter.shareText);
  // Calls are recorded whether or not the callback is on, so both shares count.
  EXPECT_EQ(2, java->countCalls("weiXinShare"));
  // Switched off again, because the Java part is reached through host() and is not owned by this
  // fixture.
  java->setShareCallsBack(false);
}

}  // namespace
