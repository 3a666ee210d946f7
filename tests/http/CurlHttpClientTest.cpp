// The libcurl client against the stand-in web server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Http.h"
#include "support/Fixture.h"
#include "tools/standin/WebServer.h"

namespace {

using zvstandin::WebServer;

// Runs the libcurl client against a local web server that can be told to fail, drop, stall or send
// broken bytes. Requests are worked on away from the engine thread, and their replies wait in a
// queue until a frame hands them over, so a test has to pump frames before it can see a result.
// Failures come back through the same callback as successes, which lets one helper serve both. The
// last tests use the web server without the fixture and check its own handling of paths and text.
class CurlHttpClientTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    ASSERT_TRUE(server.start());
    auto c = std::make_unique<zge::CurlHttpClient>();
    // The plain pointer is taken before the move, which leaves c empty. It serves to change limits
    // during a test.
    client = c.get();
    zge::HttpClient::install(std::move(c));
  }
  void TearDown() override {
    // Takes the installed client away, so the pointer kept in the fixture must not be used from
    // here on.
    zge::HttpClient::install(nullptr);
    server.stop();
    ZvTest::TearDown();
  }

  bool pumpUntil(const std::function<bool()>& done, double seconds = 10) { return zvtest::pumpFrames(done, seconds); }

  // One GET; the reply once it arrived.
  zge::HttpResponse fetch(const std::string& url, const std::string& tag = "T") {
    zge::HttpResponse got;
    int calls = 0;
    client->get(url, tag, [&](const zge::HttpResponse& r) {
      got = r;
      ++calls;
    });
    EXPECT_TRUE(pumpUntil([&] { return calls > 0; })) << url;
    // Frames have been pumped until a reply came; a callback run twice would show here.
    EXPECT_EQ(calls, 1);
    return got;
  }

  WebServer server;
  zge::CurlHttpClient* client = nullptr;
};

TEST_F(CurlHttpClientTest, ReplyArrivesOnTheEngineThreadAtAFrame) {
  std::thread::id engine = std::this_thread::get_id();
  std::thread::id seen;
  zge::HttpResponse got;
  bool done = false;
  client->get(server.baseUrl() + "/note/plaza.asp?userid=7&gameid=370", "TISHI", [&](const zge::HttpResponse& r) {
    seen = std::this_thread::get_id();
    got = r;
    done = true;
  });
  // Nothing arrives between frames, however long the wait.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Sleeps without stepping a frame, so the reply has time to arrive but nothing delivers it.
  // Leaving early when nothing is in flight does not weaken the check that follows.
  while (std::chrono::steady_clock::now() < end && client->inFlight() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(done);
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_EQ(seen, engine);
  EXPECT_TRUE(got.succeed);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.tag, "TISHI");
  EXPECT_EQ(got.url, server.baseUrl() + "/note/plaza.asp?userid=7&gameid=370");
  // The body is handed over as the raw GB2312 bytes; the client does not convert it.
  EXPECT_EQ(got.body, WebServer::toGb2312("欢迎来到霜月令，今晚八点比赛场开放。"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].query, "userid=7&gameid=370");
  EXPECT_EQ(client->inFlight(), 0);
}

// Records every thread that copies or destroys it.
struct ThreadProbe {
  // Copies share one list and one lock through these pointers, so the record is still there after
  // the copies are gone.
  std::shared_ptr<std::vector<std::thread::id>> seen = std::make_shared<std::vector<std::thread::id>>();
  std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
  ThreadProbe() = default;
  // Declaring the copy constructor and the destructor leaves the type without a move constructor,
  // so even a move of the callback is noted as a copy.
  ThreadProbe(const ThreadProbe& o) : seen(o.seen), lock(o.lock) { note(); }
  ~ThreadProbe() { note(); }
  void note() {
    std::lock_guard<std::mutex> g(*lock);
    seen->push_back(std::this_thread::get_id());
  }
};

