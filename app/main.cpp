// The desktop program: runs the client with the in-process Java part, and by default plays the
// main road against stand-in servers started in this process: registration and login, the
// configuration, the server list, a seat at a table and whole hands, printed as they go.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/Startup.h"
#include "platform/engine/Director.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "platform/java/JavaPart.h"
#include "tools/driver/DemoRoad.h"

namespace {
void usage() {
  std::printf(
      "zvdemo [--storage DIR] [--config FILE] [--shots DIR] [--login HOST:PORT] [--account NAME]\n"
      "       [--password PW] [--hands N] [--seconds N] [--no-road] [--realtime]\n"
      "  --storage DIR     the storage folder (default ./zv-storage/)\n"
      "  --config FILE     configuration of the in-process Java part (JSON)\n"
      "  --shots DIR       at the end, write a picture and a text dump of the running scene into DIR\n"
      "  --login HOST:PORT play against this login server instead of the embedded stand-ins\n"
      "  --account NAME    the account to register or log in (default demo)\n"
      "  --password PW     its password (default demo-pw)\n"
      "  --hands N         whole hands to play (default 1; 0 stops once the hand has started)\n"
      "  --seconds N       frames to run after the road (default 1)\n"
      "  --no-road         only start the client and run frames for --seconds\n"
      "  --realtime        with --no-road, run at the animation interval instead of the virtual clock\n");
}

// Makes the folder and its parents; true when it exists afterwards.
bool makeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

bool parseHostPort(const std::string& s, std::string& host, uint16_t& port) {
  const size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
  const long p = std::strtol(s.c_str() + colon + 1, nullptr, 10);
  if (p <= 0 || p > 65535) return false;
  host = s.substr(0, colon);
  port = static_cast<uint16_t>(p);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string storage = "zv-storage/";
  std::string config;
  double seconds = 1;
  bool realtime = false;
  bool road = true;
  std::string shots;
  zvtest::RoadOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--storage" && more) storage = argv[++i];
    else if (a == "--config" && more) config = argv[++i];
    else if (a == "--seconds" && more) seconds = std::atof(argv[++i]);
    else if (a == "--realtime") realtime = true;
    else if (a == "--no-road") road = false;
    else if (a == "--shots" && more) shots = argv[++i];
    else if (a == "--account" && more) options.account = argv[++i];
    else if (a == "--password" && more) options.password = argv[++i];
    else if (a == "--hands" && more) options.hands = std::atoi(argv[++i]);
    else if (a == "--login" && more) {
      if (!parseHostPort(argv[++i], options.loginHost, options.loginPort)) {
        std::fprintf(stderr, "--login wants HOST:PORT\n");
        return 2;
      }
    } else {
      usage();
      return a == "--help" ? 0 : 2;
    }
  }
  if (storage.empty()) storage = "./";
  if (storage.back() != '/') storage += '/';
  if (!makeFolder(storage)) {
    std::fprintf(stderr, "cannot make the storage folder %s\n", storage.c_str());
    return 1;
  }
  if (road) realtime = false;  // the road steps the virtual clock itself

  auto host = std::make_unique<zjava::HostJavaPart>();
  if (!config.empty() && !host->loadConfig(config)) {
    std::fprintf(stderr, "cannot read %s\n", config.c_str());
    return 1;
  }
  host->setIconPath(storage);
  zjava::JavaPart::install(std::move(host));

  if (!realtime) zge::VirtualTime::install();
  if (!shots.empty()) {
    if (shots.back() != '/') shots += '/';
    // One picture of every scene shown, as it is first drawn.
    if (!makeFolder(shots) || !zge::Picture::startShots(shots))
      std::fprintf(stderr, "cannot write into %s\n", shots.c_str());
  }
  zvRendererInit(1136, 640);

  bool ok = true;
  if (road) {
    ok = zvtest::runRoad(options, [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
    std::printf(ok ? "road finished\n" : "road failed\n");
  }

  zge::Director* director = zge::Director::getInstance();
  double dt = director->getAnimationInterval();
  auto start = std::chrono::steady_clock::now();
  for (double t = 0; t < seconds && !director->isEndRequested(); t += dt) {
    if (realtime) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
      director->mainLoop(dt);
    } else {
      zge::VirtualTime::stepFrame();
    }
  }
  std::string tree = zge::dumpScene();
  if (!shots.empty()) {
    const bool dumped = makeFolder(shots) && zge::FileUtils::writeFileAtomically(shots + "last-scene.txt", tree);
    const bool pictured = dumped && zge::Picture::writePng(shots + "last-scene.png");
    if (!dumped) {
      std::fprintf(stderr, "cannot write into %s\n", shots.c_str());
      ok = false;
    } else {
      std::printf("scene written to %slast-scene.txt%s\n", shots.c_str(),
                  pictured ? (" and " + shots + "last-scene.png").c_str() : " (no picture)");
    }
  } else {
    std::printf("%s", tree.c_str());
  }
  return ok ? 0 : 1;
}
