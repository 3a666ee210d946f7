#include "table/SceneControl.h"

#include <algorithm>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/MessageQueue.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Transition.h"
#include "table/SceneView.h"
#include "table/TRQsound.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/UserItem.h"

bool SceneControl::isRoomToTable = false;
SceneData SceneControl::m_SceneData;

namespace {

// ---- the scene's choices, in one place ----
// - "GOTO_GAME" while a table scene is already on its way returns that one: a second scene built
//   in the same frame would be dropped, and its destructor would clear EntityMgr::m_gameTableRun
//   under the table that stays. The result screen's way in refuses likewise.
// - A table that cannot be built clears isRoomToTable again, so the next table built (from the
//   result screen) does not take itself for one entered from the lobby.
// - Once the room was reset (a login elsewhere, the return to login, leaving) the protocol layer
//   is handed nothing more: its own user item went with the room.
// - A login elsewhere closes the connection on purpose: the 1 s check stops, so no
//   lost-connection prompt covers the login prompt.
// - A game scene (a seat taken again after a drop) brings no table event for the other seats:
//   they are shown from the room's records before the scene is restored.

const char* const kNetworkShut = "MSG_UI_ANS_NETWORKSHUT";
const char* const kReconnect = "MSG_UI_ANS_RECONNECTSERVER";
const char* const kReplaceToLogin = "MSG_UI_ANS_REPLACETOLOGINLAYER";
const char* const kMatch = "MSG_UI_ANS_MATCH";
const char* const kCheckKey = "table-connection-check";

// The places whose players hear the regional voices, tested in this order.
const char* const kJiangxiPlaces[] = {"江西", "南昌", "九江", "上饶", "抚州", "宜春",
                                      "吉安", "赣州", "景德镇", "萍乡", "新余", "鹰潭"};

MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

RoomFrame* room() {
  if (!EntityMgr::exists()) return nullptr;
  Actor* actor = EntityMgr::instance()->getActor();
  return actor ? actor->getRoomFrame() : nullptr;
}

IUserItem* ownItem() {
  RoomFrame* r = room();
  return r ? r->getMeUserItem() : nullptr;
}

SceneControl* asTable(zge::Scene* scene) {
  if (auto* t = dynamic_cast<zge::TransitionScene*>(scene)) scene = t->getInScene();
  return dynamic_cast<SceneControl*>(scene);
}

// The registry's table slot is this scene's entry from the lobby.
struct TableSlot {
  TableSlot() { ScreenRegistry::set(ScreenRegistry::TableScene, [] { return SceneControl::enterFromLobby(); }); }
} g_tableSlot;

}  // namespace

void SceneControl::initData() { initSceneData(&m_SceneData); }

bool SceneControl::isJiangxiLocation(const char* utf8) {
  if (!utf8 || !*utf8) return false;
  for (const char* place : kJiangxiPlaces)
    if (std::strstr(utf8, place)) return true;
  return false;
}

SceneControl* SceneControl::create() { return zge::createAndInit<SceneControl>(); }

SceneControl* SceneControl::pending() {
  zge::Director* director = zge::Director::getInstance();
  if (SceneControl* next = asTable(director->getNextScene())) return next;
  // A transition still bringing a table in: its entering has not finished either.
  if (dynamic_cast<zge::TransitionScene*>(director->getRunningScene())) return asTable(director->getRunningScene());
  return nullptr;
}

zge::Scene* SceneControl::enterFromLobby() {
  if (SceneControl* waiting = pending()) {
    zge::log("GOTO_GAME: a table scene is already on its way");
    return waiting;
  }
  isRoomToTable = true;
  SceneControl* scene = create();
  if (!scene) {
    // Nothing will consume it: a later table must not take itself for one entered from the lobby.
    isRoomToTable = false;
    return nullptr;
  }
  return scene;
}

SceneControl::ResultEntry SceneControl::enterFromResult() {
  if (pending()) {
    zge::log("next hand: a table scene is already on its way");
    return ResultEntry::AlreadyPending;
  }
  MsgDispatch* d = dispatch();
  if (!d || !d->GetGameSocketState()) {
    zge::log("next hand: the game connection is down");
    return ResultEntry::ConnectionDown;
  }
  SceneControl* scene = create();
  if (!scene) return ResultEntry::NotBuilt;
  zge::Director::getInstance()->replaceScene(scene);
  d->sendGameSocketDate(101, 558);
  return ResultEntry::Entered;
}

SceneControl::SceneControl() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  char location[sizeof user->szLocation + 1] = {};
  if (user) std::memcpy(location, user->szLocation, sizeof user->szLocation);
  TRQsound::isInJiangXi = isJiangxiLocation(location);
  TRQsound::SceneCutMusic();
  EntityMgr::m_gameTableRun = 1;
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(SceneControl::onMatch), kMatch);
  // Messages left from an earlier table are not this one's.
  g_GlobalUnits.m_messageQueue.clear();
}

