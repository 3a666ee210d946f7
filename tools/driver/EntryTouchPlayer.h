// A person in front of the entry screens: watches the running scene every frame and goes from
// the splash through the loading screen to the login screen; there, on a device that remembers
// no account, lets the screen's quick registration run, otherwise taps login with the account
// the boxes hold (or types the one it is given). It acts only through touches and typed text.
#pragma once
#include <functional>
#include <string>

namespace zvtest {

class Driver;

struct EntryRoad {
  // Typed into the boxes in place of what they hold (empty: the remembered account).
  std::string account, password;
  double seconds = 60;        // on the driver's clock, for the whole way
  double configSeconds = 15;  // on the loading screen
};

struct EntryOutcome {
  bool registered = false;  // the screen's quick registration ran
  bool loggedIn = false;    // a login from the login screen
  std::string endScene;     // the scene the login led to ("lobby", "hall", ...)
  std::string failure;      // why the way stopped short
};

class EntryTouchPlayer {
 public:
  EntryTouchPlayer(Driver& driver, std::function<void(const std::string&)> print,
                   std::function<void(const std::string&)> reached);
  // From the running scene to the first scene after the login screen; false on a prompt, a
  // time-out or a scene it does not expect.
  bool run(const EntryRoad& road, EntryOutcome& out);

 private:
  bool atLoginScreen(const EntryRoad& road, EntryOutcome& out);
  Driver& m_driver;
  std::function<void(const std::string&)> m_print, m_reached;
};

}  // namespace zvtest
