// The signed-in user's record and the own-profile record, in their wire layouts.
#pragma once
#include <cstdint>

#pragma pack(push, 1)

// The signed-in user (468 bytes), zero-filled and then filled from login reply 1/100. Texts are
// UTF-8 and NUL-terminated.
struct tagGlobalUserData {
  uint16_t wFaceID;         // 0
  uint8_t pad0[2];
  uint32_t dwUserID;        // 4
  uint32_t dwValue8;        // 8
  uint8_t pad1[4];
  char szAccount[32];       // 16
  char szText48[33];        // 48
  char szText81[32];        // 81
  char szNickName[32];      // 113
  uint8_t pad2[3];
  uint32_t dwLockServerID;  // 148: game server of an unfinished hand
  uint32_t dwLockKindID;    // 152
  uint32_t dwValue156;      // 156
  uint32_t dwValue160;      // 160
  uint8_t cbGender;         // 164: 1 male, 2 female
  uint8_t cbValue165;       // 165
  uint8_t pad3[2];
  int32_t lGold;            // 168
  uint8_t pad4[4];
  int32_t lWinCount;        // 176
  int32_t lSecondCount;     // 180
  int32_t lThirdCount;      // 184
  int32_t lValue188;        // 188
  uint8_t pad5[4];
  int32_t lCoupons;         // 196
  int32_t lAge;             // 200
  uint8_t pad6[7];
  char szLocation[32];      // 211
  char szText243[128];      // 243
  char szPhone[32];         // 371
  char szEmail[32];         // 403
  char szQQ[32];            // 435
  uint8_t pad7[1];
};

// The own profile (272 bytes): kept in g_GlobalUnits, edited by the profile screens, sent whole
// as 4/105.
struct CMD_GP_ModifyIndividual {
  uint32_t dwUserID;        // 0
  char szNickName[32];      // 4
  int32_t nGender;          // 36: 1 male, 2 female
  int32_t nFaceID;          // 40
  int32_t nValue44;         // 44: 0
  char szText48[60];        // 48: empty
  int32_t nValue108;        // 108: 0
  char szText112[28];       // 112: empty
  char szPhone[32];         // 140
  char szEmail[32];         // 172
  char szQQ[32];            // 204
  char szPassword[33];      // 236: the stored password, which the server checks
  uint8_t pad[3];           // 269
};

#pragma pack(pop)

static_assert(sizeof(tagGlobalUserData) == 468, "the signed-in user's record is 468 bytes");
static_assert(sizeof(CMD_GP_ModifyIndividual) == 272, "the profile record is 272 bytes");
