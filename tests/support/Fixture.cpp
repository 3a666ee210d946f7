/*
 * Builds and removes the surroundings of each test, and offers helpers for pumping work and
 * inspecting files. SetUp installs the virtual clock and the host Java part before a test can
 * start the client. Frames stepped through the fixture use virtual time, while the pump functions
 * wait on the real clock.
 */
#include "support/Fixture.h"

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <memory>

#include "core/Startup.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "platform/java/JavaPart.h"

namespace zvtest {

std::string makeTempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer; on failure the
  // result is an empty string.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  char* made = mkdtemp(tmpl.data());
  return made ? std::string(made) + "/" : std::string();
}

bool pumpRealTime(const std::function<void()>& step, const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last step after the deadline, so work that finished during the final sleep still counts,
  // and step runs even with zero seconds.
  step();
  return done();
}

bool pumpFrames(const std::function<bool()>& done, double seconds) {
  return pumpRealTime([] { zge::Director::getInstance()->stepFrame(); }, done, seconds);
}

void ZvTest::SetUp() {
  zge::Log::setCapture(true);
  zge::VirtualTime::install();
  m_storage = makeTempDir("zvtest");
  // The protected store's key lives outside the storage folder, as on a device; here beside it.
  if (!m_storage.empty()) setenv("ZV_KEYSTORE_DIR", (m_storage.substr(0, m_storage.size() - 1) + ".keys/").c_str(), 1);
  auto host = std::make_unique<zjava::HostJavaPart>();
  // The raw pointer is taken before the move below empties the unique_ptr; ownership goes to
  // JavaPart.
  m_host = host.get();
  m_host->setIconPath(m_storage);
  zjava::JavaPart::install(std::move(host));
}

void ZvTest::TearDown() {
  if (!m_storage.empty()) {
    // Cutting the trailing slash turns /tmp/zvtestAb12Cd/ into /tmp/zvtestAb12Cd.keys, the same
    // name SetUp derived.
    std::string cmd = "rm -rf '" + m_storage + "' '" + m_storage.substr(0, m_storage.size() - 1) + ".keys'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
}

void ZvTest::startClient(bool ipad) {
  // Set before the init, because launch picks the design resolution from this answer.
  m_host->setIpad(ipad);
  zvRendererInit(1136, 640);
}

void ZvTest::stepFrames(int n) { zge::VirtualTime::stepFrames(n); }
void ZvTest::advance(double seconds) { zge::VirtualTime::advance(seconds); }

}  // namespace zvtest

namespace zvtest {

std::string readAll(const std::string& path) {
  std::string s;
  zge::FileUtils::readWholeFile(path, s, 64u << 20);
  return s;
}

// A folder that cannot be opened gives an empty set, just like an empty one.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

}  // namespace zvtest