SceneControl::~SceneControl() {
  zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
  nc->removeObserver(this, kNetworkShut);
  nc->removeObserver(this, kReconnect);
  nc->removeObserver(this, kReplaceToLogin);
  nc->removeObserver(this, kMatch);
  EntityMgr::m_gameTableRun = 0;
  EntityMgr::m_gameRun = 0;
  unregisterMessager();
  unscheduleUpdate();
}

void SceneControl::registerMessager() {
  if (m_registered) return;
  m_registered = true;
  GBEvent* bus = GBEvent::instance();
  bus->regist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(SceneControl::onUpdateTable));
  bus->regist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(SceneControl::onControlMessageGame));
  bus->regist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(SceneControl::onMessageScene));
}

void SceneControl::unregisterMessager() {
  if (!m_registered) return;
  m_registered = false;
  GBEvent* bus = GBEvent::instance();
  bus->unregist(GBEVENT_TABLE_USER_UPDATE, this, GBEVENT_ARG_HANDLER(SceneControl::onUpdateTable));
  bus->unregist(GBEVENT_GAME_MESSAGE, this, GBEVENT_ARG_HANDLER(SceneControl::onControlMessageGame));
  bus->unregist(GBEVENT_GAME_SCENE, this, GBEVENT_ARG_HANDLER(SceneControl::onMessageScene));
}

bool SceneControl::init() {
  if (!zge::Scene::init()) return false;
  registerMessager();
  initData();
  IUserItem* me = ownItem();
  SceneLogic* logic = me ? SceneLogic::createWith(me) : nullptr;
  SceneView* view = SceneView::create();
  if (!logic || !view) {
    zge::log("table scene: %s could not be built", logic ? "the view hub" : "the protocol layer");
    return false;
  }
  m_me = me;
  m_pSceneLogic = logic;
  m_pSceneView = view;
  logic->setListener(this);
  logic->setSceneLogicData(&m_SceneData);
  view->setSceneViewData(&m_SceneData);
  addChild(view, 0);
  addChild(logic, 1);
  // The own seat at once, before the room reports the table.
  tagUserData* u = me->getUserData();
  view->SetUserState(US_SIT, 0, CGlobalMath::getUserFace(u->wFaceID, u->cbGender), u, u->dwUserID);
  return true;
}

void SceneControl::onEnterTransitionDidFinish() {
  zge::Scene::onEnterTransitionDidFinish();
  if (isRoomToTable) {
    zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
    nc->addObserver(this, callfuncO_selector(SceneControl::closeSockerDialog), kNetworkShut);
    nc->addObserver(this, callfuncO_selector(SceneControl::onconnectServerAndLogin), kReconnect);
    nc->addObserver(this, callfuncO_selector(SceneControl::backToLoginLayer), kReplaceToLogin);
    isRoomToTable = false;
    m_watch = true;
    if (MsgDispatch* d = dispatch()) d->sendLoginPacket();
  }
  schedule([this](float dt) { checkConnection(dt); }, kConnectionCheck, kCheckKey);
  scheduleUpdate();
  m_polling = true;
  zge::log("===========启动消息队列！");
}

bool SceneControl::isCheckingConnection() const {
  return getScheduler() && getScheduler()->isScheduled(kCheckKey, this);
}

bool SceneControl::roomStillOurs() const { return m_me && ownItem() == m_me; }

// ---- messages ----

void SceneControl::sendViewMessage(int message) {
  if (m_pSceneView) m_pSceneView->onLogicUpdata(message);
}

int SceneControl::sendLogicMessage(int message) {
  if (!m_pSceneLogic) return 0;
  if (!roomStillOurs()) {
    zge::log("table: the room was left, view message %d not sent", message);
    return 0;
  }
  return m_pSceneLogic->onViewUpdata(message);
}

void SceneControl::playActionSound(const char* name, int gender) { TRQsound::playActionSound(name, gender); }

void SceneControl::onControlMessageGame(const GameMessageArg& arg) {
  if (!m_pSceneLogic) return;
  const uint32_t size = std::min<uint32_t>(arg.size, sizeof arg.data);
  MessageNode* node = MessageNode::create(kMessageDelay, kMessagePriority, arg.wSubCmdID, arg.data, size);
  if (node) g_GlobalUnits.m_messageQueue.offerMessage(node);
}

