/*
 * Runs the client without a person: it sends requests, turns the frame loop and waits for the
 * answers. Replies come back as events and notifications whose handlers mostly just set flags;
 * pump() runs frames until a flag or another condition holds or the time is up. Each request
 * therefore clears its flags first, then connects, sends and pumps. How a frame passes, and what
 * now() measures, depends on the pace, so all waits follow the same clock as the frames. The table
 * player is made on first use and has to be closed before the room is reset.
 */
#include "tools/driver/Driver.h"

#include "platform/engine/Http.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/EntityMgr.h"
#include "platform/engine/Director.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetHooks.h"
#include "zv_net/OwnUserData.h"
#include "zv_net/RequestBodies.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/RoomHooks.h"

namespace zvtest {

namespace {
MsgDispatch* dispatch() { return EntityMgr::instance()->getDispatch(); }
Actor* actor() { return EntityMgr::instance()->createActor(); }

// %g drops needless zeros: 10.0 reads "10 s" and 0.5 reads "0.5 s".
std::string secondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}
}  // namespace

// Registers this object with two hubs, which the destructor undoes. A headless run must not leave
// an entry scene active beside it, so such a scene is swapped for an empty one.
Driver::Driver(std::function<void(const std::string&)> trace, bool entryScreens) : m_trace(std::move(trace)) {
  zge::Director* director = zge::Director::getInstance();
  // A scene already waiting to be shown counts before the running one, since it is what the next
  // frame would bring up.
  zge::Scene* shown = director->getNextScene() ? director->getNextScene() : director->getRunningScene();
  const std::string name = shown ? shown->getName() : std::string();
  if (!entryScreens && (name == "opening" || name == "loading" || name == "login" || name == "register")) {
    zge::Scene* bare = zge::Scene::create();
    bare->setName("headless");
    director->replaceScene(bare);
  }
  GBEvent::instance()->regist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(Driver::onRegisterFailed));
  GBEvent::instance()->regist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Driver::onRegisterDone));
  GBEvent::instance()->regist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(Driver::onTableUser));
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(Driver::onLoginFail), "MSG_UI_ANS_LOGINFAIL");
  nc->addObserver(this, callfuncO_selector(Driver::onLoginFinish), "MSG_UI_LOGIN_LOGINFINISH");
  nc->addObserver(this, callfuncO_selector(Driver::onConfigFinish), "MSG_UI_ANS_GETCONFIGFINISH");
  nc->addObserver(this, callfuncO_selector(Driver::onReconnect), "MSG_UI_ANS_RECONNECTSERVER");
  nc->addObserver(this, callfuncO_selector(Driver::onNetworkShut), "MSG_UI_ANS_NETWORKSHUT");
}

// The hubs hold this object's address, so each registration made in the constructor has to be
// taken back here. A handler added there needs its counterpart in this list.
Driver::~Driver() {
  if (m_table) m_table->close();
  GBEvent::instance()->unregist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(Driver::onRegisterFailed));
  GBEvent::instance()->unregist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Driver::onRegisterDone));
  GBEvent::instance()->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(Driver::onTableUser));
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
}

// Before there is any user data the reference goes to a static all-zero record, so callers can
// read fields without a null test and get 0 or empty text.
const tagGlobalUserData& Driver::user() const {
  static const tagGlobalUserData empty{};
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? *u : empty;
}

uint32_t Driver::connectedServerId() const { return g_GlobalUnits.m_dwConnectedServerID; }
int Driver::returnCode() const { return g_GlobalUnits.m_nReturnCode; }
// The driver's own text goes first, then the text the client keeps globally. Methods that rely on
// the second one must clear m_lastError, or an older message would hide it.
std::string Driver::lastError() const { return m_lastError.empty() ? std::string(g_GlobalUnits.m_szLoginError) : m_lastError; }

void Driver::say(const std::string& line) {
  if (m_trace) m_trace(line);
}

// Both values are written even when the first write fails; the result is false if either did not
// go through.
bool Driver::setLoginServer(const std::string& host, uint16_t port) {
  m_host = host;
  m_port = port;
  zge::UserDefault* settings = zge::UserDefault::getInstance();
  const bool hostKept = settings->setStringForKey(kLoginHostKey, host);
  const bool portKept = settings->setIntegerForKey(kLoginPortKey, port);
  return hostKept && portKept;
}

