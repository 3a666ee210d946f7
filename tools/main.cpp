// zv-standin: the operator's servers on loopback, until interrupted.
//   zv-standin [--login-port N] [--web-port N] [--db FILE] [--game ID:ONLINE:MAX[:closed]]...
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

bool parseGame(const char* text, standin::GameServerOptions& g) {
  unsigned id = 0, online = 0, maximum = 0;
  char tail[16] = {};
  int n = std::sscanf(text, "%u:%u:%u:%15s", &id, &online, &maximum, tail);
  if (n < 3 || id == 0 || id > 65535) return false;
  g.serverId = static_cast<uint16_t>(id);
  g.online = online;
  g.maximum = maximum;
  g.listening = !(n == 4 && std::strcmp(tail, "closed") == 0);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  standin::Options options;
  options.database = "standin-accounts.db";
  bool customGames = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--login-port" && i + 1 < argc) {
      long p = std::strtol(argv[++i], nullptr, 10);
      if (p < 0 || p > 65535) {
        std::fprintf(stderr, "bad port\n");
        return 2;
      }
      options.loginPort = static_cast<uint16_t>(p);
    } else if (a == "--web-port" && i + 1 < argc) {
      long p = std::strtol(argv[++i], nullptr, 10);
      if (p < 0 || p > 65535) {
        std::fprintf(stderr, "bad port\n");
        return 2;
      }
      options.webPort = static_cast<uint16_t>(p);
    } else if (a == "--db" && i + 1 < argc) {
      options.database = argv[++i];
    } else if (a == "--game" && i + 1 < argc) {
      standin::GameServerOptions g;
      if (!parseGame(argv[++i], g)) {
        std::fprintf(stderr, "bad --game, expected ID:ONLINE:MAX[:closed]\n");
        return 2;
      }
      if (!customGames) options.gameServers.clear();
      customGames = true;
      options.gameServers.push_back(g);
    } else {
      std::fprintf(stderr, "usage: %s [--login-port N] [--web-port N] [--db FILE] [--game ID:ONLINE:MAX[:closed]]...\n", argv[0]);
      return 2;
    }
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  if (!standin::start(options)) return 1;
  std::printf("login server on 127.0.0.1:%u\n", standin::loginPort());
  for (size_t i = 0; i < standin::servers()->gameServerCount(); ++i) {
    standin::GameServer* g = standin::servers()->game(i);
    std::printf("game server %u on 127.0.0.1:%u%s\n", g->options().serverId, g->port(),
                g->options().listening ? "" : " (refusing)");
  }
  if (zvstandin::WebServer* web = standin::servers()->web()) std::printf("web services on %s\n", web->baseUrl().c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  standin::stop();
  return 0;
}
