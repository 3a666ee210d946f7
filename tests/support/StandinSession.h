// A client session against the stand-in servers: the servers on a free login port, a headless
// player pointed at them with its config fetched, and one fresh connection per request.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "platform/engine/Ref.h"
#include "support/Driver.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RequestBodies.h"

namespace zvtest {

inline bool startStandinDriver(standin::Servers& servers, zge::RefPtr<Driver>& driver) {
  standin::Options o;
  o.loginPort = 0;
  if (!servers.start(o)) return false;
  driver.reset(new Driver());
  driver->release();
  driver->setLoginServer("127.0.0.1", servers.loginPort());
  return driver->fetchConfig();
}

// One connection per request, as the screens do it.
inline bool sendOnFreshSocket(const RequestBody& r) {
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  d->closeCurrentSocket();
  if (!d->connectLoginServer()) return false;
  d->sendLoginSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
  return true;
}

// The stepped form: no web service, the servers move only with the driver's pace, the driver's
// lines kept, and the account registered and signed in. Call it in ASSERT_NO_FATAL_FAILURE.
inline void signInStepped(standin::Servers& servers, zge::RefPtr<Driver>& driver, std::vector<std::string>& lines,
                          const std::string& account, const std::string& password) {
  standin::Options o;
  o.loginPort = 0;
  o.startWeb = false;
  o.stepped = true;
  ASSERT_TRUE(servers.start(o));
  driver.reset(new Driver([&lines](const std::string& l) { lines.push_back(l); }));
  driver->release();
  driver->setPace(Driver::Pace::Stepped, [&servers](double dt) { servers.step(dt); });
  driver->setLoginServer("127.0.0.1", servers.loginPort());
  ASSERT_TRUE(driver->fetchConfig()) << driver->lastError();
  ASSERT_TRUE(driver->registerAccount(account, password)) << driver->lastError();
  ASSERT_TRUE(driver->login(account, password)) << driver->lastError();
}

}  // namespace zvtest
