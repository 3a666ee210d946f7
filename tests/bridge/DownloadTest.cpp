// Downloads into cache files, against the stand-in web server and the recording client.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/DownLoadFileManager.h"
#include "core/HttpUrl.h"
#include "core/KvlLog.h"
#include "core/UiSeams.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "support/Fixture.h"
#include "tools/standin/WebServer.h"
#include "zv_net/GC_SocketConnector.h"

namespace {

using zvstandin::WebServer;

// Records the text of each notification in order. A null object or one that is not a zge::String
// becomes "<null>", so a post without a URL still leaves an entry.
struct Watcher : zge::Ref {
  std::vector<std::string> got;
  void onEvent(zge::Ref* o) {
    auto* s = dynamic_cast<zge::String*>(o);
    got.push_back(s ? s->str() : std::string("<null>"));
  }
};
#define WATCH callfuncO_selector(Watcher::onEvent)

using zvtest::readAll;

// The stem runs from the last slash of the path to the first dot after it, so "hd.top.png" gives
// "hd". Query and fragment are cut off first; otherwise the slash in "y=/z" would be taken for the
// last one. Without a slash the stem is empty.
TEST(UrlStemTest, Table) {
  struct Case {
    const char* url;
    const char* stem;
  };
  const Case cases[] = {
      {"http://h/a/index.asp?x=1", "index"},
      {"http://h/a/index.asp?x=2&y=/z", "index"},
      {"http://h/a/b.asp", "b"},
      {"http://h/pic/hd.top.png", "hd"},
      {"http://h/a/getcard?uid=5", "getcard"},
      {"http://h/a/gettaskbyuid.asp#frag", "gettaskbyuid"},
      {"noslash.asp", ""},
      {"http://h/a/", ""},
      {"http://h/a/.hidden", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zvhttp::urlStem(c.url), c.stem) << c.url;
}

// Letters, digits and underscores stay; another byte becomes '-' and two uppercase hex digits. The
// '-' is itself escaped, so a stem that already reads "a-5Cb" cannot meet the name made from
// "a\b". Percent signs are not decoded: '%' is 25 in hex, hence "-252e" for "%2e".
TEST(UrlStemTest, SafeFileStemKeepsOnlyPlainCharacters) {
  struct Case {
    const char* stem;
    const char* file;
  };
  const Case cases[] = {
      {"index", "index"},
      {"gettask_by-uid", "gettask_by-2Duid"},
      {"%2e%2e%2fConfig", "-252e-252e-252fConfig"},
      {"a\\b", "a-5Cb"},
      {"中", "-E4-B8-AD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zvhttp::safeFileStem(c.stem), c.file) << c.stem;
  // Distinct stems keep distinct names, long ones too.
  std::string a(300, 'a'), b = a + "b";
  // The two stems differ only in their 301st character, far behind the 160 characters a name may
  // have, so cutting alone would give both the same file.
  std::string fa = zvhttp::safeFileStem(a), fb = zvhttp::safeFileStem(b);
  EXPECT_LE(fa.size(), 160u);
  EXPECT_NE(fa, fb);
  for (char ch : fa + fb) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-');
}

// The scheme is dropped and the host, with its port if it has one, becomes the first path segment
// behind the local address. Port 0 means no proxy and returns the URL unchanged.
TEST(UrlStemTest, LocalProxyFormAndQueryEncoding) {
  EXPECT_EQ(zvhttp::localProxyUrl("http://H/a/b.asp", 8888), "http://127.0.0.1:8888/H/a/b.asp");
  EXPECT_EQ(zvhttp::localProxyUrl("https://H:81/a/b.asp?q=1", 8888), "http://127.0.0.1:8888/H:81/a/b.asp?q=1");
  EXPECT_EQ(zvhttp::localProxyUrl("http://H/a/b.asp", 0), "http://H/a/b.asp");
  EXPECT_EQ(zvhttp::localProxyUrl("H/a", 1), "http://127.0.0.1:1/H/a");
  // Encoding goes byte by byte, so the two bytes C3 A9 of one character become "%C3%A9"; "~._-"
  // stay as they are.
  EXPECT_EQ(zvhttp::encodeQueryValue("a b&c=d/\xc3\xa9~._-"), "a%20b%26c%3Dd%2F%C3%A9~._-");
  EXPECT_EQ(zvhttp::encodeQueryValue(""), "");
}

// Downloads over the real client and the stand-in server.
class DownloadTest : public zvtest::ZvTest {
 protected:
  // iSocketPort is global and a nonzero value sends downloads through the local proxy, so each
  // test starts from 0. The error observer is registered last, once the server and the client are
  // in place.
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
    ASSERT_TRUE(server.start());
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    zge::NotificationCenter::getInstance()->addObserver(&errors, WATCH, "HTTP_DOWNLOAD_ERROR");
  }
  // The observers are members of the fixture, so they are taken out of the notification center
  // while they still exist. The client goes before the server it talks to.
  void TearDown() override {
    zge::NotificationCenter::getInstance()->removeAllObservers(&errors);
    zge::NotificationCenter::getInstance()->removeAllObservers(&a);
    zge::NotificationCenter::getInstance()->removeAllObservers(&b);
    zge::HttpClient::install(nullptr);
    server.stop();
    iSocketPort = 0;
    ZvTest::TearDown();
  }
  // Replies reach the observers only while frames run, so a test pumps frames instead of sleeping.
  // The limit keeps a reply that never comes from hanging the test.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 10) { return zvtest::pumpFrames(done, seconds); }
  // Frames for a while after the work is done, so a late second delivery would show.
  void settle() { pumpUntil([] { return false; }, 0.1); }

  WebServer server;
  Watcher a, b, errors;
  DownLoadFileManager* mgr = DownLoadFileManager::instance();
};

// Follows one download through: the observer is registered as "down_" plus the stem, the reply
// goes into the cache file, then the observer gets the URL and its registration ends.
TEST_F(DownloadTest, SuccessWritesTheCacheAndNotifiesOnce) {
  server.setText("/task/gettaskbyuid.asp", "{\"task1\":{\"name\":\"每日任务\"}}");
  std::string url = server.baseUrl() + "/task/gettaskbyuid.asp?uid=12";
  mgr->downLoadFile(url, &a, WATCH, false);
  EXPECT_TRUE(zge::NotificationCenter::getInstance()->hasObserver(&a, "down_gettaskbyuid"));
  ASSERT_TRUE(pumpUntil([&] { return !a.got.empty(); }));
  settle();
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0], url);
  // The cache holds the bytes as the server sent them, in GB2312, so whoever reads the file has to
  // convert the text.
  EXPECT_EQ(readAll(cachePathForUrl(url)), WebServer::toGb2312("{\"task1\":{\"name\":\"每日任务\"}}"));
  EXPECT_EQ(cachePathForUrl(url), storage() + "httpcache/gettaskbyuid.hyrnp");
  EXPECT_FALSE(zge::NotificationCenter::getInstance()->hasObserver(&a, "down_gettaskbyuid"));
  EXPECT_EQ(mgr->waitingCount("gettaskbyuid"), 0u);
  EXPECT_TRUE(errors.got.empty());
  EXPECT_NE(readAll(KvlLog::logPath()).find("文件gettaskbyuid下载完成\n"), std::string::npos);
  EXPECT_TRUE(zge::Log::contains("save file success"));
}

// The query is not part of the stem, so both URLs share one waiting list and one cache file. The
// first reply serves both observers and empties the list; the second must not call them again.
TEST_F(DownloadTest, SameStemServesEveryWaitingObserverOnce) {
  server.setText("/a/index.asp", "first");
  std::string u1 = server.baseUrl() + "/a/index.asp?x=1";
  std::string u2 = server.baseUrl() + "/a/index.asp?x=2";
  mgr->downLoadFile(u1, &a, WATCH);
  mgr->downLoadFile(u2, &b, WATCH);
  EXPECT_EQ(mgr->waitingCount("index"), 2u);
  // Both requests have to reach the server before the counts mean anything; with only the first
  // one answered, a repeated delivery could not show yet.
  ASSERT_TRUE(pumpUntil([&] { return server.requestCount("/a/index.asp") == 2 && !a.got.empty(); }));
  settle();
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_EQ(zge::NotificationCenter::getInstance()->observerCount("down_index"), 0);
  // The second reply found nobody waiting.
  ASSERT_TRUE(pumpUntil([&] { return readAll(KvlLog::logPath()).find("没有下载文件index") != std::string::npos; }));
  EXPECT_EQ(a.got.size() + b.got.size(), 2u);
}

TEST_F(DownloadTest, ProxyPortRoutesThroughTheLocalProxy) {
  server.addProxyHost("ops.example");
  server.setText("/a/b.asp", "proxied");
  // The test server plays the proxy on its own port and recognizes the host name in the first path
  // segment.
  iSocketPort = server.port();
  mgr->downLoadFile("http://ops.example/a/b.asp?uid=3", &a, WATCH);
  ASSERT_TRUE(pumpUntil([&] { return !a.got.empty(); }));
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].proxyHost, "ops.example");
  EXPECT_EQ(reqs[0].path, "/a/b.asp");
  EXPECT_EQ(reqs[0].query, "uid=3");
  std::string proxied = "http://127.0.0.1:" + std::to_string(server.port()) + "/ops.example/a/b.asp?uid=3";
  // The rewritten URL is what the observer gets, so a handler that compares it with the URL it
  // asked for finds a difference while a proxy is set.
  EXPECT_EQ(a.got[0], proxied);
  EXPECT_EQ(HttpDownloadFile::getInstance()->getPath(), proxied);
  EXPECT_EQ(readAll(cachePathForStem("b")), "proxied");
  // Logged without the query.
  EXPECT_TRUE(zge::Log::contains("/ops.example/a/b.asp?..."));
  EXPECT_FALSE(zge::Log::contains("uid=3"));

  // Back to direct access.
  iSocketPort = 0;
  a.got.clear();
  mgr->downLoadFile(server.baseUrl() + "/a/b.asp", &a, WATCH);
  ASSERT_TRUE(pumpUntil([&] { return !a.got.empty(); }));
  EXPECT_EQ(a.got[0], server.baseUrl() + "/a/b.asp");
  EXPECT_EQ(server.requests().back().proxyHost, "");
}

