// The bodies of the client's requests, byte for byte: pure functions over plain arguments.
// Every integer is little-endian; every body starts zero-filled. A text field of n bytes holds a
// NUL-terminated text cut to n - 1 bytes; an MD5 field holds 32 lower-case hex digits and a NUL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/GlobalUserData.h"

struct RequestBody {
  uint16_t main = 0;
  uint16_t sub = 0;
  std::vector<uint8_t> bytes;  // empty with ok false when the request must not be sent
  bool ok = true;
};

namespace reqbody {

// Login server.
// 1/1 (76): the typed password is hashed.
RequestBody setUserLogin(const char* account, const char* password);
// 1/3 (172): a promoter shorter than 2 characters is sent empty.
RequestBody setUserRegister(const char* account, const char* password, int face, int gender, const char* promoter,
                            const char* deviceId);
// 1/5 (64): the account converted from UTF-8 to GB2312.
RequestBody findPassword(const char* accountUtf8, const char* deviceId);
// 1/7 (4).
RequestBody sendGetConfigPacket(int configType);
// 1/11 (192).
RequestBody setSDKUserLogin(int accountsType, const char* account, const char* password, const char* deviceId);
RequestBody setMSDKUserLogin(int accountsType, const char* account, const char* password, const char* nickname,
                             const char* city, int sex, const char* deviceId);
// 4/105 (272): the record copied whole.
RequestBody changeInformation(const CMD_GP_ModifyIndividual& record);
// 4/210 ranking, 4/211 sign-up, 4/212 sign-out (40): digest of the lower-cased password, no NUL.
RequestBody sendMatchPacket(uint16_t sub, uint32_t userId, int32_t matchId, const char* storedPassword);
// 4/400 (76): digest of the stored password as it is.
RequestBody sendScoreGiftPacket(uint32_t userId, const char* account, long amount, const char* storedPassword);
// 4/410 (68).
RequestBody sendZeVanKaPacket(uint32_t userId, const char* card, const char* cardPassword);
// 4/451 (76): type 0 phone credit, 1 gold, 2 QQ coins.
RequestBody sendChargePacket(uint32_t userId, int type, const char* text, const char* storedPassword);
// 4/458 (8).
RequestBody sendGetCZConfigPacket(uint32_t userId, unsigned long type);
// 4/459 (4).
RequestBody sendGetPCConfigPacket(uint32_t userId);
// 4/467 (12).
RequestBody sendGetShopInfoPacket(uint32_t userId, unsigned long type);
// 4/468 (12).
RequestBody sendLevelConfigPacket(uint32_t userId, unsigned long type);
// 4/469 (8): the order text must be a whole decimal number of 32 bits, else ok is false.
RequestBody sendSMSCallBackPacket(uint32_t userId, const char* order);
// 4/470 (16): at most the first 3 bytes of the channel name and of the pay name.
RequestBody getZFOrder(uint32_t userId, const char* payName, int money, const char* channelName);

// Game server.
// 1/2 (48).
RequestBody sendLoginPacket(uint32_t userId, const char* storedPassword);
// 2/401 (40): 0 join the queue, 1 refuse, 2 agree to a match at another level.
RequestBody sendQueuePacket(int answer);
// 101/1 (1).
RequestBody sendStartGamePacket();

// The order number of 4/469: true with the value when the whole text is a decimal number that
// fits 32 bits unsigned.
bool parseOrderNumber(const char* text, uint32_t* value);

}  // namespace reqbody
