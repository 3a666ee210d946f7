/*
 * Carries out what the room asks of the rest of the program: sending, closing the connection,
 * changing the screen and reaching the player's data. Most functions first try a callback from the
 * shared hooks object; if it is unset they use a built-in default or do nothing. Default sends go
 * through the dispatcher and are silently dropped while there is none.
 */
#include "zv_net/RoomHooks.h"

#include <cstring>

#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "core/GlobalUnits.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RequestBodies.h"
#include "platform/engine/Storage.h"

// One object for the whole process, created on first use and returned by reference, so a callback
// set here takes effect from the next call on.
RoomHooks& roomHooks() {
  static RoomHooks hooks;
  return hooks;
}

namespace {
MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }
}  // namespace

namespace room {

// An installed callback replaces the dispatcher completely; the message is not sent twice.
void sendGame(uint16_t main, uint16_t sub, const void* body, uint16_t size) {
  if (roomHooks().sendGame) return roomHooks().sendGame(main, sub, body, size);
  if (MsgDispatch* d = dispatch()) d->sendGameSocketDate(main, sub, body, size);
}

void sendQueue(int answer) {
  // 2/401: 36 zero bytes, then the answer.
  uint8_t body[40] = {};
  // The unsigned copy makes the shifts well defined for negative answers too. Answer 2 gives the
  // bytes 2, 0, 0, 0 at offsets 36 to 39.
  const uint32_t v = static_cast<uint32_t>(answer);
  body[36] = static_cast<uint8_t>(v);
  body[37] = static_cast<uint8_t>(v >> 8);
  body[38] = static_cast<uint8_t>(v >> 16);
  body[39] = static_cast<uint8_t>(v >> 24);
  sendGame(2, 401, body, sizeof(body));
}

void sendGameLogin() {
  if (roomHooks().sendLoginPacket)
    roomHooks().sendLoginPacket();
  else if (MsgDispatch* d = dispatch()) {
    const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
    // The id comes from the callback if there is one, else from the global user record, else it is
    // 0.
    const uint32_t userId = roomHooks().ownUserId ? roomHooks().ownUserId() : (u ? u->dwUserID : 0);
    const std::string stored = zge::ProtectedStore::getInstance()->get("ZV_PASSWORD");
    RequestBody r = reqbody::sendLoginPacket(userId, stored.c_str());
    // A body marked as not ok is not sent. This path calls the dispatcher directly, so the
    // sendGame callback does not see the login.
    if (r.ok) d->sendGameSocketDate(r.main, r.sub, r.bytes.data(), static_cast<uint16_t>(r.bytes.size()));
  }
}

// When the dispatcher is in the game-server state its current socket is closed; in other states
// the game socket is closed directly if it is still connected.
void closeGame() {
  MsgDispatch* d = dispatch();
  if (!d) return;
  // Only the game connection: the login connection is never touched from the room.
  if (d->getLoginState() == LOGIN_STATE_GAME_SERVER)
    d->closeCurrentSocket();
  else if (d->gameSock().isConectServer())
    d->gameSock().closeSocket();
}

void showLobby() {
  zge::Director* director = zge::Director::getInstance();
  // If no lobby scene can be created, the current scene stays.
  if (zge::Scene* scene = ScreenRegistry::create(ScreenRegistry::LobbyScene)) director->replaceScene(scene);
}

void setReturnCode(int code) {
  if (roomHooks().setReturnCode) roomHooks().setReturnCode(code);
}

void setLoginError(const char* utf8) {
  if (roomHooks().setLoginError) roomHooks().setLoginError(utf8);
}

void lockServer() {
  if (roomHooks().nockMeStatus) roomHooks().nockMeStatus();
}

void unlockServer() {
  if (roomHooks().unNockMeStatus)
    roomHooks().unNockMeStatus();
  else
    zge::log("玩家状态解锁");
}

// Without a callback the gold counts as 0, so the level before a score change is then that of 0
// gold.
int32_t ownGold() { return roomHooks().ownGold ? roomHooks().ownGold() : 0; }

void setOwnGoldAndCoupons(int32_t gold, int32_t coupons) {
  if (roomHooks().setOwnGoldAndCoupons) roomHooks().setOwnGoldAndCoupons(gold, coupons);
}

// The fallback derives the level from the global threshold table, so levels work without a
// callback.
int levelOf(int32_t gold) {
  return roomHooks().levelOf ? roomHooks().levelOf(gold) : levelByScore(g_GlobalUnits.levelThresholds(), gold);
}

bool gameRunFlag() { return EntityMgr::m_gameRun != 0; }

}  // namespace room
