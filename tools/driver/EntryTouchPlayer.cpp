/*
 * Drives the entry screens by watching the name of the running scene. run() steps the driver one
 * frame at a time and reports each screen once, until the login scene appears and atLoginScreen()
 * takes over. That method types or taps as the device's state asks, then keeps stepping until
 * another scene replaces the login screen. Failures come back as text in EntryOutcome::failure,
 * and the time limits count on the driver's clock, so they follow its pace.
 */
#include "tools/driver/EntryTouchPlayer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/Node.h"
#include "platform/engine/Person.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "tools/driver/Driver.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/Login.h"

namespace zvtest {

namespace {

// Gives an empty string when no scene is running, which entryScene() accepts.
std::string runningName() {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  return s ? s->getName() : std::string();
}

// An empty name passes too, so a frame with no scene, or with an unnamed one, does not end the
// road.
bool entryScene(const std::string& name) {
  return name.empty() || name == "opening" || name == "loading" || name == "login" || name == "register";
}

// The text of the first prompt on screen ("" when none).
std::string promptText() {
  // The box is found by its kind, and its text is taken from the main label first, then from the
  // prompt's type.
  zge::Node* box = zge::findNode([](zge::Node* n) { return std::strcmp(n->kind(), "PromptBox") == 0; });
  if (!box) return {};
  if (auto* p = dynamic_cast<PromptBox*>(box)) {
    if (p->getMainLabel() && !p->getMainLabel()->getString().empty()) return p->getMainLabel()->getString();
    const std::string text = PromptBox::getTheCharWithType(p->getPromptType());
    if (!text.empty()) return text;
  }
  // Callers test for an empty string to see whether a prompt is up, so a prompt without readable
  // text still has to return something.
  return "(a prompt)";
}

// The loading screen's percentage (-1 when not shown).
int loadingPercent() {
  // atoi reads the leading digits, so "50%" gives 50, and a label that does not start with a
  // number gives 0.
  auto* label = dynamic_cast<zge::LabelTTF*>(zge::findByName("loading-percent"));
  return label ? std::atoi(label->getString().c_str()) : -1;
}

}  // namespace

EntryTouchPlayer::EntryTouchPlayer(Driver& driver, std::function<void(const std::string&)> print,
                                   std::function<void(const std::string&)> reached)
    : m_driver(driver), m_print(std::move(print)), m_reached(std::move(reached)) {}

// The flags make each report happen once, and the branch order matters: a frame takes one branch,
// so the first sight of the loading screen starts its clock before the percentage or a prompt is
// looked at.
bool EntryTouchPlayer::run(const EntryRoad& road, EntryOutcome& out) {
  out = EntryOutcome();
  bool sawOpening = false, sawLoading = false, pictured = false;
  double loadingSince = 0;
  const double until = m_driver.now() + road.seconds;
  while (m_driver.now() < until) {
    m_driver.frame();
    const std::string name = runningName();
    // Tested ahead of the other branches, and only while loading is still the running scene. With
    // configSeconds at 15 and the screen first seen at second 4, the road fails on the first frame
    // past second 19.
    if (name == "loading" && sawLoading && m_driver.now() - loadingSince > road.configSeconds) {
      // The screen itself waits for ever; a road does not.
      out.failure = "no configuration from the login server within " + std::to_string(static_cast<int>(road.configSeconds)) + " s";
      return false;
    }
    if (name == "opening" && !sawOpening) {
      sawOpening = true;
      m_print("opening: the splash");
      m_reached("opening");
    } else if (name == "loading" && !sawLoading) {
      sawLoading = true;
      loadingSince = m_driver.now();
      m_print("loading: the packaged sheets and the configuration");
    } else if (name == "loading" && !pictured && loadingPercent() >= 50) {
      // Half way: the connection is made and the percentage reads as it climbs.
      pictured = true;
      m_reached("loading");
    } else if (name == "loading" && !promptText().empty()) {
      out.failure = "the loading screen stopped: " + promptText();
      return false;
    } else if (name == "login") {
      return atLoginScreen(road, out);
    } else if (!entryScene(name)) {
      // A scene outside the entry screens means that the login was skipped, so there is nothing
      // here to type into.
      out.failure = "the scene '" + name + "' came before the login screen";
      return false;
    }
  }
  out.failure = "the login screen did not come";
  return false;
}

bool EntryTouchPlayer::atLoginScreen(const EntryRoad& road, EntryOutcome& out) {
  m_driver.frame();
  m_reached("login-screen");
  zge::Person person([this](const std::string& line) { m_print("  " + line); });
  const zge::Look accountBox = zge::Look::name("login-account");
  auto* box = dynamic_cast<zge::EditBox*>(person.find(accountBox));
  const bool remembered = box && !box->getText().empty();
  // Read before anything is typed or tapped, because the comparison after the login needs the
  // count as it stood on arrival.
  const int accountsBefore = zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey, 0);
  if (!box) {
    m_print("login screen: no account boxes (an SDK channel)");
  } else if (!road.account.empty()) {
    m_print("login screen: typing the account " + road.account);
    // Both boxes are emptied first, so that a remembered account or password does not mix with the
    // typed one.
    box->setText("");
    if (auto* pw = dynamic_cast<zge::EditBox*>(person.find(zge::Look::name("login-password")))) pw->setText("");
    person.type(accountBox, road.account);
    person.type(zge::Look::name("login-password"), road.password);
    person.tap(zge::Look::name("login-button"));
  } else if (remembered) {
    m_print("login screen: the remembered account " + box->getText() + ", tapping login");
    person.tap(zge::Look::name("login-button"));
  } else {
    m_print("login screen: no account on this device, the quick registration runs");
  }
  // This wait has its own 30 seconds and does not use up what is left of road.seconds.
  const double until = m_driver.now() + 30;
  while (m_driver.now() < until) {
    m_driver.frame();
    const std::string name = runningName();
    const std::string prompt = promptText();
    // The prompt is tested before the scene name, so a message on screen counts as a failure even
    // if the scene has changed in the same frame.
    if (!prompt.empty()) {
      out.failure = "the login screen says: " + prompt;
      return false;
    }
    // Neither screen ends the wait; the first other name does, and an empty one would count as
    // well.
    if (name == "login" || name == "register") continue;
    out.endScene = name;
    const int accountsAfter = zge::UserDefault::getInstance()->getIntegerForKey(kAccountCountKey, 0);
    // A grown account count marks a registration: from 0 to 1 is registered, from 1 to 1 is a
    // plain login.
    out.registered = accountsAfter > accountsBefore;
    out.loggedIn = !out.registered;
    const std::string account = zge::UserDefault::getInstance()->getStringForKey(kAccountKey);
    if (out.registered) {
      m_print("registration: the new account " + account + " is signed in");
      m_reached("registration");
    } else {
      m_print("login: " + account + " is signed in");
      m_reached("login");
    }
    m_driver.frame();
    if (name == "hall") {
      m_print("hall: the ring of the operator's games");
      m_reached("hall");
    }
    return true;
  }
  out.failure = "the login screen did not lead on within 30 s";
  return false;
}

}  // namespace zvtest
