/*
 * Plays a client session from the configuration or the entry screens through login and seating to
 * the last hand, and compares the gold after each finished hand. runRoad picks embedded or outside
 * servers, builds one Driver on the matching clock and carries a single ok flag through the
 * stages, so a failed stage skips the later ones and still reaches the common teardown. Hands run
 * either on the headless table or by touches on the table scene; both ways end in checkWithServer,
 * which fills the shared RoadReport. Teardown has an order: table, room, driver, then servers.
 */
#include "tools/driver/DemoRoad.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/GBEvent.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "tools/driver/Driver.h"
#include "tools/driver/EntryTouchPlayer.h"
#include "platform/java/JavaPart.h"
#include "tools/driver/Scenarios.h"
#include "tools/driver/LobbyTouchPlayer.h"
#include "platform/engine/Person.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/ImageButton.h"
#include "tools/driver/TableTouchPlayer.h"
#include "platform/engine/Director.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "core/EntityMgr.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/UserItem.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"
#include "core/GlobalUnits.h"

namespace zvtest {

namespace {
// Collects the sub-command of each table message while it lives. It sits on the stack in runRoad,
// so the destructor must take the handler out again, or the event hub would keep calling a dead
// object.
class FirstMessages : public BaseObject {
 public:
  FirstMessages() { GBEvent::instance()->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(FirstMessages::on)); }
  ~FirstMessages() override {
    GBEvent::instance()->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(FirstMessages::on));
  }
  void on(const GameMessageArg& a) { subs.push_back(a.wSubCmdID); }
  std::vector<uint16_t> subs;
};

// The lost-connection prompt (type 22) on screen, or null.
PromptBox* lostPrompt() {
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  PromptBox* found = nullptr;
  // Depth-first search, held in a std::function because the lambda calls itself. Once found is
  // set, the check at the top of each loop ends the outer levels too, so the first match in child
  // order wins. A box of another type, or one not on screen, is passed over but its children are
  // still searched.
  std::function<void(zge::Node*)> walk = [&](zge::Node* n) {
    for (zge::Node* c : n->getChildren()) {
      if (found) return;
      if (auto* b = dynamic_cast<PromptBox*>(c); b && b->getPromptType() == 22 && zge::shownOnScreen(b)) {
        found = b;
        return;
      }
      walk(c);
    }
  };
  walk(scene);
  return found;
}

// The embedded server the driver plays on, or null.
standin::GameServer* serverOf(standin::Servers* servers, uint32_t serverId) {
  if (!servers) return nullptr;
  for (size_t i = 0; i < servers->gameServerCount(); ++i)
    if (servers->game(i)->options().serverId == serverId) return servers->game(i);
  return nullptr;
}

// A step tried up to options.attempts times, options.retryPause apart; `final` tells a refusal
// that another try would not change.
bool retried(Driver& driver, const RoadOptions& options, const std::function<void(const std::string&)>& print,
             const std::string& what, const std::function<bool()>& step, const std::function<bool()>& final = nullptr) {
  const int attempts = std::max(1, options.attempts);
  for (int i = 1;; ++i) {
    if (step()) return true;
    if ((final && final()) || i >= attempts) return false;
    print(what + " failed (attempt " + std::to_string(i) + " of " + std::to_string(attempts) + "): " +
          driver.lastError() + "; trying again");
    driver.pause(options.retryPause);
  }
}

// The hand's figures against the stand-in server's own account and record; one line, and the
// report counts the hand.
bool checkWithServer(Driver& driver, standin::Servers* servers, const std::function<void(const std::string&)>& print,
                     RoadReport& report, int32_t result, bool agrees, std::string line) {
  if (standin::GameServer* g = serverOf(servers, driver.connectedServerId())) {
    standin::GameServer::HandRecord rec;
    // A server without a record of this hand leaves the verdict as it was. With one, the hand must
    // be finished there as well, and its gold change must equal the client's result.
    if (g->handRecord(driver.user().dwUserID, &rec)) {
      print("the server's account of the hand:");
      for (const std::string& s : rec.story) print("  " + s);
      agrees = agrees && rec.finished && rec.goldChange == result;
      line += ", server's result " + std::to_string(rec.goldChange);
    }
    standin::Account a;
    if (servers->accounts().findById(driver.user().dwUserID, a)) {
      agrees = agrees && a.gold == driver.gold();
      line += ", server's record " + std::to_string(a.gold);
    }
    // Assigned, not added: the figure is read afresh from the server after each hand, whereas
    // report.refusals is summed over the hands.
    report.serverRefusals = static_cast<int>(g->tableRefusals());
  }
  print(line + (agrees ? ": agrees" : ": DISAGREES"));
  // Sticky over the whole road: one hand that disagrees keeps it false whatever the later ones do.
  report.goldAgrees = report.goldAgrees && agrees;
  report.goldAfter = driver.gold();
  ++report.handsPlayed;
  return true;
}

