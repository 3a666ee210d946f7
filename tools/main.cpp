// zv-standin: the operator's servers on loopback, until interrupted.
//   zv-standin [--login-port N] [--web-port N] [--db FILE] [--game ID:ONLINE:MAX[:closed]]...
//              [--bot-delay SECONDS] [--keep-alive SECONDS] [--drop-after-plays N]
//              [--flag-into 0|1] [--games N] [--update-flags A:F] [--new-player-to-table 0|1]
//              [--refuse-registrations N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "tools/driver/Args.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"
#include "tools/standin/web/TableRoutes.h"

namespace {
// The only state the signal handler and main's wait loop share. A handler may portably write a
// volatile sig_atomic_t but may not print, lock or join threads, so it just sets this flag. The
// orderly stop then runs in main, which looks at the flag every 100 ms.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

const char* const kUsage =
    "usage: zv-standin [--login-port N] [--web-port N] [--db FILE] [--game ID:ONLINE:MAX[:closed]]...\n"
    "                  [--bot-delay SECONDS] [--keep-alive SECONDS] [--drop-after-plays N]\n"
    "                  [--web-switch MODE|PATH=MODE[:TIMES]]...\n"
    "  --login-port N        the login server's port (default 9001; 0: a free one)\n"
    "  --web-port N          the web services' port (default 0: a free one)\n"
    "  --db FILE             the account store (default standin-accounts.db)\n"
    "  --game ID:ONLINE:MAX[:closed]  a game server (repeatable; default two)\n"
    "  --bot-delay SECONDS   how long the bots think before each move (default 1)\n"
    "  --keep-alive SECONDS  interval of the servers' keep-alives (default 10)\n"
    "  --web-switch S        a failure of the web services: MODE for every path, or PATH=MODE[:TIMES]\n"
    "                        for one path (the next TIMES requests); MODE one of normal, error, drop,\n"
    "                        stall, malformed, shape, numbers, notgb (repeatable)\n"
    "  --drop-after-plays N  close the game connection of the client whose card play is a game\n"
    "                        server's Nth, once (default 0: never)\n"
    "  --table-extras LIST   what the game servers send beside the hand: notices (broadcasts and tips),\n"
    "                        tasks (task records), break (a break-through on chair 0), kind6, kind7\n"
    "                        (the return kind at the hand end), match, closing (notices of types 4\n"
    "                        and 4096) or all, comma-separated\n"
    "  --no-opponents 0|1    1: the game servers find nobody of the user's level until asked to match\n"
    "                        more widely\n"
    "  --table-hd-shape S    the table activity reply: normal, no-hd2, hd1-text or content-number\n"
    "  --flag-into 0|1       the configuration's lobby-entry flag (default 1; 0: the client opens the hall)\n"
    "  --games N             games in the game list: 1, 2 (default), 3 or 12\n"
    "  --update-flags A:F    the own game's analytics-update and force-update flags (default 0:0)\n"
    "  --new-player-to-table 0|1  a device's first account goes straight to a table (default 0)\n"
    "  --refuse-registrations N   refuse the first N registrations (default 0)\n";

// ID:ONLINE:MAX or ID:ONLINE:MAX:closed, each number plain decimal.
bool parseGame(const std::string& text, standin::GameServerOptions& g) {
  // Room for the longest form: "5:20:300" ends the loop with n = 3 and "5:20:300:closed" with n =
  // 4. An empty piece, as in "5::300", is kept as empty text and left to the number check.
  std::string parts[4];
  int n = 0;
  size_t from = 0;
  for (;;) {
    const size_t colon = text.find(':', from);
    // Must come before the store below, because a fifth piece would be written past the end of
    // parts.
    if (n == 4) return false;
    parts[n++] = text.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  long id = 0, online = 0, maximum = 0;
  // The limits make the later casts exact: 65535 fits 16 bits and 999999999 fits an unsigned
  // 32-bit number. Online and maximum are not compared with each other, so "5:500:300" is
  // accepted.
  if (n < 3 || !zvargs::parseCount(parts[0], 1, 65535, id) || !zvargs::parseCount(parts[1], 0, 999999999, online) ||
      !zvargs::parseCount(parts[2], 0, 999999999, maximum))
    return false;
  if (n == 4 && parts[3] != "closed") return false;
  // g is written only once every piece has passed, so a refused text leaves the caller's options
  // as they were.
  g.serverId = static_cast<uint16_t>(id);
  g.online = static_cast<uint32_t>(online);
  g.maximum = static_cast<uint32_t>(maximum);
  g.listening = n == 3;
  return true;
}

// The table extras: a comma-separated list of notices, tasks, break, kind6, kind7, match (a type-4
// notice at the deal), closing (a type-4096 notice at the end) or all.
const char kExtrasNames[] = "notices, tasks, break, kind6, kind7, match, closing, all";
// Words apply from left to right, and later ones can replace earlier ones: "all,kind6" ends with
// endKind 6, while "kind6,all" ends with the preset's own kind. "match" and "closing" append, so
// they add to whatever notices are there at that point. On a false return x may already hold the
// words before the bad one; main exits in that case.
bool parseTableExtras(const std::string& list, standin::TableExtras& x) {
  const standin::TableExtras every = standin::TableExtras::all();
  size_t from = 0;
  for (;;) {
    const size_t comma = list.find(',', from);
    // An empty list or a trailing comma gives an empty word here, which matches no name and makes
    // the whole list fail.
    const std::string w = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (w == "all") x = every;
    else if (w == "notices") x.notices = every.notices;
    else if (w == "tasks") x.taskRecords = true;
    else if (w == "break") x.breakThroughChair = every.breakThroughChair;
    else if (w == "kind6") x.endKind = 6;
    else if (w == "kind7") x.endKind = 7;
    else if (w == "match") x.notices.push_back({4, "目前没有空闲的同等级别玩家", false});
    else if (w == "closing") x.notices.push_back({4096, "房间即将关闭", true});
    else return false;
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

// Prints the reason and the usage to stderr and hands back exit status 2, so main can return its
// result directly. Status 1 is kept for servers that fail to start.
int bad(const std::string& line) {
  std::fprintf(stderr, "zv-standin: %s\n%s", line.c_str(), kUsage);
  return 2;
}
}  // namespace

// Runs in fixed phases: read all options, start the servers, print their addresses, wait for a
// signal, stop. Apart from the table activity shape, nothing takes effect while options are being
// read, so a bad argument ends the program before any server has been started.
int main(int argc, char** argv) {
  standin::Options options;
  options.database = "standin-accounts.db";
  bool customGames = false;
  std::vector<std::string> webSwitches;
  bool noOpponents = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Tested before the value check below because help is the one option without a value, and may
    // stand last.
    if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    }
    if (i + 1 >= argc) return bad(a == "--login-port" || a == "--web-port" || a == "--db" || a == "--game" ||
                                          a == "--bot-delay" || a == "--keep-alive" || a == "--drop-after-plays" ||
                                          a == "--web-switch" || a == "--flag-into" || a == "--games" ||
                                          a == "--update-flags" || a == "--new-player-to-table" ||
                                          a == "--refuse-registrations"
                                      ? a + " wants a value"
                                      : "unknown option " + a);
    // The next argument is taken as the value whatever it looks like: "--db --games" names the
    // database "--games".
    const std::string v = argv[++i];
    if (a == "--login-port") {
      if (!zvargs::parsePort(v, true, options.loginPort)) return bad("--login-port wants a port from 0 to 65535");
    } else if (a == "--web-port") {
      if (!zvargs::parsePort(v, true, options.webPort)) return bad("--web-port wants a port from 0 to 65535");
    } else if (a == "--db") {
      options.database = v;
    } else if (a == "--game") {
      standin::GameServerOptions g;
      if (!parseGame(v, g)) return bad("bad --game, expected ID:ONLINE:MAX[:closed]");
      // The first --game throws away the default servers; later ones add to the list, so two
      // --game options give exactly two servers.
      if (!customGames) options.gameServers.clear();
      customGames = true;
      options.gameServers.push_back(g);
    } else if (a == "--bot-delay") {
      if (!zvargs::parseSeconds(v, 0, 600, options.table.botDelay)) return bad("--bot-delay wants seconds up to 600");
    } else if (a == "--keep-alive") {
      double s = 0;
      if (!zvargs::parseSeconds(v, 0.01, 3600, s)) return bad("--keep-alive wants seconds from 0.01 to 3600");
      // Adding 0.5 before the cut rounds to the nearest millisecond: 0.0156 s becomes 16.1 and
      // then 16. The lower limit of 0.01 s keeps the interval at 10 ms or more, and 3600 s gives
      // 3600000, well inside 32 bits.
      options.keepAliveMs = static_cast<uint32_t>(s * 1000 + 0.5);
    } else if (a == "--drop-after-plays") {
      long n = 0;
      if (!zvargs::parseCount(v, 0, 1000000, n)) return bad("--drop-after-plays wants a count");
      options.dropAfterPlays = static_cast<uint32_t>(n);
    } else if (a == "--flag-into" || a == "--new-player-to-table") {
      long n = 0;
      if (!zvargs::parseCount(v, 0, 1, n)) return bad(a + " wants 0 or 1");
      (a == "--flag-into" ? options.rules.flagInto : options.rules.newPlayerToTable) = static_cast<int32_t>(n);
    } else if (a == "--games") {
      long n = 0;
      if (!zvargs::parseCount(v, 1, 12, n) || (n != 1 && n != 2 && n != 3 && n != 12))
        return bad("--games wants 1, 2, 3 or 12");
      options.rules.gameListSize = static_cast<int>(n);
    } else if (a == "--update-flags") {
      long an = 0, force = 0;
      const size_t colon = v.find(':');
      // Both halves are parsed before either rule is set; "1:0" turns the analytics update on and
      // leaves the forced one off.
      if (colon == std::string::npos || !zvargs::parseCount(v.substr(0, colon), 0, 1, an) ||
          !zvargs::parseCount(v.substr(colon + 1), 0, 1, force))
        return bad("--update-flags wants A:F, each 0 or 1");
      options.rules.analyticsUpdate = static_cast<int32_t>(an);
      options.rules.forceUpdate = static_cast<int32_t>(force);
    } else if (a == "--refuse-registrations") {
      long n = 0;
      if (!zvargs::parseCount(v, 0, 1000000, n)) return bad("--refuse-registrations wants a count");
      options.rules.refuseRegistrations = static_cast<uint32_t>(n);
    } else if (a == "--table-extras") {
      if (!parseTableExtras(v, options.table.extras)) return bad("--table-extras wants a list of " + std::string(kExtrasNames));
    } else if (a == "--no-opponents") {
      long n = 0;
      if (!zvargs::parseCount(v, 0, 1, n)) return bad("--no-opponents wants 0 or 1");
      // Only remembered here and copied to the servers after the loop, so it also reaches those
      // named by a later --game.
      noOpponents = n == 1;
    } else if (a == "--table-hd-shape") {
      zvstandin::webroutes::TableActivityShape shape;
      if (!zvstandin::webroutes::tableActivityShapeFromName(v, shape))
        return bad("--table-hd-shape wants normal, no-hd2, hd1-text or content-number");
      // Set directly in the web routes and not through options, so it is in place before the web
      // server starts.
      zvstandin::webroutes::setTableActivityShape(shape);
    } else if (a == "--web-switch") {
      zvstandin::WebServer::Mode mode;
      const size_t eq = v.find('=');
      // Cuts the mode out of PATH=MODE[:TIMES]. For "/a=drop:3" the equals sign is at 2 and the
      // colon at 7, so 7 - 2 - 1 = 4 characters give "drop". Without a colon, npos makes the
      // length huge and substr stops at the end of the text.
      const std::string name = eq == std::string::npos ? v : v.substr(eq + 1, v.find(':', eq) - eq - 1);
      if (name.empty() || !zvstandin::WebServer::modeFromName(name, mode))
        return bad("--web-switch wants MODE or PATH=MODE[:TIMES]");
      // Only the mode has been checked so far. The whole text is kept because a switch is applied
      // to a web server object, which is reached only after the start.
      webSwitches.push_back(v);
    } else {
      return bad("unknown option " + a);
    }
  }
  for (standin::GameServerOptions& g : options.gameServers) g.noOpponents = noOpponents;
  // Installed before the start, so a signal that arrives while the servers come up is remembered
  // and the wait loop ends at once.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  if (!standin::start(options)) return 1;
  std::printf("login server on 127.0.0.1:%u\n", standin::loginPort());
  for (size_t i = 0; i < standin::servers()->gameServerCount(); ++i) {
    standin::GameServer* g = standin::servers()->game(i);
    // Prints the port the server reports, not the requested one, since a request for port 0 is
    // settled only at the start.
    std::printf("game server %u on 127.0.0.1:%u%s\n", g->options().serverId, g->port(),
                g->options().listening ? "" : " (refusing)");
  }
  if (zvstandin::WebServer* web = standin::servers()->web()) {
    for (const std::string& sw : webSwitches)
      if (!web->applySwitch(sw)) {
        // The servers are already running here, so they are stopped before the error return.
        standin::stop();
        return bad("--web-switch " + sw + " is no switch");
      }
    std::printf("web services on %s\n", web->baseUrl().c_str());
  }
  std::printf("bots think %g s a move\n", options.table.botDelay);
  // Output to a pipe or file is normally held in a buffer; without the flush, a program waiting to
  // read the ports would see nothing while this one sleeps.
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  standin::stop();
  return 0;
}