// After one good download, an error reply, a dropped connection and a stall each have to post the
// URL as an error, leave the cached "good" alone and keep the observer waiting.
TEST_F(DownloadTest, FailureAndTimeOutPostTheErrorAndKeepTheOldCache) {
  server.setText("/a/notice.asp", "good");
  std::string url = server.baseUrl() + "/a/notice.asp";
  mgr->downLoadFile(url, &a, WATCH);
  ASSERT_TRUE(pumpUntil([&] { return !a.got.empty(); }));
  a.got.clear();

  // A stalled reply ends only by the client's timeout, so it is set well below the ten seconds
  // that pumpUntil waits.
  zge::HttpClient::getInstance()->setTimeoutSeconds(0.3);
  for (WebServer::Mode mode : {WebServer::Mode::Fail, WebServer::Mode::Drop, WebServer::Mode::Stall}) {
    SCOPED_TRACE(static_cast<int>(mode));
    errors.got.clear();
    server.setMode(mode);
    // The same observer asks again in each round while still registered from the round before. The
    // count stays at 1, so asking again does not add a second registration, and the later success
    // calls it once.
    mgr->downLoadFile(url, &a, WATCH);
    ASSERT_TRUE(pumpUntil([&] { return !errors.got.empty(); }));
    settle();
    EXPECT_EQ(errors.got, std::vector<std::string>{url});
    EXPECT_TRUE(a.got.empty());
    EXPECT_EQ(readAll(cachePathForUrl(url)), "good");
    // The registration waits for the next request of the stem.
    EXPECT_EQ(mgr->waitingCount("notice"), 1u);
  }
  EXPECT_TRUE(zge::Log::contains("文件接收失败"));

  // A later success serves the waiting observer once.
  server.setMode(WebServer::Mode::Normal);
  mgr->downLoadFile(url, &a, WATCH);
  ASSERT_TRUE(pumpUntil([&] { return !a.got.empty(); }));
  settle();
  EXPECT_EQ(a.got.size(), 1u);
}