// Call it before any wait starts: the clock behind now() changes with the pace, and an end time
// taken on one clock means nothing on the other. Clearing m_nextFrame makes a real-time run start
// a new beat.
void Driver::setPace(Pace pace, std::function<void(double)> frameHook) {
  m_pace = pace;
  m_frameHook = std::move(frameHook);
  m_nextFrame = {};
}

// Stepped time is the sum of the frames run so far and stands still between them. The other paces
// read the steady clock, so only differences between two calls have a meaning.
double Driver::now() const {
  if (m_pace == Pace::Stepped) return m_steppedSeconds;
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Driver::frame() {
  const double dt = zge::Director::getInstance()->getAnimationInterval();
  switch (m_pace) {
    case Pace::Stepped: {
      // The web services answer on their own thread, on the real clock: while a request is out,
      // a frame gives them up to 20 ms, so on a busy machine the virtual seconds of a wait do not
      // run out before a reply can come.
      if (auto* web = dynamic_cast<zge::CurlHttpClient*>(zge::HttpClient::existing())) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (web->inFlight() > 0 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      // The client's frame comes first, then the servers are stepped by the same dt, which keeps
      // the two sides' clocks level.
      zge::VirtualTime::stepFrame();
      m_steppedSeconds += dt;
      if (m_frameHook) m_frameHook(dt);
      break;
    }
    case Pace::RealTime: {
      const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(dt));
      const auto t = std::chrono::steady_clock::now();
      // Fallen behind by more than a frame (a blocking connect): start the beat again.
      if (m_nextFrame == std::chrono::steady_clock::time_point{} || t - m_nextFrame > interval)
        m_nextFrame = t;
      else
        std::this_thread::sleep_until(m_nextFrame);
      m_nextFrame += interval;
      zge::VirtualTime::stepFrame();
      break;
    }
    case Pace::Threaded:
      zge::VirtualTime::stepFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      break;
  }
}

// Frames go on during the pause, so timers and the network are still served. In stepped time a
// pause of 1 s at 1/60 s a frame is about 60 frames and no real second.
void Driver::pause(double seconds) {
  const double end = now() + seconds;
  while (now() < end) frame();
}

// The condition is tested before the clock, so one that already holds costs no frame, and one met
// by the last frame still counts. With no time left it is tested once. A frame that blocks can
// carry the wait past its limit.
bool Driver::pump(const std::function<bool()>& done, double seconds) {
  const double end = now() + seconds;
  while (!done()) {
    if (now() > end) return false;
    frame();
  }
  return true;
}

std::string Driver::loginServer() const { return m_host + ":" + std::to_string(m_port); }

// Each login-server request starts on a fresh connection; whatever socket was current is closed
// first, a game connection included.
bool Driver::connectLogin() {
  dispatch()->closeCurrentSocket();
  if (!dispatch()->connectLoginServer()) {
    m_lastError = "cannot connect to the login server " + loginServer();
    say("login server " + loginServer() + " unreachable");
    return false;
  }
  return true;
}

// Ends in one of three ways: done, refused with the server's text, or no answer in time. The flags
// are cleared before sending, so a reply to an earlier request is not taken for this one's.
bool Driver::registerAccount(const std::string& account, const std::string& password, double seconds) {
  m_registerDone = m_registerFailed = false;
  m_lastError.clear();
  actor()->getRoomFrame()->reset();
  if (!connectLogin()) return false;
  actor()->getLogin()->setUserRegister(account, password, 1, 1);
  if (!pump([this] { return m_registerDone || m_registerFailed; }, seconds)) {
    m_lastError = "no answer to the registration from " + loginServer() + " within " + secondsText(seconds);
    say(m_lastError);
    return false;
  }
  if (m_registerFailed) {
    say("registration refused: " + lastError());
    return false;
  }
  say("registered " + std::string(user().szAccount) + " as user " + std::to_string(user().dwUserID) + " with " +
      std::to_string(user().lGold) + " gold");
  return true;
}

bool Driver::login(const std::string& account, const std::string& password, double seconds) {
  m_loginDone = m_loginFailed = false;
  m_lastError.clear();
  // The refusal handler sets only a flag and lastError() then falls back to this global text, so
  // an old reason has to be wiped before the request.
  g_GlobalUnits.m_szLoginError[0] = 0;
  actor()->getRoomFrame()->reset();
  if (!connectLogin()) return false;
  actor()->getLogin()->setUserLogin(account, password);
  if (!pump([this] { return m_loginDone || m_loginFailed; }, seconds)) {
    m_lastError = "no answer to the login from " + loginServer() + " within " + secondsText(seconds);
    say(m_lastError);
    return false;
  }
  if (m_loginFailed) {
    say("login refused: " + lastError());
    return false;
  }
  say("logged in as " + std::string(user().szNickName) + " (user " + std::to_string(user().dwUserID) + "), " +
      std::to_string(serverCount()) + " game servers listed, " + std::to_string(thresholdsSeen()) +
      " level thresholds");
  return true;
}

// This request has no refusal to wait for: either the finish notice comes or the time runs out.
bool Driver::fetchConfig(double seconds) {
  m_configDone = false;
  m_lastError.clear();
  if (!connectLogin()) return false;
  RequestBody r = reqbody::sendGetConfigPacket(1);
  dispatch()->sendLoginSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
  if (!pump([this] { return m_configDone; }, seconds)) {
    m_lastError = "no answer from " + loginServer() + " within " + secondsText(seconds);
    say(m_lastError);
    return false;
  }
  say("configuration received");
  return true;
}

// Connects to a game server, logs in there and waits for a seat at a table of three. The room is
// reset and given the own user before the connection is made, and the event list is emptied so
// that an earlier seat cannot pass for this one.
bool Driver::enterGame(double seconds) {
  RoomFrame* room = actor()->getRoomFrame();
  room->reset();
  m_tableEvents.clear();
  m_lastError.clear();
  g_GlobalUnits.m_nReturnCode = 0;
  g_GlobalUnits.m_szLoginError[0] = 0;
  tagUserData me = buildOwnUserData(user());
  // Not seated until the server says so: tableUsers() reads the own table from this record.
  me.wTableID = INVALID_TABLE;
  me.wChairID = INVALID_CHAIR;
  room->setMeUserItem(&me);
  if (!dispatch()->connectGameServer()) {
    m_lastError = "no game server accepts the connection";
    say(m_lastError);
    return false;
  }
  // A shut notice from before (the login connection closes after its reply) is not this one's.
  m_networkShut = false;
  say("connected to game server " + std::to_string(connectedServerId()));
  room->sendLoginPacket();
  const bool seated = pump(
      [&] {
        // A missing own item together with a return code is a refusal, and it ends the wait as
        // well. So pump() returning true is not yet a seat, and the test below looks at the own
        // item again.
        if (!room->getMeUserItem()) return returnCode() != 0;
        // Seated: event 8 for a fresh seat, or the hand status of a reconnection.
        return tableUsers().size() >= 3 && (!m_tableEvents.empty() || room->getGameStatus() != 0);
      },
      seconds);
  if (!seated || !room->getMeUserItem()) {
    // A reason given by the server is kept; the timeout text is used only when there is none.
    if (lastError().empty()) m_lastError = "not seated within " + secondsText(seconds);
    say("not seated: " + lastError());
    return false;
  }
  const IUserItem* meItem = room->getMeUserItem();
  say("seated at table " + std::to_string(const_cast<IUserItem*>(meItem)->getTableID()) + " with " +
      std::to_string(tableUsers().size() - 1) + " other players");
  return true;
}

// Closes the socket only while it belongs to a game server, so a login connection is left alone.
// The room is reset in either case, so a table must be closed beforehand.
void Driver::leaveGame() {
  MsgDispatch* d = dispatch();
  if (d->getLoginState() == LOGIN_STATE_GAME_SERVER) d->closeCurrentSocket();
  actor()->getRoomFrame()->reset();
}

TablePlayer& Driver::table() {
  if (!m_table) {
    m_table.reset(new TablePlayer(m_trace));
    m_table->release();  // the RefPtr holds the one reference
  }
  return *m_table.get();
}

// The table is opened before the seating starts, so it is already listening when the first table
// messages arrive.
bool Driver::enterTable(double seconds) {
  table().close();
  table().open();
  return enterGame(seconds);
}

// Runs frames until the table reports the end of the hand. A lost connection is mended inside the
// loop, and the count of attempts starts anew with each drop, while the one deadline covers the
// whole hand.
bool Driver::playHand(double seconds, int attemptsPerDrop) {
  TablePlayer& t = table();
  if (!t.isOpen()) t.open();
  const double end = now() + seconds;
  while (!t.handEnded()) {
    if (now() > end) {
      m_lastError = "the hand did not end within " + secondsText(seconds);
      say(m_lastError);
      return false;
    }
    if (t.connectionLost() || m_networkShut) {
      say("game connection lost: reconnecting");
      ++m_reconnections;
      bool back = false;
      for (int attempt = 1; !back && attempt <= attemptsPerDrop && now() < end; ++attempt) {
        if (attempt > 1) pause(1);
        m_networkShut = false;
        // A fresh table first: the old one keeps the own user item that the room reset deletes.
        t.close();
        t.open();
        const double left = end - now();
        // A try gets at most 10 s and at least 1: with 30 s left it waits 10, with 4 left it waits
        // 4, with half a second left it waits 1 and so may run slightly past the end.
        back = enterGame(left > 1 ? std::min(left, 10.0) : 1);
        if (!back) say("not back at the table (attempt " + std::to_string(attempt) + "): " + lastError());
      }
      if (!back) {
        m_lastError = "game connection lost and not back at the table: " + lastError();
        say(m_lastError);
        return false;
      }
      continue;
    }
    frame();
  }
  return true;
}

// The connection is tested first, so on failure the old table stays as it is. The fresh table is
// opened before the request goes out, ready for the messages that answer it.
bool Driver::nextHand() {
  MsgDispatch* d = dispatch();
  if (!d->GetGameSocketState()) {
    m_lastError = "no game connection for the next hand";
    return false;
  }
  table().close();
  table().open();
  d->sendGameSocketDate(101, 558);
  say("next hand asked for");
  return true;
}

std::vector<uint32_t> Driver::tableUsers() const {
  RoomFrame* room = EntityMgr::instance()->createActor()->getRoomFrame();
  IUserItem* me = room->getMeUserItem();
  // Table 0xFFFF stands for no seat. Without this test a search for it could return others who
  // have no table, and enterGame might take them for a full one.
  if (!me || me->getTableID() == 0xFFFF) return {};
  return room->searchUser(me->getTableID());
}

// Counts the non-zero entries among the seven level thresholds, for the login's trace line.
int Driver::thresholdsSeen() const {
  int n = 0;
  for (int i = 0; i < 7; ++i)
    if (g_GlobalUnits.levelThresholds()[i]) ++n;
  return n;
}

size_t Driver::serverCount() const { return EntityMgr::instance()->getDispatch()->serverList().servers().size(); }

void Driver::onRegisterFailed(const RegisterFailedArg& arg) {
  m_registerFailed = true;
  // strnlen stops at the array's end, so a text that fills it without a closing zero is still read
  // within bounds.
  m_lastError.assign(arg.text, strnlen(arg.text, sizeof arg.text));
}
void Driver::onRegisterDone() { m_registerDone = true; }
// enterGame asks only whether this list is empty, so the same user may appear in it more than
// once.
void Driver::onTableUser(const TableUserArg& arg) { m_tableEvents.push_back(arg.dwUserID); }
void Driver::onNote(zge::Ref*) {}
void Driver::onLoginFail(zge::Ref*) { m_loginFailed = true; }
void Driver::onLoginFinish(zge::Ref*) { m_loginDone = true; }
void Driver::onConfigFinish(zge::Ref*) { m_configDone = true; }
void Driver::onReconnect(zge::Ref*) { m_reconnectAsked = true; }
// Set by any network shut notice, whichever connection it concerned; enterGame and playHand clear
// it so that only a later one counts as a drop.
void Driver::onNetworkShut(zge::Ref*) { m_networkShut = true; }

}  // namespace zvtest
