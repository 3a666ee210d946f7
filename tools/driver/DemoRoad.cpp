#include "tools/driver/DemoRoad.h"

#include <memory>
#include <vector>

#include "core/GBEvent.h"
#include "tools/driver/Driver.h"
#include "tools/standin/StandinServers.h"

namespace zvtest {

namespace {
class FirstMessages : public BaseObject {
 public:
  FirstMessages() { GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(FirstMessages::on)); }
  ~FirstMessages() override {
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(FirstMessages::on));
  }
  void on(const GBEventArg& a) { subs.push_back(eventArgAs<GameMessageArg>(a).wSubCmdID); }
  std::vector<uint16_t> subs;
};

// The embedded server the driver plays on, or null.
standin::GameServer* serverOf(standin::Servers* servers, uint32_t serverId) {
  if (!servers) return nullptr;
  for (size_t i = 0; i < servers->gameServerCount(); ++i)
    if (servers->game(i)->options().serverId == serverId) return servers->game(i);
  return nullptr;
}

// One whole hand: played to its end, then the gold checked against the server's.
bool playOneHand(Driver& driver, standin::Servers* servers, const RoadOptions& options,
                 const std::function<void(const std::string&)>& print, RoadReport& report) {
  const int32_t before = driver.gold();
  if (!driver.playHand(options.handSeconds)) {
    print("the hand was not finished: " + driver.lastError());
    return false;
  }
  TablePlayer& t = driver.table();
  report.refusals += t.refusals();
  const int32_t expected = before + t.ownResult();
  // The server's score message (2/102) follows the end-of-hand record.
  driver.pump([&] { return driver.gold() == expected; }, 3);
  bool agrees = driver.gold() == expected;
  std::string line = "gold after the hand: " + std::to_string(driver.gold()) + " (was " + std::to_string(before) +
                     ", result " + std::to_string(t.ownResult()) + ")";
  if (standin::GameServer* g = serverOf(servers, driver.connectedServerId())) {
    standin::GameServer::HandRecord rec;
    if (g->handRecord(driver.user().dwUserID, &rec)) {
      print("the server's account of the hand:");
      for (const std::string& s : rec.story) print("  " + s);
      agrees = agrees && rec.finished && rec.goldChange == t.ownResult();
      line += ", server's result " + std::to_string(rec.goldChange);
    }
    standin::Account a;
    if (servers->accounts().findById(driver.user().dwUserID, a)) {
      agrees = agrees && a.gold == driver.gold();
      line += ", server's record " + std::to_string(a.gold);
    }
    report.serverRefusals = static_cast<int>(g->tableRefusals());
  }
  print(line + (agrees ? ": agrees" : ": DISAGREES"));
  report.goldAgrees = report.goldAgrees && agrees;
  report.goldAfter = driver.gold();
  ++report.handsPlayed;
  return true;
}
}  // namespace

bool runRoad(const RoadOptions& options, const std::function<void(const std::string&)>& print, RoadReport* out) {
  RoadReport local;
  RoadReport& report = out ? *out : local;
  report = RoadReport();
  std::unique_ptr<standin::Servers> servers;
  std::string host = options.loginHost;
  uint16_t port = options.loginPort ? options.loginPort : 9001;
  if (host.empty()) {
    servers = std::make_unique<standin::Servers>();
    standin::Options o;
    o.loginPort = 0;
    // The client's watchdog runs on the virtual clock, which is faster than real time.
    o.keepAliveMs = 200;
    o.table.botDelay = options.botDelay;
    if (!servers->start(o)) {
      print("stand-in servers did not start");
      return false;
    }
    host = "127.0.0.1";
    port = servers->loginPort();
    print("stand-in servers: login 127.0.0.1:" + std::to_string(port) + ", " +
          std::to_string(servers->gameServerCount()) + " game servers");
  }
  zge::RefPtr<Driver> driver(new Driver(print));
  driver->release();
  driver->setLoginServer(host, port);
  bool ok = driver->fetchConfig();
  if (ok && !driver->registerAccount(options.account, options.password)) ok = true;  // may exist already
  ok = ok && driver->login(options.account, options.password);
  if (ok && options.hands <= 0) {
    FirstMessages messages;
    ok = driver->enterGame();
    report.seated = ok;
    if (ok && driver->pump([&] { return messages.subs.size() >= 2; }, 5))
      print("hand started: " + std::to_string(messages.subs.size()) + " table messages received");
  } else if (ok) {
    ok = driver->enterTable();
    report.seated = ok;
    report.goldBefore = driver->gold();
    for (int h = 0; ok && h < options.hands; ++h) {
      if (h > 0) ok = driver->nextHand();
      ok = ok && playOneHand(*driver.get(), servers.get(), options, print, report);
    }
  }
  driver->table().close();
  driver->leaveGame();
  driver.reset();
  if (servers) servers->stop();
  return ok;
}

}  // namespace zvtest