TEST_F(DownloadTest, HostileStemsStayInTheCacheFolder) {
  // The per-user store and the log sit beside the cache folder; downloads named like them must
  // not replace them.
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(storage() + "Config.hyrnp", "{\"store\":\"1\"}"));
  // Gives the log some content before a download with the stem "log" arrives.
  KvlLog::instance()->saveLog("before");
  server.setBytes("/pic/Config.png", "PNGDATA", "image/png");
  server.setBytes("/pic/log.x", "LOGDATA", "text/plain");
  // Decoded, this name would begin with "../" and lead out of the cache folder. The stem keeps the
  // percent signs and they are escaped, so the file is "-252e-252e-252fConfig.hyrnp" inside the
  // folder.
  server.setBytes("/pic/%2e%2e%2fConfig.png", "ESCAPED", "image/png");
  for (const char* path : {"/pic/Config.png", "/pic/log.x", "/pic/%2e%2e%2fConfig.png"}) {
    a.got.clear();
    mgr->downLoadFile(server.baseUrl() + path, &a, WATCH);
    ASSERT_TRUE(pumpUntil([&] { return !a.got.empty(); })) << path;
  }
  EXPECT_EQ(readAll(storage() + "Config.hyrnp"), "{\"store\":\"1\"}");
  // Downloads write lines to the log themselves, so only the absence of the downloaded bytes can
  // be checked, not the exact content.
  EXPECT_EQ(readAll(storage() + "log.hyrnp").find("LOGDATA"), std::string::npos);
  EXPECT_EQ(readAll(storage() + "httpcache/Config.hyrnp"), "PNGDATA");
  EXPECT_EQ(readAll(storage() + "httpcache/log.hyrnp"), "LOGDATA");
  EXPECT_EQ(readAll(storage() + "httpcache/-252e-252e-252fConfig.hyrnp"), "ESCAPED");
}