// One whole hand: played to its end, then the gold checked against the server's.
bool playOneHand(Driver& driver, standin::Servers* servers, const RoadOptions& options,
                 const std::function<void(const std::string&)>& print, RoadReport& report) {
  // Must be read before the hand starts, as the score message changes the driver's gold.
  const int32_t before = driver.gold();
  const double seconds = options.handSeconds > 0 ? options.handSeconds : handSecondsFor(options.botDelay);
  if (!driver.playHand(seconds, std::max(1, options.attempts))) {
    report.failure = "hand " + std::to_string(report.handsPlayed + 1) + " not finished: " + driver.lastError();
    print("the hand was not finished: " + driver.lastError());
    return false;
  }
  TablePlayer& t = driver.table();
  report.refusals += t.refusals();
  const int32_t expected = before + t.ownResult();
  // The server's score message (2/102) follows the end-of-hand record.
  driver.pump([&] { return driver.gold() == expected; }, 3);
  bool agrees = driver.gold() == expected;
  std::string line = "gold after the hand: " + std::to_string(driver.gold()) + " (was " + std::to_string(before) +
                     ", result " + std::to_string(t.ownResult()) + ")";
  return checkWithServer(driver, servers, print, report, t.ownResult(), agrees, line);
}
// One whole hand on the table scene by touches: to the end record, then the gold checked against
// the server's.
bool playOneHandByTouch(Driver& driver, standin::Servers* servers, const RoadOptions& options,
                        const std::function<void(const std::string&)>& print, RoadReport& report) {
  const int32_t before = driver.gold();
  const double seconds = options.handSeconds > 0 ? options.handSeconds : handSecondsFor(options.botDelay);
  // The first hand bids 0, so it names the trump and buries; the next one opens, then passes.
  TableTouchPlayer person(report.handsPlayed % 2 ? TableTouchPlayer::Goal::OpenThenPass
                                                 : TableTouchPlayer::Goal::BidZero);
  // The steps inside a hand are reported for the first hand alone, so later hands do not repeat
  // them.
  if (report.handsPlayed == 0 && options.onStep) person.setOnStep(options.onStep);
  // Index of the first note not yet printed. The list of notes grows over the hand and each frame
  // prints just the new tail.
  size_t told = 0;
  const double dt = zge::Director::getInstance()->getAnimationInterval();
  // The scene is looked up afresh on each call, because a drop replaces the table scene and a kept
  // pointer would go stale.
  auto handEnded = [] {
    SceneControl* t = runningTable();
    SceneView* v = t ? t->getSceneView() : nullptr;
    return v && (v->stage() == SceneView::Stage::Ending || v->stage() == SceneView::Stage::Leaving);
  };
  // A lost connection shows its prompt; its OK leads to the lobby, whose quick start takes the
  // seat the server kept, and the hand goes on from the server's snapshot.
  const double deadline = driver.now() + seconds;
  const int attempts = std::max(1, options.attempts);
  int drops = 0;
  bool ended = false;
  while (!ended && driver.now() < deadline) {
    ended = driver.pump(
        [&] {
          // Tested before the player looks at the table, so no touch is tried under a prompt that
          // covers it. While neither a table nor a lobby runs, as between two scenes, the wait
          // goes on.
          if (lostPrompt() || runningLobby()) return true;
          SceneControl* t = runningTable();
          if (!t) return false;
          person.look(t->getSceneView(), dt);
          for (; told < person.notes.size(); ++told) print("by touch: " + person.notes[told]);
          return handEnded();
        },
        deadline - driver.now());
    // The wait also returns true for a prompt or the lobby, so a finished hand has to be confirmed
    // here. In the other cases `ended` is put back to false, or the loop would stop with the hand
    // still open.
    if (ended && handEnded()) break;
    ended = false;
    if (PromptBox* box = lostPrompt()) {
      // Counts prompts, not lobby tries: with attempts = 3 the fourth lost connection gives the
      // hand up. `ended` is false at this point, so the break leads to the failure report below.
      if (++drops > attempts) break;
      print("the game connection was lost: the prompt's OK, back to the lobby");
      ImageButton* ok = box->getOkButton();
      zge::Person tapper;
      if (!ok || !tapper.tapAt(ok->convertToWorldSpace(zge::Vec2()))) break;
      // Lets the prompt go before the loop looks again; otherwise the same box could be counted as
      // another drop and tapped twice.
      driver.pump([] { return lostPrompt() == nullptr; }, 2);
      continue;
    }
    if (runningLobby()) {
      LobbyTouchPlayer lobby(driver, print);
      lobby.settle(10);
      print("in the lobby after the drop: the quick start again");
      // A quick start that fails is tried again after the pause for as long as the hand's deadline
      // allows.
      if (!lobby.quickStart(30)) {
        driver.pause(options.retryPause);
        continue;
      }
      print("back at the table: the hand goes on from the server's snapshot");
    }
  }
  if (!ended) {
    report.failure = "hand " + std::to_string(report.handsPlayed + 1) + " not finished on the table scene";
    print("the hand was not finished on the table scene");
    return false;
  }
  const SceneData& d = SceneControl::m_SceneData;
  // The own result is seat 0's score less the table fee. With a score of 60, a fee of 10 and 1000
  // gold before, the result is 50 and the gold must reach 1050.
  const int32_t result = d.m_iSeatScore[0] - d.m_iTableFee;
  const int32_t expected = before + result;
  driver.pump([&] { return driver.gold() == expected; }, 3);
  bool agrees = driver.gold() == expected;
  std::string line = "gold after the hand: " + std::to_string(driver.gold()) + " (was " + std::to_string(before) +
                     ", result " + std::to_string(result) + ", " + std::to_string(person.plays()) +
                     " plays by touch)";
  return checkWithServer(driver, servers, print, report, result, agrees, line);
}

}  // namespace

