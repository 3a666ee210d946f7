// The desktop program: runs the client with the in-process Java part, and by default plays the
// main road against stand-in servers started in this process: registration and login, the
// configuration, the server list, a seat at a table and whole hands, printed as they go.
//
// Standard output carries the road's narrative; the system's own log goes to zvdemo.log in the
// storage folder (and to the terminal with --verbose). A start that cannot go well ends with one
// line on standard error and a non-zero exit: 2 for a bad command line or configuration file,
// 1 for everything else (storage, servers, login, the hands).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#if defined(ZGE_HAVE_CAIRO) && defined(ZVDEMO_HAVE_FONTCONFIG)
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#endif

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Startup.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "platform/java/JavaPart.h"
#include "tools/driver/Args.h"
#include "tools/driver/DemoRoad.h"
#include "tools/driver/Scenarios.h"

namespace {

constexpr const char* kLogName = "zvdemo.log";
constexpr size_t kMaxConfigBytes = 1 << 20;

void usage() {
  std::string names;
  for (const std::string& n : zvtest::roadScenarios()) names += (names.empty() ? "" : ", ") + n;
  std::string more;
  for (const zvtest::Scenario& s : zvtest::moreScenarios())
    more += "                    " + s.name + ": " + s.help + "\n";
  std::printf(
      "zvdemo [--storage DIR] [--config FILE] [--shots DIR] [--login HOST:PORT] [--web HOST:PORT]\n"
      "       [--account NAME] [--password PW] [--hands N] [--bot-delay S] [--hand-seconds S] [--seconds N]\n"
      "       [--scenario NAME] [--verbose] [--no-road] [--realtime] [--headless-table]\n"
      "       [--headless-start]\n"
      "  --storage DIR     the storage folder (default ./zv-storage/); it must be writable\n"
      "  --config FILE     configuration of the in-process Java part (a JSON object)\n"
      "  --shots DIR       a picture at each step of the road and of each new scene, named\n"
      "                    NN-SCENARIO-STEP[-SCENE].png, and at the end a picture and a text dump\n"
      "                    of the running scene, into DIR\n"
      "  --scenario NAME   the road to run (default main): %s\n"
      "                    main: configuration, login, a seat, the hands; bad-login: the account,\n"
      "                    then a wrong password, ending with the login refusal (exit status 1)\n"
      "%s"
      "  --login HOST:PORT play against this login server instead of the embedded stand-ins\n"
      "                    (then on the real clock; otherwise everything runs on a virtual clock)\n"
      "  --web HOST:PORT   with --login: the web services the lobby and the rewards ask\n"
      "  --account NAME    the account to register or log in (default demo; through the screens:\n"
      "                    typed into the login screen, default the one the device remembers)\n"
      "  --password PW     its password (default demo-pw)\n"
      "  --hands N         whole hands to play (default 1; 0 stops once the hand has started)\n"
      "  --bot-delay S     seconds the servers' bots take a move: the embedded stand-ins' setting\n"
      "                    (default 0.1); with --login what that server takes (default 1)\n"
      "  --hand-seconds S  time allowed for one hand (default 120 + 90 x the bot delay)\n"
      "  --seconds N       frames to run after the road (default 1)\n"
      "  --verbose         the system's log on the terminal too\n"
      "  --no-road         only start the client and run frames for --seconds\n"
      "  --headless-table  play the hands without the table scene; by default, against the\n"
      "                    embedded stand-ins, the road plays on the table scene by touches\n"
      "                    (with --login always headless)\n"
      "  --headless-start  configuration, registration and login without the screens; by default\n"
      "                    the road goes through the splash, loading and login screens by touches\n"
      "                    (a fresh storage folder registers there, a used one logs in)\n"
      "  --realtime        with --no-road, run at the animation interval instead of the virtual clock\n"
      "The road's narrative goes to standard output, the system's log to STORAGE/%s.\n"
      "Exit status: 0 done, 1 the run failed (storage, servers, login, hands), 2 bad arguments or\n"
      "configuration file.\n",
      names.c_str(), more.c_str(), kLogName);
}

// Standard error as it was at start: the program's own messages go there even when the system's
// log has taken file descriptor 2.
FILE* g_err = stderr;

// One line, control characters shown as '?' (reasons may carry a server's text).
void complain(const std::string& line) {
  std::string clean = "zvdemo: " + line;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  std::fprintf(g_err, "%s\n", clean.c_str());
  std::fflush(g_err);
}

int badArguments(const std::string& line) {
  complain(line + " (see --help)");
  return 2;
}

// Empty when the folder exists (made with its parents) and takes a new file; else the reason.
std::string checkStorage(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return ec.message();
  if (!std::filesystem::is_directory(folder, ec)) return "not a folder";
  const std::string probe = folder + ".zvdemo-write-check";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  const bool wrote = ::write(fd, "ok\n", 3) == 3;
  const int writeErr = errno;
  const bool closed = ::close(fd) == 0;
  const int closeErr = errno;
  ::unlink(probe.c_str());
  if (!wrote) return std::strerror(writeErr);
  if (!closed) return std::strerror(closeErr);
  return std::string();
}

// Reads a configuration file that must hold one JSON object. Empty when it does; else the reason.
std::string readConfig(const std::string& path, std::string& text) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (static_cast<uint64_t>(st.st_size) > kMaxConfigBytes) return "larger than 1 MiB";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be opened";
  std::string data(kMaxConfigBytes + 1, '\0');
  in.read(&data[0], static_cast<std::streamsize>(data.size()));
  const size_t got = static_cast<size_t>(in.gcount());
  if (in.bad()) return "cannot be read";
  if (got > kMaxConfigBytes) return "larger than 1 MiB";
  data.resize(got);
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  Json::Value v;
  std::string err;
  if (!r->parse(data.data(), data.data() + data.size(), &v, &err)) {
    const size_t nl = err.find('\n', err.find('\n') + 1);  // jsoncpp's first message: two lines
    std::string first = err.substr(0, nl == std::string::npos ? err.size() : nl);
    for (char& c : first)
      if (c == '\n') c = ' ';
    if (first.size() > 160) first.resize(160);
    return "not JSON: " + first;
  }
  if (!v.isObject()) return "JSON, but not an object";
  text.swap(data);
  return std::string();
}