// A URL that ends in a slash has an empty stem, which names neither a cache file nor a waiting
// observer. The reply is dropped without an error.
TEST_F(DownloadTest, ReplyWithoutStemWritesNothing) {
  server.setText("/", "root");
  mgr->downLoadFile(server.baseUrl() + "/", &a, WATCH);
  // No notification will come, so the wait is for the request at the server; settle then gives the
  // reply time to be handled.
  ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
  settle();
  EXPECT_TRUE(a.got.empty());
  EXPECT_TRUE(errors.got.empty());
  // Both a missing folder and a folder without a file named just ".hyrnp" are fine.
  EXPECT_FALSE(zge::FileUtils::getInstance()->isDirectoryExist(storage() + "httpcache/") &&
               zge::FileUtils::getInstance()->isFileExist(storage() + "httpcache/.hyrnp"));
}

// Replies handed in by the test, so the file system can be made to fail at a known point.
class DownloadRecordedTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
    // The pointer is taken before the client is moved into install, because the tests need the
    // recording type to hand in replies.
    auto c = std::make_unique<zge::RecordingHttpClient>();
    http = c.get();
    zge::HttpClient::install(std::move(c));
    zge::NotificationCenter::getInstance()->addObserver(&errors, WATCH, "HTTP_DOWNLOAD_ERROR");
  }
  void TearDown() override {
    zge::NotificationCenter::getInstance()->removeAllObservers(&errors);
    zge::NotificationCenter::getInstance()->removeAllObservers(&a);
    zge::HttpClient::install(nullptr);
    ZvTest::TearDown();
  }
  // Borrowed from the installed client, so it is of use only until TearDown takes that client out.
  zge::RecordingHttpClient* http = nullptr;
  Watcher a, errors;
  DownLoadFileManager* mgr = DownLoadFileManager::instance();
};

// The first reply fills the cache with "old"; the second, of 5000 bytes, cannot be written
// completely. The old file must survive, the URL must be posted as an error, and the observer must
// not hear of a success.
TEST_F(DownloadRecordedTest, FailedWriteKeepsTheOldCacheAndReportsTheError) {
  const std::string url = "http://ops.example/act/huodong.asp?uid=1";
  mgr->downLoadFile(url, &a, WATCH);
  // The first argument picks the recorded request by a part of its URL; the observers are called
  // when the next frame runs.
  ASSERT_TRUE(http->respond("huodong", 200, "old"));
  stepFrames(1);
  ASSERT_EQ(a.got.size(), 1u);

  // A full disk: files may not grow past 100 bytes.
  signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit fails with an error; by default the signal would
  // end the test process.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  mgr->downLoadFile(url, &a, WATCH);
  ASSERT_TRUE(http->respond("huodong", 200, std::string(5000, 'n')));
  stepFrames(1);
  // The limit holds for the whole process, so it is lifted before the checks and whatever they
  // write.
  setrlimit(RLIMIT_FSIZE, &old);

  EXPECT_EQ(readAll(cachePathForUrl(url)), "old");
  EXPECT_EQ(errors.got, std::vector<std::string>{url});
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_TRUE(zge::Log::contains("save file error."));
  EXPECT_FALSE(zge::Log::contains("uid=1"));
}