// Built once, on the first call, and returned by reference, so the list stays valid for the whole
// run. runRoad refuses a scenario that is not in it, so a name added to moreScenarios() is
// accepted without a change here.
const std::vector<std::string>& roadScenarios() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v = {"main", "bad-login"};
    for (const Scenario& s : moreScenarios()) v.push_back(s.name);
    return v;
  }();
  return names;
}

// Default limit for one hand in seconds: a bot delay of 0.1 gives 129, a delay of 1 gives 210. A
// negative delay counts as 0, so the limit never falls below 120.
double handSecondsFor(double botDelay) {
  // About 150 table messages handed on 0.5 s apart, and some 60 bot moves, at worst one after the other.
  return 120 + 90 * std::max(0.0, botDelay);
}

// Returns true when the chosen road reached its end; the bad-login road ends in false by design,
// with the refusal as its failure text. The caller's report is reset first, so nothing from an
// earlier run stays in it, and `out` may be null.
bool runRoad(const RoadOptions& options, const std::function<void(const std::string&)>& print, RoadReport* out) {
  RoadReport local;
  RoadReport& report = out ? *out : local;
  report = RoadReport();
  const std::vector<std::string>& names = roadScenarios();
  if (std::find(names.begin(), names.end(), options.scenario) == names.end()) {
    report.failure = "no road named " + options.scenario;
    print(report.failure);
    return false;
  }
  const bool badLogin = options.scenario == "bad-login";
  auto reached = [&](const std::string& step) {
    if (options.onStep) options.onStep(step);
  };
  std::unique_ptr<standin::Servers> servers;
  std::string host = options.loginHost;
  uint16_t port = options.loginPort ? options.loginPort : 9001;
  // With no login host given, loginPort is ignored: the embedded servers choose their port, which
  // is read back after the start.
  if (host.empty()) {
    // Every timer of both sides on the one virtual clock.
    if (!zge::VirtualTime::installed()) zge::VirtualTime::install();
    servers = std::make_unique<standin::Servers>();
    standin::Options o;
    o.loginPort = 0;
    o.stepped = true;
    if (options.scenario == "hall") o.rules.flagInto = 0;  // the login leads to the hall
    // Through the screens a device keeps its account from run to run: so do the servers.
    if (options.entryScreens && zjava::JavaPart::get())
      o.database = zjava::JavaPart::get()->getIconPath() + "standin-accounts.db";
    o.startWeb = true;  // the lobby asks the web services
    o.table.botDelay = options.botDelay;
    if (!servers->start(o)) {
      report.failure = "the stand-in servers did not start";
      print(report.failure);
      return false;
    }
    host = "127.0.0.1";
    port = servers->loginPort();
    std::string webLine;
    if (zvstandin::WebServer* web = servers->web()) {
      // All four service addresses go to the one embedded web server. They are written into the
      // stored settings, so they must be in place before the client asks for any of them.
      for (const char* key : {kOperatorHostKey, kPayHostKey, kWebHostKey, kMobileWebHostKey})
        zge::UserDefault::getInstance()->setStringForKey(key, web->baseUrl());
      webLine = ", web services " + web->baseUrl();
    }
    print("stand-in servers: login 127.0.0.1:" + std::to_string(port) + ", " +
          std::to_string(servers->gameServerCount()) + " game servers" + webLine);
  } else if (!options.webBase.empty()) {
    for (const char* key : {kOperatorHostKey, kPayHostKey, kWebHostKey, kMobileWebHostKey})
      zge::UserDefault::getInstance()->setStringForKey(key, options.webBase);
    print("web services " + options.webBase);
  }
  // The desktop program starts through the entry screens, as a player does; tests that need the
  // headless start keep it.
  const bool screens = options.entryScreens && !badLogin;
  // The new object already carries one reference and the RefPtr adds its own, so the first is
  // given back and driver.reset() can destroy it.
  zge::RefPtr<Driver> driver(new Driver(print, screens));
  driver->release();
  if (servers) {
    standin::Servers* s = servers.get();
    // The hook keeps a bare pointer to the servers. They must outlive the driver, which is why
    // both teardowns reset the driver before stopping them.
    driver->setPace(Driver::Pace::Stepped, [s](double dt) { s->step(dt); });
  } else {
    driver->setPace(Driver::Pace::RealTime);
  }
  Driver& d = *driver.get();
  if (!d.setLoginServer(host, port)) {
    report.failure = "the settings cannot be written into " + zge::UserDefault::getInstance()->filePath();
    print(report.failure);
    d.leaveGame();
    driver.reset();
    if (servers) servers->stop();
    return false;
  }
  const int attempts = std::max(1, options.attempts);
  // Returns false so that it can stand after `||` in the stages below. It keeps a failure text
  // that is already set, so the first and more exact reason survives.
  auto fail = [&](const std::string& what) {
    if (report.failure.empty())
      report.failure = what + ": " + d.lastError() + (attempts > 1 ? " (" + std::to_string(attempts) + " attempts)" : "");
    return false;
  };
  bool ok = false;
  if (screens) {
    EntryTouchPlayer person(d, print, reached);
    EntryRoad entry;
    if (options.typeAccount) {
      entry.account = options.account;
      entry.password = options.password;
    }
    EntryOutcome outcome;
    ok = person.run(entry, outcome);
    if (!ok) {
      report.failure = "the entry screens: " + outcome.failure;
      print(report.failure);
    }
  } else {
    ok = retried(d, options, print, "the configuration", [&] { return d.fetchConfig(); }) ||
         fail("no configuration");
  }
  if (ok && !screens) reached("config");
  // A failed registration does not end the road: the login that follows decides whether the
  // account can be used.
  if (ok && !screens && !d.registerAccount(options.account, options.password)) ok = true;  // may exist already
  if (ok && screens) {
    // Signed in through the login screen.
  } else if (ok && badLogin) {
    // Never the password the account was made with, so the server must refuse it.
    const std::string wrong = options.password + "-wrong";
    if (d.login(options.account, wrong)) {
      report.failure = "the login with a wrong password was accepted";
      print(report.failure);
    } else if (d.loginFailed()) {
      report.failure = "login refused: " + d.lastError();
      reached("login-refused");
    } else {
      fail("no login");
    }
    ok = false;
  } else if (ok) {
    // A refusal by the server ends the tries at once, since the same password would be refused
    // again. A failed connection or a missing reply is tried again.
    ok = retried(d, options, print, "the login", [&] { return d.login(options.account, options.password); },
                 [&] { return d.loginFailed(); });
    if (!ok && d.loginFailed()) report.failure = "login refused: " + d.lastError();
    if (!ok) fail("no login");
    if (ok) reached("login");
  }
  // A scenario from the extra list replaces the seating and the hands altogether, so the report's
  // hand and gold figures keep their defaults. After a failed login the pointer is null and each
  // later branch asks for ok, so none of them runs.
  if (const Scenario* more = ok ? findScenario(options.scenario) : nullptr) {
    ScenarioContext context{d, servers.get(), print, reached};
    std::string why;
    ok = more->run(context, &why);
    if (!ok) report.failure = why.empty() ? options.scenario + " did not reach its end" : why;
  } else if (ok && options.hands <= 0) {
    // Registered before the seating, because the first table messages may come in while enterGame
    // is still waiting. If fewer than two arrive within 5 s, the step is left out but the road
    // still counts as reached.
    FirstMessages messages;
    ok = retried(d, options, print, "the seating", [&] { return d.enterGame(); }) || fail("not seated");
    report.seated = ok;
    if (ok) reached("seated");
    if (ok && d.pump([&] { return messages.subs.size() >= 2; }, 5)) {
      print("hand started: " + std::to_string(messages.subs.size()) + " table messages received");
      reached("hand-started");
    }
  } else if (ok) {
    LobbyTouchPlayer lobby(d, print);
    if (options.byTouch) {
      // The lobby's quick start, by a touch on its tile.
      ok = lobby.waitForLobby(10) || fail("no lobby after the login");
      if (ok) {
        if (!lobby.settle(30, [&] { reached("lobby-chain"); }))
          print("the lobby's start-up pop-ups did not all go; trying the quick start anyway");
        print("in the lobby: " + std::to_string(d.gold()) + " gold");
        reached("lobby");
        ok = lobby.quickStart(10) || fail("not seated at the table scene");
      }
      if (ok) {
        const std::vector<uint32_t> users = d.tableUsers();
        IUserItem* me = EntityMgr::instance()->createActor()->getRoomFrame()->getMeUserItem();
        print("seated at table " + std::to_string(me ? me->getTableID() : 0) + " with " +
              std::to_string(users.empty() ? 0 : users.size() - 1) +
              " other players, on the table scene from the lobby's quick start");
      }
    } else {
      ok = retried(d, options, print, "the seating", [&] { return d.enterTable(); }) || fail("not seated");
    }
    report.seated = ok;
    if (ok) reached("seated");
    report.goldBefore = d.gold();
    // Of this loop and the headless one below, byTouch lets just one run. From the second hand on,
    // the way to the table leads through the result screen of the hand before.
    for (int h = 0; ok && options.byTouch && h < options.hands; ++h) {
      if (h > 0) {
        ok = lobby.throughResult(true, 30) || fail("no next table from the result screen");
        if (ok) print("next hand asked for from the result screen");
      }
      ok = ok && playOneHandByTouch(d, servers.get(), options, print, report);
      if (ok) reached("hand-" + std::to_string(h + 1));
    }
    if (ok && options.byTouch && options.hands > 0) {
      ok = lobby.throughResult(false, 30, [&] { reached("result"); }) || fail("not back in the lobby");
      if (ok) {
        lobby.settle(10);
        print("back in the lobby: " + std::to_string(d.gold()) + " gold");
        reached("lobby-after");
      }
    }
    // The headless table asks for the next hand on the open connection and takes a new seat only
    // when that connection is gone.
    for (int h = 0; ok && !options.byTouch && h < options.hands; ++h) {
      if (h > 0 && !d.nextHand()) {
        // The connection went between two hands: a new seat starts the next one.
        print("no game connection for the next hand: taking a seat again");
        ok = retried(d, options, print, "the seating", [&] { return d.enterTable(); }) || fail("not seated again");
      }
      ok = ok && playOneHand(d, servers.get(), options, print, report);
      if (ok) reached("hand-" + std::to_string(h + 1));
    }
  }
  if (options.byTouch && (runningTable() || runningLobby())) {
    if (runningTable()) reached("leaving");
    // The table scene lets go of the room's own user item before the room is reset.
    zge::Scene* after = zge::Scene::create();
    after->setName("after-road");
    zge::Director::getInstance()->replaceScene(after);
    d.frame();
  }
  // The table closes before leaveGame resets the room, because it keeps the own user item that the
  // reset deletes.
  driver->table().close();
  driver->leaveGame();
  driver.reset();
  if (servers) servers->stop();
  return ok;
}

}  // namespace zvtest