// The system's log (everything written to file descriptor 2) into a file, and with `tee` also
// to the terminal it went to before.
class SystemLog {
 public:
  ~SystemLog() { close(); }

  bool open(const std::string& path, bool tee, std::string& why) {
    m_file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_file < 0) {
      why = std::strerror(errno);
      return false;
    }
    std::fflush(stderr);
    m_saved = ::dup(2);
    if (!tee) {
      ::dup2(m_file, 2);
      return true;
    }
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) {
      ::dup2(m_file, 2);  // the file at least
      return true;
    }
    ::dup2(p[1], 2);
    ::close(p[1]);
    const int in = p[0], file = m_file, terminal = m_saved;
    m_tee = std::thread([in, file, terminal] {
      char buf[4096];
      for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        writeAll(file, buf, static_cast<size_t>(n));
        writeAll(terminal, buf, static_cast<size_t>(n));
      }
      ::close(in);
    });
    return true;
  }

  void close() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    ::dup2(m_saved, 2);  // the pipe's last writer goes, so the tee reads its end
    if (m_tee.joinable()) m_tee.join();
    ::close(m_saved);
    ::close(m_file);
    m_saved = m_file = -1;
  }

 private:
  static void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
  int m_file = -1;
  int m_saved = -1;
  std::thread m_tee;
};

// At the end of every run: the font caches that cairo and fontconfig keep for the whole process
// are handed back, so that a leak checker sees only what the program itself kept.
struct FontCachesReleasedAtExit {
  ~FontCachesReleasedAtExit() {
#if defined(ZGE_HAVE_CAIRO) && defined(ZVDEMO_HAVE_FONTCONFIG)
    cairo_debug_reset_static_data();
    FcFini();
#endif
  }
};

// Pictures named after the road's step: one as each step is reached, one of each scene when it
// is first drawn. Of the hands only the first and the last, so a long run stays quick.
class StepShots {
 public:
  StepShots(std::string dir, std::string scenario, int hands)
      : m_dir(std::move(dir)), m_scenario(std::move(scenario)), m_hands(hands) {}
  ~StepShots() { zge::Director::getInstance()->setDrawHook(nullptr); }
  void step(const std::string& step) {
    m_step = step;
    int hand = 0;
    const bool ofAHand = std::sscanf(step.c_str(), "hand-%d", &hand) == 1;
    // Between the first and the last hand the scenes that come and go are not pictured either.
    m_betweenHands = ofAHand && hand != m_hands;
    if (ofAHand && hand != 1 && hand != m_hands) return;
    write(nullptr, "");
  }
  void sceneDrawn(zge::Scene* scene) {
    if (!scene || (m_last == scene && m_lastArrival == scene->getOrderOfArrival())) return;
    m_last = scene;
    m_lastArrival = scene->getOrderOfArrival();
    if (m_betweenHands) return;
    write(scene, scene->getName().empty() ? scene->kind() : scene->getName());
  }

