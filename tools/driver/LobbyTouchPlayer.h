// The road through the lobby by touches: waits for the lobby, puts away what the start-up chain
// shows (with Back, as a person would), taps the quick-start tile and waits for the table; after
// a hand, taps through the result screen (anywhere to play on, its back button to leave).
#pragma once
#include <functional>
#include <string>

class RoomLayer;

namespace zvtest {

class Driver;

// The lobby layer of the running scene, or null.
RoomLayer* runningLobby();
// The result screen is the running scene.
bool resultShown();

class LobbyTouchPlayer {
 public:
  using Print = std::function<void(const std::string&)>;
  LobbyTouchPlayer(Driver& driver, Print print) : m_driver(driver), m_print(std::move(print)) {}

  // Frames until the lobby is on screen; when the road's start left another screen up, the
  // lobby's scene is put on screen as a returning screen would. False when there is none.
  bool waitForLobby(double seconds);
  // Frames until no pop-up of the start-up chain and no screen lock is up; each pop-up is sent
  // away with Back (firstPopup, when given, runs before the first one goes). False when one stays.
  bool settle(double seconds, const std::function<void()>& firstPopup = nullptr);
  // Taps the quick-start tile; true once the table scene shows both other seats.
  bool quickStart(double seconds);
  // From the end of a hand: waits for the result screen, then taps it to play on (nextHand) or
  // its back button; true once the next table or the lobby is up.
  bool throughResult(bool nextHand, double seconds, const std::function<void()>& atResult = nullptr);
  // Whether the lobby was put on screen by waitForLobby itself.
  bool placedLobby() const { return m_placed; }

 private:
  Driver& m_driver;
  Print m_print;
  bool m_placed = false;
};

}  // namespace zvtest