TEST_F(CurlHttpClientTest, CallbackIsNeverCopiedOrDestroyedOnTheWorker) {
  // What a callback captures (reference-counted objects) is touched on the engine thread only.
  const std::string urls[] = {server.baseUrl() + "/note/login.asp", server.baseUrl() + "/nothing/here.asp",
                              "http://127.0.0.1:1/closed.asp"};
  std::thread::id engine = std::this_thread::get_id();
  // The addresses lead to a good reply, a 404 and a refused connection, so the success and the
  // failure paths are both covered.
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    ThreadProbe probe;
    auto seen = probe.seen;
    auto lock = probe.lock;
    bool done = false;
    client->get(url, "P", [probe, &done](const zge::HttpResponse&) { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // One more frame, so that copies dropped after the callback ran are noted before the list is
    // read.
    zge::Director::getInstance()->stepFrame();
    // Declared after the probe and therefore released before it. The probe's destructor takes the
    // same lock and would otherwise wait for ever.
    std::lock_guard<std::mutex> g(*lock);
    for (std::thread::id id : *seen) EXPECT_EQ(id, engine);
  }
}

TEST_F(CurlHttpClientTest, RepliesByServerBehaviour) {
  struct Case {
    const char* name;
    WebServer::Mode mode;
    const char* path;
    bool succeed;
    long status;
  };
  const Case cases[] = {
      {"normal", WebServer::Mode::Normal, "/note/login.asp", true, 200},
      {"unknown path", WebServer::Mode::Normal, "/nothing/here.asp", false, 404},
      {"failing service", WebServer::Mode::Fail, "/note/login.asp", false, 500},
      {"dropped connection", WebServer::Mode::Drop, "/note/login.asp", false, 0},
      {"malformed body", WebServer::Mode::Malformed, "/note/login.asp", true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.setMode(c.mode);
    // A status of 0 means that no HTTP answer came, as with the dropped connection. A 404 or 500
    // keeps its number but still counts as a failure, while a malformed body succeeds because the
    // client does not judge content.
    zge::HttpResponse r = fetch(server.baseUrl() + c.path);
    EXPECT_EQ(r.succeed, c.succeed);
    EXPECT_EQ(r.status, c.status);
    if (!c.succeed) {
      EXPECT_FALSE(r.error.empty());
    }
    if (c.mode == WebServer::Mode::Malformed) {
      EXPECT_NE(r.body.find('\xff'), std::string::npos);
    }
  }
}

TEST_F(CurlHttpClientTest, StalledServerTimesOutWithoutHoldingUpOthers) {
  // A short limit keeps the test quick; only the one path below stalls, the rest of the server
  // goes on answering.
  client->setTimeoutSeconds(2);
  server.setPathMode("/stall.asp", WebServer::Mode::Stall);
  zge::HttpResponse stalled, normal;
  int stalledCalls = 0, normalCalls = 0;
  client->get(server.baseUrl() + "/stall.asp", "S", [&](const zge::HttpResponse& r) {
    stalled = r;
    ++stalledCalls;
  });
  client->get(server.baseUrl() + "/note/plaza.asp", "N", [&](const zge::HttpResponse& r) {
    normal = r;
    ++normalCalls;
  });
  ASSERT_TRUE(pumpUntil([&] { return normalCalls > 0; }));
  // The request sent second is answered while the first still waits, so a stalled one does not
  // block the others.
  EXPECT_EQ(stalledCalls, 0);
  EXPECT_TRUE(normal.succeed);
  ASSERT_TRUE(pumpUntil([&] { return stalledCalls > 0; }, 10));
  EXPECT_FALSE(stalled.succeed);
  EXPECT_EQ(stalled.status, 0);
  EXPECT_EQ(stalled.tag, "S");
  EXPECT_FALSE(stalled.error.empty());
}

TEST_F(CurlHttpClientTest, ReplyLargerThanTheLimitFails) {
  server.setBytes("/big.png", std::string(4096, 'x'), "image/png");
  client->setMaxBodyBytes(1000);
  zge::HttpResponse r = fetch(server.baseUrl() + "/big.png");
  EXPECT_FALSE(r.succeed);
  EXPECT_TRUE(r.body.empty());
  // The limit is inclusive: 4096 bytes fail against 1000 but pass against exactly 4096. A reply
  // that is too long delivers no partial body.
  client->setMaxBodyBytes(4096);
  r = fetch(server.baseUrl() + "/big.png");
  EXPECT_TRUE(r.succeed);
  EXPECT_EQ(r.body.size(), 4096u);
}

TEST_F(CurlHttpClientTest, OnlyWebAddressesAreFetched) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "", "not a url"}) {
    SCOPED_TRACE(url);
    // A refused address must still be answered through the callback, or fetch would wait in vain.
    zge::HttpResponse r = fetch(url);
    EXPECT_FALSE(r.succeed);
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(CurlHttpClientTest, ClosedPortFails) {
  // Taken while the server is running, so the address names the port that is then closed.
  std::string url = server.baseUrl() + "/note/plaza.asp";
  server.stop();
  zge::HttpResponse r = fetch(url);
  EXPECT_FALSE(r.succeed);
  EXPECT_EQ(r.status, 0);
}

TEST_F(CurlHttpClientTest, ManyRequestsEachAnsweredOnceWithItsOwnTag) {
  std::map<std::string, int> seen;
  const int n = 20;
  for (int i = 0; i < n; ++i) {
    std::string tag = "t" + std::to_string(i);
    // The tag is captured by value, because the loop's own string is gone by the time the reply
    // arrives.
    client->get(server.baseUrl() + "/note/plaza.asp?i=" + std::to_string(i), tag, [&seen, tag](const zge::HttpResponse& r) {
      EXPECT_TRUE(r.succeed);
      // Drops the leading t, so the reply to t7 must carry i=7 in its address.
      EXPECT_NE(r.url.find("i=" + tag.substr(1)), std::string::npos);
      ++seen[tag];
    });
  }
  // Waits for 20 different tags; one answered twice does not stand in for a missing one and shows
  // up as a count of 2.
  ASSERT_TRUE(pumpUntil([&] { return static_cast<int>(seen.size()) == n; }));
  for (auto& [tag, count] : seen) EXPECT_EQ(count, 1) << tag;
}

TEST_F(CurlHttpClientTest, DefaultClientIsTheRealOne) {
  // Installing null removes the fixture's client, so getInstance has to come up with a default of
  // its own.
  zge::HttpClient::install(nullptr);
  EXPECT_NE(dynamic_cast<zge::CurlHttpClient*>(zge::HttpClient::getInstance()), nullptr);
}

TEST(WebServerTest, ProxyHostSegmentIsTakenOff) {
  WebServer s;
  s.addProxyHost("ops.example");
  ASSERT_TRUE(s.start());
  // Declared after the server and so destroyed before it.
  auto c = std::make_unique<zge::CurlHttpClient>();
  bool done = false;
  zge::HttpResponse got;
  c->get(s.baseUrl() + "/ops.example/note/login.asp?u=1", "", [&](const zge::HttpResponse& r) {
    got = r;
    done = true;
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < end) {
    // No frames are stepped here, so the loop empties the queue itself; this is where the callback
    // runs.
    zge::Director::getInstance()->httpQueue().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(done);
  EXPECT_TRUE(got.succeed);
  ASSERT_EQ(s.requests().size(), 1u);
  // The first segment matches the registered host and is split off. The path keeps the rest
  // without the query, while the target keeps the request as it was sent.
  EXPECT_EQ(s.requests()[0].proxyHost, "ops.example");
  EXPECT_EQ(s.requests()[0].path, "/note/login.asp");
  EXPECT_EQ(s.requests()[0].target, "/ops.example/note/login.asp?u=1");
}

TEST(WebServerTest, TextIsServedInGb2312) {
  EXPECT_EQ(WebServer::toGb2312("OK"), "OK");
  EXPECT_EQ(WebServer::toGb2312("中"), "\xd6\xd0");
  // A character GB2312 lacks becomes '?'.
  EXPECT_EQ(WebServer::toGb2312("a\xf0\x9f\x98\x80" "b"), "a?b");
}

}  // namespace
