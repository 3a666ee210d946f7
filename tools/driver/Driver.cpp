#include "tools/driver/Driver.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <thread>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NetHooks.h"
#include "zv_net/RequestBodies.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/RoomHooks.h"

namespace zvtest {

namespace {
MsgDispatch* dispatch() { return EntityMgr::instance()->getDispatch(); }
Actor* actor() { return EntityMgr::instance()->createActor(); }
}  // namespace

Driver::Driver(std::function<void(const std::string&)> trace) : m_trace(std::move(trace)) {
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

Driver::~Driver() {
  if (m_table) m_table->close();
  GBEvent::instance()->unregist(GBEVENT_REGISTER_FAILED, this, GBEVENT_ARG_HANDLER(Driver::onRegisterFailed));
  GBEvent::instance()->unregist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Driver::onRegisterDone));
  GBEvent::instance()->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(Driver::onTableUser));
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
}

const tagGlobalUserData& Driver::user() const {
  static const tagGlobalUserData empty{};
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? *u : empty;
}

uint32_t Driver::connectedServerId() const { return g_GlobalUnits.m_dwConnectedServerID; }
int Driver::returnCode() const { return g_GlobalUnits.m_nReturnCode; }
std::string Driver::lastError() const { return m_lastError.empty() ? std::string(g_GlobalUnits.m_szLoginError) : m_lastError; }

void Driver::say(const std::string& line) {
  if (m_trace) m_trace(line);
}

void Driver::setLoginServer(const std::string& host, uint16_t port) {
  m_host = host;
  m_port = port;
  zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, host);
  zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, port);
}

bool Driver::pump(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    zge::VirtualTime::stepFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Driver::connectLogin() {
  dispatch()->closeCurrentSocket();
  if (!dispatch()->connectLoginServer()) {
    m_lastError = "cannot connect to the login server";
    say("login server " + m_host + ":" + std::to_string(m_port) + " unreachable");
    return false;
  }
  return true;
}

bool Driver::registerAccount(const std::string& account, const std::string& password, double seconds) {
  m_registerDone = m_registerFailed = false;
  m_lastError.clear();
  actor()->getRoomFrame()->reset();
  if (!connectLogin()) return false;
  actor()->getLogin()->setUserRegister(account, password, 1, 1);
  if (!pump([this] { return m_registerDone || m_registerFailed; }, seconds)) {
    m_lastError = "no answer to the registration";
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
  g_GlobalUnits.m_szLoginError[0] = 0;
  actor()->getRoomFrame()->reset();
  if (!connectLogin()) return false;
  actor()->getLogin()->setUserLogin(account, password);
  if (!pump([this] { return m_loginDone || m_loginFailed; }, seconds)) {
    m_lastError = "no answer to the login";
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

bool Driver::fetchConfig(double seconds) {
  m_configDone = false;
  if (!connectLogin()) return false;
  RequestBody r = reqbody::sendGetConfigPacket(1);
  dispatch()->sendLoginSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
  if (!pump([this] { return m_configDone; }, seconds)) {
    m_lastError = "no configuration";
    return false;
  }
  say("configuration received");
  return true;
}

bool Driver::enterGame(double seconds) {
  RoomFrame* room = actor()->getRoomFrame();
  room->reset();
  m_tableEvents.clear();
  m_lastError.clear();
  g_GlobalUnits.m_nReturnCode = 0;
  g_GlobalUnits.m_szLoginError[0] = 0;
  const tagGlobalUserData& u = user();
  tagUserData me{};
  me.dwUserID = u.dwUserID;
  me.wFaceID = u.wFaceID;
  me.cbGender = u.cbGender;
  me.lGold = u.lGold;
  me.wTableID = 0xFFFF;
  me.wChairID = 0xFFFF;
  me.cbUserStatus = 1;
  std::memcpy(me.szAccount, u.szAccount, sizeof(me.szAccount));
  std::memcpy(me.szNickName, u.szNickName, sizeof(me.szNickName));
  room->setMeUserItem(&me);
  if (!dispatch()->connectGameServer()) {
    m_lastError = "no game server accepts the connection";
    say(m_lastError);
    return false;
  }
  say("connected to game server " + std::to_string(connectedServerId()));
  room->sendLoginPacket();
  const bool seated = pump(
      [&] {
        if (!room->getMeUserItem()) return returnCode() != 0;
        // Seated: event 8 for a fresh seat, or the hand status of a reconnection.
        return tableUsers().size() >= 3 && (!m_tableEvents.empty() || room->getGameStatus() != 0);
      },
      seconds);
  if (!seated || !room->getMeUserItem()) {
    if (lastError().empty()) m_lastError = "not seated";
    say("not seated: " + lastError());
    return false;
  }
  const IUserItem* meItem = room->getMeUserItem();
  say("seated at table " + std::to_string(const_cast<IUserItem*>(meItem)->getTableID()) + " with " +
      std::to_string(tableUsers().size() - 1) + " other players");
  return true;
}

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

bool Driver::enterTable(double seconds) {
  table().close();
  table().open();
  return enterGame(seconds);
}

bool Driver::playHand(double seconds, int reconnects) {
  TablePlayer& t = table();
  if (!t.isOpen()) t.open();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!t.handEnded()) {
    if (std::chrono::steady_clock::now() > end) {
      m_lastError = "the hand did not end in time";
      say(m_lastError);
      return false;
    }
    if (t.connectionLost() || m_networkShut) {
      if (reconnects-- <= 0) {
        m_lastError = "game connection lost";
        say(m_lastError);
        return false;
      }
      say("game connection lost: reconnecting");
      m_networkShut = false;
      ++m_reconnections;
      // A fresh table first: the old one keeps the own user item that the room reset deletes.
      t.close();
      t.open();
      const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      if (!enterGame(left > 1 ? std::min(left, 10.0) : 1)) say("not back at the table yet");
      continue;
    }
    zge::VirtualTime::stepFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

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
  if (!me || me->getTableID() == 0xFFFF) return {};
  return room->searchUser(me->getTableID());
}

int Driver::thresholdsSeen() const {
  int n = 0;
  for (int i = 0; i < 7; ++i)
    if (g_GlobalUnits.levelThresholds()[i]) ++n;
  return n;
}

size_t Driver::serverCount() const { return EntityMgr::instance()->getDispatch()->serverList().servers().size(); }

void Driver::onRegisterFailed(const GBEventArg& arg) {
  m_registerFailed = true;
  m_lastError = eventArgAs<RegisterFailedArg>(arg).text;
}
void Driver::onRegisterDone() { m_registerDone = true; }
void Driver::onTableUser(const GBEventArg& arg) { m_tableEvents.push_back(eventArgAs<TableUserArg>(arg).dwUserID); }
void Driver::onNote(zge::Ref*) {}
void Driver::onLoginFail(zge::Ref*) { m_loginFailed = true; }
void Driver::onLoginFinish(zge::Ref*) { m_loginDone = true; }
void Driver::onConfigFinish(zge::Ref*) { m_configDone = true; }
void Driver::onReconnect(zge::Ref*) { m_reconnectAsked = true; }
void Driver::onNetworkShut(zge::Ref*) { m_networkShut = true; }

}  // namespace zvtest
