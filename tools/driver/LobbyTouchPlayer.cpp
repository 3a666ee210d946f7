/*
 * Moves through the lobby by polling what is on screen and answering with touches. Each step finds
 * the running scene's layer afresh, acts through a Person, and lets the driver pump frames until
 * the next screen shows or its time runs out. The usual order is waitForLobby(), settle(),
 * quickStart() and, after the hand, throughResult(), which ends at a new table or back in the
 * lobby. Pop-up state comes from flags shared with the dialogs, not from a search of the scene.
 */
#include "tools/driver/LobbyTouchPlayer.h"

#include <chrono>
#include <thread>

#include "core/DialogRegistry.h"
#include "core/ScreenRegistry.h"
#include "lobby/RoomLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Http.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "table/GameJieSuan.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "table/TRQUserInfoFromSprite.h"
#include "tools/driver/Driver.h"
#include "tools/driver/TableTouchPlayer.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/UIMessageBox.h"

namespace zvtest {

namespace {
// The lobby's web requests run on the HTTP worker in real time: while one is out, frames wait
// for it a little, so the virtual clock does not run past its answer.
void waitForHttp() {
  // Waits at most 50 times 2 ms, about 100 ms of real time per call, so a slow answer delays a
  // frame but cannot hang the road. With another kind of HTTP client it returns at once.
  auto* curl = dynamic_cast<zge::CurlHttpClient*>(zge::HttpClient::getInstance());
  for (int i = 0; curl && curl->inFlight() > 0 && i < 50; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Two box types keep their own flag; the other dialogs are looked up under the names that the
// lobby's back key handles.
bool popupShown() {
  if (PromptBox::isShowed || UIMessageBox::isShowed) return true;
  for (const char* name : RoomLayer::backKeyDialogs())
    if (DialogRegistry::isShowed(name)) return true;
  return false;
}

// The result may be the running scene itself or a direct child of it, so both places are checked.
GameJieSuan* runningResult() {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  if (!s) return nullptr;
  if (auto* r = dynamic_cast<GameJieSuan*>(s)) return r;
  for (zge::Node* c : s->getChildren())
    if (auto* r = dynamic_cast<GameJieSuan*>(c)) return r;
  return nullptr;
}
}  // namespace

RoomLayer* runningLobby() {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  if (!s) return nullptr;
  for (zge::Node* c : s->getChildren())
    if (auto* r = dynamic_cast<RoomLayer*>(c)) return r;
  return nullptr;
}

bool resultShown() { return runningResult() != nullptr; }

// The first pump may use the whole of `seconds`; putting the lobby up by hand adds up to 2 seconds
// more.
bool LobbyTouchPlayer::waitForLobby(double seconds) {
  if (m_driver.pump([] { return runningLobby() != nullptr; }, seconds)) return true;
  zge::Scene* lobby = ScreenRegistry::create(ScreenRegistry::LobbyScene);
  if (!lobby) return false;
  zge::Scene* shown = zge::Director::getInstance()->getRunningScene();
  m_print("no lobby after the login (the screen is " + std::string(shown ? shown->getName() : "none") +
          "): putting the lobby's scene on screen");
  // Set once a lobby scene exists to show, so placedLobby() stays false when none could be
  // created.
  m_placed = true;
  zge::Director::getInstance()->replaceScene(lobby);
  return m_driver.pump([] { return runningLobby() != nullptr; }, 2);
}

// Alternates between sending pop-ups away and counting quiet time. The lobby is settled after one
// second of frames with no pop-up, no lock and the chain at step 3 or later.
bool LobbyTouchPlayer::settle(double seconds, const std::function<void()>& firstPopup) {
  bool seen = false;
  zge::Person person([this](const std::string& line) { m_print("in the lobby: " + line); });
  const double end = m_driver.now() + seconds;
  double quiet = 0;
  const double dt = zge::Director::getInstance()->getAnimationInterval();
  while (m_driver.now() < end) {
    // Looked up again on each pass, because the frames stepped below can replace the scene and
    // leave an older pointer dangling.
    RoomLayer* lobby = runningLobby();
    if (!lobby) return false;
    if (popupShown()) {
      // A new pop-up starts the quiet second over; a locked frame merely adds nothing to it.
      quiet = 0;
      if (!seen && firstPopup) {
        // Let it finish its entrance before the picture.
        m_driver.pump([] { return false; }, 1.0);
        firstPopup();
      }
      seen = true;
      person.back();
      // A predicate that stays false makes pump() a plain wait. Half a second gives the box time
      // to go before the next look, which would otherwise send Back again.
      m_driver.pump([] { return false; }, 0.5);
      waitForHttp();
      continue;
    }
    // The chain has run its steps and nothing locks the screen for a while.
    if (!LockSceneLayer::instance()->isLocked() && lobby->chainStep() >= 3) quiet += dt;
    if (quiet >= 1.0) return true;
    waitForHttp();
    m_driver.frame();
  }
  m_print("the lobby did not settle: " + std::string(popupShown() ? "a pop-up stays" : "the screen stays locked"));
  return false;
}

bool LobbyTouchPlayer::quickStart(double seconds) {
  zge::Person person([this](const std::string& line) { m_print("in the lobby: " + line); });
  if (!person.tap(zge::Look::name("entry-quick-start"))) {
    m_print("no quick-start tile in the lobby");
    return false;
  }
  return m_driver.pump(
      [] {
        // The table can be running before its view exists, so each pointer is checked before the
        // seat panels are asked for.
        SceneControl* t = runningTable();
        if (!t || !t->getSceneView()) return false;
        SceneView* v = t->getSceneView();
        return v->seatPanel(1) && v->seatPanel(2) && v->seatPanel(1)->isVisible() && v->seatPanel(2)->isVisible();
      },
      seconds);
}

// atResult runs before the tap, since the tap leaves the screen it wants to see.
bool LobbyTouchPlayer::throughResult(bool nextHand, double seconds, const std::function<void()>& atResult) {
  if (!m_driver.pump([] { return resultShown(); }, seconds)) {
    m_print("no result screen after the hand");
    return false;
  }
  // The screen takes a tap once its countdown has shown it a moment.
  m_driver.pump([] { return runningResult() && runningResult()->counter() <= 19; }, 10);
  if (atResult) atResult();
  zge::Person person([this](const std::string& line) { m_print("on the result screen: " + line); });
  if (nextHand) {
    GameJieSuan* r = runningResult();
    const zge::Size win = zge::Director::getInstance()->getWinSize();
    // The middle of the window stands for a tap anywhere on the screen.
    person.tapAt({win.width / 2, win.height / 2});
    (void)r;
    return m_driver.pump([] { return runningTable() != nullptr; }, 10);
  }
  if (!person.tap(zge::Look::name(SceneView::kBackItemName))) {
    m_print("no lobby button on the result screen");
    return false;
  }
  return m_driver.pump([] { return runningLobby() != nullptr; }, 10);
}

}  // namespace zvtest
