/*
 * Plays the client's path from config fetch through login to the first table messages, and returns
 * whether the steps up to entering the game worked. With no login host given, it starts its own
 * servers and stops them at the end.
 */
#include "support/DemoRoad.h"

#include <memory>
#include <vector>

#include "core/GBEvent.h"
#include "support/Driver.h"
#include "tools/standin/StandinServers.h"

namespace zvtest {

namespace {
// Records the sub command of each game message for as long as it lives; the destructor unregisters
// the same handler.
class FirstMessages : public BaseObject {
 public:
  FirstMessages() { GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(FirstMessages::on)); }
  ~FirstMessages() override {
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(FirstMessages::on));
  }
  void on(const GBEventArg& a) { subs.push_back(eventArgAs<GameMessageArg>(a).wSubCmdID); }
  std::vector<uint16_t> subs;
};
}  // namespace

bool runRoad(const RoadOptions& options, const std::function<void(const std::string&)>& print) {
  std::unique_ptr<standin::Servers> servers;
  std::string host = options.loginHost;
  uint16_t port = options.loginPort ? options.loginPort : 9001;
  if (host.empty()) {
    servers = std::make_unique<standin::Servers>();
    standin::Options o;
    // Port 0 asks for a free port, so the real one is read back after start.
    o.loginPort = 0;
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
  // Drops the creator's reference, leaving the RefPtr as owner.
  driver->release();
  driver->setLoginServer(host, port);
  FirstMessages messages;
  bool ok = driver->fetchConfig();
  if (ok && !driver->registerAccount(options.account, options.password)) ok = true;  // may exist already
  ok = ok && driver->login(options.account, options.password) && driver->enterGame();
  // Waits up to 5 seconds; a timeout only skips the line and leaves the result unchanged.
  if (ok && driver->pump([&] { return messages.subs.size() >= 2; }, 5))
    print("hand started: " + std::to_string(messages.subs.size()) + " table messages received");
  driver->leaveGame();
  driver.reset();
  if (servers) servers->stop();
  return ok;
}

}  // namespace zvtest