void SceneControl::update(float dt) {
  MessageNode* node = g_GlobalUnits.m_messageQueue.pollMessage(dt);
  if (!node || !m_pSceneLogic) return;
  if (!roomStillOurs()) {
    zge::log("table: the room was left, message %d dropped", node->wSubCmdID);
    return;
  }
  const uint16_t sub = node->wSubCmdID;
  const uint16_t size = static_cast<uint16_t>(std::min<uint32_t>(node->size, 0xFFFF));
  m_pSceneLogic->onGameLogicMessage(sub, node->data, size);
  if (sub == SUB_HAND_END) {
    zge::log("===========游戏结束，消息队列 停止工作！");
    unscheduleUpdate();
    m_polling = false;
  }
}

void SceneControl::onMessageScene(const GameSceneArg& arg) {
  if (!m_pSceneLogic) return;
  if (!roomStillOurs()) {
    zge::log("table: the room was left, game scene dropped");
    return;
  }
  // A seat taken again after a drop brings no table event: the room already knows the others.
  seatsFromRoom();
  const uint16_t size = static_cast<uint16_t>(std::min<uint32_t>(arg.size, sizeof arg.data));
  m_pSceneLogic->onSceneMessage(arg.cbGameStatus, arg.data, size);
}

void SceneControl::seatsFromRoom() {
  RoomFrame* r = room();
  if (!r || !m_me || m_me->getTableID() == INVALID_TABLE) return;
  for (uint32_t id : r->searchUser(m_me->getTableID())) {
    TableUserArg arg{id};
    onUpdateTable(arg);
  }
}

void SceneControl::onUpdateTable(const TableUserArg& arg) {
  if (!m_pSceneLogic || !m_pSceneView) return;
  if (!roomStillOurs()) {
    zge::log("table: the room was left, user %u not shown", arg.dwUserID);
    return;
  }
  RoomFrame* r = room();
  IUserItem* item = r ? r->getUserItem(arg.dwUserID) : nullptr;
  tagUserData* u = item ? item->getUserData() : nullptr;
  if (!u) return;
  const uint16_t chair = item->getChairID();
  const uint16_t view = m_pSceneLogic->switchViewChairID(chair);
  if (view > 2) {
    zge::log("table: user %u at chair %u has no seat at this table", arg.dwUserID, chair);
    return;
  }
  switch (view) {
    case 1:
      m_SceneData.m_WOrcLeftPlayerChairID = chair;
      zge::log("m_SceneData.m_WOrcLeftPlayerChairID:%d...", chair);
      break;
    case 2:
      m_SceneData.m_WOrcRightPlayerChairID = chair;
      zge::log("m_SceneData.m_WOrcRightPlayerChairID:%d...", chair);
      break;
    default:
      m_SceneData.m_WOrcSelfChairID = chair;
      zge::log("m_SceneData.m_WOrcSelfChairID:%d...", chair);
      break;
  }
  m_pSceneView->SetUserState(u->cbUserStatus, view, CGlobalMath::getUserFace(u->wFaceID, u->cbGender), u,
                             arg.dwUserID);
}

// ---- the connection ----

void SceneControl::stopConnectionCheck() { unschedule(kCheckKey); }

void SceneControl::checkConnection(float) {
  MsgDispatch* d = dispatch();
  if (d && d->GetGameSocketState()) return;
  stopConnectionCheck();
  sendViewMessage(LV_CONNECTION_LOST);
}

void SceneControl::closeSockerDialog(zge::Ref*) {
  if (!m_watch) return;
  zge::log("收到断网通知：MSG_UI_ANS_NETWORKSHUT");
  stopConnectionCheck();
  zge::NotificationCenter::getInstance()->removeObserver(this, kNetworkShut);
  sendViewMessage(LV_CONNECTION_LOST);
}

void SceneControl::showPrompt(int type) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(win.width / 2, win.height / 2), type))
    addChild(box, kPromptZ);
}

void SceneControl::onconnectServerAndLogin(zge::Ref*) {
  m_watch = false;
  MsgDispatch* d = dispatch();
  bool connected = false;
  if (d) {
    d->serverList().removeCurrentServer();
    connected = d->connectGameServer();
  }
  if (connected) {
    d->sendLoginPacket();
    m_watch = true;
    return;
  }
  showPrompt(19);
}

void SceneControl::backToLoginLayer(zge::Ref*) {
  m_watch = false;
  // The connection is closed on purpose: no lost-connection prompt over this one.
  stopConnectionCheck();
  if (MsgDispatch* d = dispatch()) d->closeCurrentSocket();
  if (RoomFrame* r = room()) r->reset();
  showPrompt(26);
}

void SceneControl::onMatch(zge::Ref*) {
  const auto& factory = tableLayerSlots().matchDialog;
  zge::Node* dialog = factory ? factory() : nullptr;
  if (!dialog) {
    zge::log("no MatchError in this build");
    return;
  }
  addChild(dialog, kMatchDialogZ);
}