 private:
  void write(zge::Scene* scene, std::string what) {
    std::string name = m_scenario + "-" + m_step + (what.empty() ? "" : "-" + what);
    for (char& c : name)
      if (c == '/' || c == ' ' || static_cast<unsigned char>(c) < 0x20) c = '_';
    char file[160];
    std::snprintf(file, sizeof file, "%02d-%.140s.png", m_count + 1, name.c_str());
    const bool ok = scene ? zge::Picture::writeNodePng(scene, m_dir + file, zge::Director::getInstance()->getWinSize())
                          : zge::Picture::writePng(m_dir + file);
    if (ok) ++m_count;
  }
  std::string m_dir, m_scenario, m_step = "start";
  int m_hands = 0;
  bool m_betweenHands = false;
  int m_count = 0;
  const zge::Scene* m_last = nullptr;
  uint64_t m_lastArrival = 0;
};

struct Args {
  std::string storage = "zv-storage/";
  std::string config;
  std::string shots;
  double seconds = 1;
  bool realtime = false;
  bool road = true;
  bool verbose = false;
  bool botDelaySet = false;
  zvtest::RoadOptions road_options;
};

// 0 to go on, else the exit status (after --help: 0 with *done set).
int parseArgs(int argc, char** argv, Args& a, bool* done) {
  zvtest::RoadOptions& o = a.road_options;
  o.byTouch = true;
  o.entryScreens = true;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") {
      usage();
      *done = true;
      return 0;
    }
    if (opt == "--verbose") {
      a.verbose = true;
      continue;
    }
    if (opt == "--realtime") {
      a.realtime = true;
      continue;
    }
    if (opt == "--no-road") {
      a.road = false;
      continue;
    }
    if (opt == "--headless-table") {
      o.byTouch = false;
      continue;
    }
    if (opt == "--headless-start") {
      o.entryScreens = false;
      continue;
    }
    const bool takesValue = opt == "--storage" || opt == "--config" || opt == "--shots" || opt == "--login" ||
                            opt == "--web" ||
                            opt == "--account" || opt == "--password" || opt == "--hands" || opt == "--seconds" ||
                            opt == "--bot-delay" || opt == "--hand-seconds" || opt == "--scenario";
    if (!takesValue) return badArguments("unknown option " + opt);
    if (i + 1 >= argc) return badArguments(opt + " wants a value");
    const std::string v = argv[++i];
    long n = 0;
    if (opt == "--storage") {
      if (v.empty()) return badArguments("--storage wants a folder");
      a.storage = v;
    } else if (opt == "--config") {
      a.config = v;
    } else if (opt == "--shots") {
      a.shots = v;
    } else if (opt == "--account") {
      o.account = v;
      o.typeAccount = true;
    } else if (opt == "--password") {
      o.password = v;
      o.typeAccount = true;
    } else if (opt == "--login") {
      if (!zvargs::parseHostPort(v, o.loginHost, o.loginPort))
        return badArguments("--login wants HOST:PORT with a port from 1 to 65535, not '" + v + "'");
    } else if (opt == "--web") {
      std::string host;
      uint16_t port = 0;
      if (!zvargs::parseHostPort(v, host, port))
        return badArguments("--web wants HOST:PORT with a port from 1 to 65535, not '" + v + "'");
      o.webBase = "http://" + host + ":" + std::to_string(port);
    } else if (opt == "--hands") {
      if (!zvargs::parseCount(v, 0, 100000, n)) return badArguments("--hands wants a count from 0 to 100000");
      o.hands = static_cast<int>(n);
    } else if (opt == "--seconds") {
      if (!zvargs::parseSeconds(v, 0, 86400, a.seconds)) return badArguments("--seconds wants seconds");
    } else if (opt == "--bot-delay") {
      if (!zvargs::parseSeconds(v, 0, 600, o.botDelay)) return badArguments("--bot-delay wants seconds up to 600");
      a.botDelaySet = true;
    } else if (opt == "--scenario") {
      const std::vector<std::string>& names = zvtest::roadScenarios();
      if (std::find(names.begin(), names.end(), v) == names.end())
        return badArguments("--scenario wants one of the roads --help lists, not '" + v + "'");
      o.scenario = v;
    } else if (opt == "--hand-seconds") {
      if (!zvargs::parseSeconds(v, 1, 86400, o.handSeconds) || o.handSeconds <= 0)
        return badArguments("--hand-seconds wants seconds from 1");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  FontCachesReleasedAtExit fonts;
  // The program's own lines keep the terminal even when the system's log takes descriptor 2.
  if (FILE* err = fdopen(::dup(2), "w")) g_err = err;
  Args args;
  bool done = false;
  if (int status = parseArgs(argc, argv, args, &done)) return status;
  if (done) return 0;
  zvtest::RoadOptions& options = args.road_options;
  const bool outside = !options.loginHost.empty();
  if (outside && !args.botDelaySet) options.botDelay = 1.0;  // what zv-standin's bots take
  std::string storage = args.storage;
  if (storage.back() != '/') storage += '/';

  // Every check that can fail comes before anything is written.
  std::string configText;
#ifdef ZV_DEMO_JAVA_CONFIG
  // The packaged keys a phone's Java part answers (channel, SDK kinds), unless --config names others.
  if (args.config.empty()) args.config = ZV_DEMO_JAVA_CONFIG;
#endif
  if (!args.config.empty()) {
    const std::string why = readConfig(args.config, configText);
    if (!why.empty()) {
      complain("--config " + args.config + ": " + why);
      return 2;
    }
  }
  if (const std::string why = checkStorage(storage); !why.empty()) {
    complain("the storage folder " + storage + " is not writable: " + why);
    return 1;
  }
  SystemLog systemLog;
  if (std::string why; !systemLog.open(storage + kLogName, args.verbose, why)) {
    complain("cannot write the log " + storage + kLogName + ": " + why);
    return 1;
  }

  auto host = std::make_unique<zjava::HostJavaPart>();
  if (!configText.empty()) host->loadConfigText(configText);
  host->setIconPath(storage);
  zjava::JavaPart::install(std::move(host));

  // One virtual clock for a run that is all in this process; the real one with a server outside.
  bool realtime = args.realtime;
  if (args.road) realtime = outside;
  if (!realtime) zge::VirtualTime::install();
  std::string shots = args.shots;
  std::unique_ptr<StepShots> stepShots;
  if (!shots.empty()) {
    if (shots.back() != '/') shots += '/';
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    if (!std::filesystem::is_directory(shots, ec)) {
      complain("cannot write into " + shots);
    } else {
      stepShots = std::make_unique<StepShots>(shots, options.scenario, options.hands);
      StepShots* s = stepShots.get();
      zge::Director::getInstance()->setDrawHook([s](zge::Scene* scene) { s->sceneDrawn(scene); });
      options.onStep = [s](const std::string& step) { s->step(step); };
    }
  }
  zvRendererInit(1136, 640);

  if (args.road) {
    zvtest::RoadReport report;
    const bool ok = zvtest::runRoad(
        options,
        [](const std::string& line) {
          std::printf("%s\n", line.c_str());
          std::fflush(stdout);
        },
        &report);
    if (!ok) {
      std::printf("road failed\n");
      std::fflush(stdout);
      complain("road failed: " + (report.failure.empty() ? std::string("no reason given") : report.failure));
      return 1;
    }
    std::printf("road finished\n");
  }

  zge::Director* director = zge::Director::getInstance();
  const double dt = director->getAnimationInterval();
  const auto start = std::chrono::steady_clock::now();
  for (double t = 0; t < args.seconds && !director->isEndRequested(); t += dt) {
    if (realtime) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
      director->mainLoop(dt);
    } else {
      zge::VirtualTime::stepFrame();
    }
  }
  bool ok = true;
  // Every settings write of the run was a whole-file write; this one tells whether they landed.
  if (!zge::UserDefault::getInstance()->flush()) {
    complain("the settings could not be written into " + zge::UserDefault::getInstance()->filePath());
    ok = false;
  }
  std::string tree = zge::dumpScene();
  if (!shots.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    const bool dumped = zge::FileUtils::writeFileAtomically(shots + "last-scene.txt", tree);
    const bool pictured = dumped && zge::Picture::writePng(shots + "last-scene.png");
    if (!dumped) {
      complain("cannot write into " + shots);
      ok = false;
    } else {
      std::printf("scene written to %slast-scene.txt%s\n", shots.c_str(),
                  pictured ? (" and " + shots + "last-scene.png").c_str() : " (no picture)");
    }
  } else {
    std::printf("%s", tree.c_str());
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}