// Without a response there is no URL to report, so the error carries a null object and the screen
// is unlocked once.
TEST_F(DownloadRecordedTest, NoResponseUnlocksTheScreen) {
  int unlocks = 0;
  uiseam::setUnlockScene([&] { ++unlocks; });
  HttpDownloadFile::getInstance()->onHttpCallBack(nullptr, nullptr, nullptr);
  EXPECT_EQ(errors.got, std::vector<std::string>{"<null>"});
  EXPECT_EQ(unlocks, 1);
  EXPECT_TRUE(zge::Log::contains("创建response失败"));
  // An error with a URL leaves the lock to the screens.
  zge::NotificationCenter::getInstance()->postNotification("HTTP_DOWNLOAD_ERROR", zge::String::create("u"));
  EXPECT_EQ(unlocks, 1);
  // The callback refers to a local counter, so it has to be removed before the test returns.
  uiseam::setUnlockScene(nullptr);
}

// An observer that asks again from inside its handler keeps the new registration.
struct Reasker : zge::Ref {
  int served = 0;
  void onDown(zge::Ref*) {
    // Only the first call asks again; otherwise each reply would start another request.
    if (++served == 1) DownLoadFileManager::instance()->downLoadFile("http://h/x/card.asp?n=2", this,
                                                                    callfuncO_selector(Reasker::onDown));
  }
};

// The second request registers the same observer under the same stem while the first reply is
// still being delivered. Ending the old registration after the handler had run would remove the
// new one too, and "n=2" would then find nobody waiting.
TEST_F(DownloadRecordedTest, AskingAgainFromTheHandlerKeepsTheRegistration) {
  Reasker r;
  mgr->downLoadFile("http://h/x/card.asp?n=1", &r, callfuncO_selector(Reasker::onDown));
  // Both URLs have the stem "card", so the query picks the request to answer.
  ASSERT_TRUE(http->respond("n=1", 200, "1"));
  stepFrames(1);
  EXPECT_EQ(r.served, 1);
  EXPECT_TRUE(zge::NotificationCenter::getInstance()->hasObserver(&r, "down_card"));
  ASSERT_TRUE(http->respond("n=2", 200, "2"));
  stepFrames(1);
  EXPECT_EQ(r.served, 2);
  EXPECT_FALSE(zge::NotificationCenter::getInstance()->hasObserver(&r, "down_card"));
  EXPECT_EQ(readAll(cachePathForStem("card")), "2");
}

// This call bypasses the manager: the URL goes out unchanged although a proxy port is set, and the
// observer gets the path of the cache file instead of the URL.
TEST_F(DownloadRecordedTest, DirectDownloadHandsTheCachePathOnce) {
  iSocketPort = 8888;
  HttpDownloadFile::getInstance()->downloadFile("http://h/pic/banner.png", &a, WATCH);
  ASSERT_EQ(http->urls(), std::vector<std::string>{"http://h/pic/banner.png"});
  ASSERT_TRUE(http->respond("banner", 200, "IMG"));
  stepFrames(1);
  EXPECT_EQ(a.got, std::vector<std::string>{cachePathForStem("banner")});
  EXPECT_EQ(readAll(cachePathForStem("banner")), "IMG");
}

// Cancelling lets go of the observer, not of the request: a reply that comes later is still stored
// in the cache, but nobody is called.
TEST_F(DownloadRecordedTest, CancelledRequestWritesButCallsNoOne) {
  HttpDownloadFile::getInstance()->download("http://h/pic/late.png", &a, WATCH);
  HttpDownloadFile::getInstance()->cancleAction();
  ASSERT_TRUE(http->respond("late", 200, "L"));
  stepFrames(1);
  EXPECT_TRUE(a.got.empty());
  EXPECT_EQ(readAll(cachePathForStem("late")), "L");
}

}  // namespace
