// A fresh world for each test: its own storage folder, the virtual clock, the host Java part.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "platform/java/HostJavaPart.h"

namespace zvtest {

class ZvTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the client as the Java part would: the renderer's first init at 1136 x 640.
  void startClient(bool ipad = false);
  void stepFrames(int n);
  void advance(double seconds);

  zjava::HostJavaPart* host() const { return m_host; }
  const std::string& storage() const { return m_storage; }

 private:
  zjava::HostJavaPart* m_host = nullptr;
  std::string m_storage;
};

// The whole file ("" when it cannot be read).
std::string readAll(const std::string& path);
// The names in a folder, without "." and "..".
std::set<std::string> namesIn(const std::string& folder);

// A new empty folder under the system's temporary folder, ending with '/'.
std::string makeTempDir(const std::string& prefix);

// Calls step until done() holds or the real time is up (work on other threads: sockets, HTTP).
bool pumpRealTime(const std::function<void()>& step, const std::function<bool()>& done, double seconds);
// The same, stepping the director one frame at a time.
bool pumpFrames(const std::function<bool()>& done, double seconds);

}  // namespace zvtest
