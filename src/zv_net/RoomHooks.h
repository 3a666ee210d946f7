// What the room and the user-service replies need of the connection manager and the global state, in one place. The
// connection-manager parts work as they are; the global-state parts are filled by the owner of
// the global state (`roomHooks()`), and unset they keep nothing.
#pragma once
#include <cstdint>
#include <functional>

struct RoomHooks {
  // The return-to-lobby code of the global state.
  std::function<void(int code)> setReturnCode;
  // The login error text (UTF-8, at most 128 bytes with its NUL).
  std::function<void(const char* utf8)> setLoginError;
  // The connected server becomes the signed-in user's locked server / the lock is cleared.
  std::function<void()> nockMeStatus;
  std::function<void()> unNockMeStatus;
  // The signed-in user's gold, and the new gold and coupons after a score change.
  std::function<int32_t()> ownGold;
  std::function<void(int32_t gold, int32_t coupons)> setOwnGoldAndCoupons;
  // The signed-in user's id and coupons, and the relief figures of the configuration.
  std::function<uint32_t()> ownUserId;
  std::function<int32_t()> ownCoupons;
  std::function<int32_t()> reliefPerDay;
  std::function<int32_t()> reliefGold;
  // MsgDispatch::getLevelbyScore (unset: the level table of 4/453).
  std::function<int(int32_t gold)> levelOf;
  // Replaces the game connection for every room send when set (tests watch the requests).
  std::function<void(uint16_t main, uint16_t sub, const void* body, uint16_t size)> sendGame;
  // MsgDispatch::sendLoginPacket (1/2).
  std::function<void()> sendLoginPacket;
};

RoomHooks& roomHooks();

namespace room {

void sendGame(uint16_t main, uint16_t sub, const void* body, uint16_t size);
void sendQueue(int answer);
void sendGameLogin();
void closeGame();
void showLobby();
void setReturnCode(int code);
void setLoginError(const char* utf8);
void lockServer();
void unlockServer();
int32_t ownGold();
void setOwnGoldAndCoupons(int32_t gold, int32_t coupons);
int levelOf(int32_t gold);
bool gameRunFlag();

}  // namespace room
