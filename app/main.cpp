// The desktop program: runs the client with the in-process Java part.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/Startup.h"
#include "platform/engine/Director.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "platform/java/JavaPart.h"

namespace {
void usage() {
  std::printf(
      "zvdemo [--storage DIR] [--config FILE] [--seconds N] [--realtime] [--shots DIR]\n"
      "  --storage DIR  the storage folder (default ./zv-storage/)\n"
      "  --config FILE  configuration of the in-process Java part (JSON)\n"
      "  --seconds N    how long to run (default 5)\n"
      "  --realtime     run at the animation interval instead of the virtual clock\n"
      "  --shots DIR    write each scene shown into DIR\n");
}
}  // namespace

int main(int argc, char** argv) {
  std::string storage = "zv-storage/";
  std::string config;
  double seconds = 5;
  bool realtime = false;
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--storage" && i + 1 < argc) storage = argv[++i];
    else if (a == "--config" && i + 1 < argc) config = argv[++i];
    else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (a == "--realtime") realtime = true;
    else if (a == "--shots" && i + 1 < argc) shots = argv[++i];
    else {
      usage();
      return a == "--help" ? 0 : 2;
    }
  }
  if (storage.back() != '/') storage += '/';
  zge::FileUtils::getInstance()->createDirectory(storage);

  auto host = std::make_unique<zjava::HostJavaPart>();
  if (!config.empty() && !host->loadConfig(config)) {
    std::fprintf(stderr, "cannot read %s\n", config.c_str());
    return 1;
  }
  host->setIconPath(storage);
  zjava::JavaPart::install(std::move(host));

  if (!realtime) zge::VirtualTime::install();
  zvRendererInit(1136, 640);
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
  std::printf("%s", tree.c_str());
  if (!shots.empty()) {
    if (shots.back() != '/') shots += '/';
    zge::FileUtils::getInstance()->createDirectory(shots);
    zge::FileUtils::writeFileAtomically(shots + "last-scene.txt", tree);
  }
  return 0;
}
