// Records posted with the answers of the login server. Receivers copy what they keep, or retain
// the record (the offer of 4/458).
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/engine/Ref.h"

// One game of the game list (1/456).
struct tagConfigObj : public zge::Ref {
  int32_t id = 0;
  char name[20] = {};
  char notice[128] = {};
  char version[10] = {};
  char iconUrl[100] = {};
  int32_t iconVersion = 0;
  int32_t state = 0;
  char className[50] = {};
  char downloadUrl[100] = {};
  int32_t analyticsUpdate = 0;
  int32_t forceUpdate = 0;

  tagConfigObj() = default;
  tagConfigObj(const tagConfigObj& o) : zge::Ref() { copyFields(o); }
  tagConfigObj& operator=(const tagConfigObj& o) {
    if (this != &o) copyFields(o);
    return *this;
  }

 private:
  void copyFields(const tagConfigObj& o) {
    id = o.id;
    std::memcpy(name, o.name, sizeof(name));
    std::memcpy(notice, o.notice, sizeof(notice));
    std::memcpy(version, o.version, sizeof(version));
    std::memcpy(iconUrl, o.iconUrl, sizeof(iconUrl));
    iconVersion = o.iconVersion;
    state = o.state;
    std::memcpy(className, o.className, sizeof(className));
    std::memcpy(downloadUrl, o.downloadUrl, sizeof(downloadUrl));
    analyticsUpdate = o.analyticsUpdate;
    forceUpdate = o.forceUpdate;
  }
};

// One recharge option (1/460).
struct tagRechargeConfigObj : public zge::Ref {
  int32_t sortNumber = 0;
  int32_t rechargeMoney = 0;
  int32_t rechargeGold = 0;
  int32_t extraGold = 0;
  int32_t extraCoupons = 0;
  char description[100] = {};
  char rechargeCode[2] = {};

  tagRechargeConfigObj() = default;
  tagRechargeConfigObj(const tagRechargeConfigObj& o) : zge::Ref() { copyFields(o); }
  tagRechargeConfigObj& operator=(const tagRechargeConfigObj& o) {
    if (this != &o) copyFields(o);
    return *this;
  }

 private:
  void copyFields(const tagRechargeConfigObj& o) {
    sortNumber = o.sortNumber;
    rechargeMoney = o.rechargeMoney;
    rechargeGold = o.rechargeGold;
    extraGold = o.extraGold;
    extraCoupons = o.extraCoupons;
    std::memcpy(description, o.description, sizeof(description));
    std::memcpy(rechargeCode, o.rechargeCode, sizeof(rechargeCode));
  }
};

// Password recovery (1/105). The new password is kept one byte longer so it always ends.
struct tagGetPassObj : public zge::Ref {
  int32_t result = 0;
  char newPassword[34] = {};
  char message[129] = {};
};

// Accounts of this device (1/111): names separated by '}', GB2312, always terminated.
struct tagUserListObj : public zge::Ref {
  int32_t result = 0;
  char accounts[271] = {};
};

// 4/106.
struct tagModifyIndividualResultobject : public zge::Ref {
  char text[128] = {};
  uint16_t result = 0;  // 1 changed, 2 changed but the nickname refused, 0 refused
};

// 4/400, 4/410, 4/457.
struct tagScoreGifObj : public zge::Ref {
  int32_t result = 0;  // 0 success
  int32_t gold = 0;
  char text[128] = {};
};

// 4/451.
struct tagChargeObj : public zge::Ref {
  int32_t result = 0;  // 0 success
  int32_t gold = 0;
  int32_t coupons = 0;
  char text[128] = {};
};

// 4/458, an offer. Reference counted: a dialog that shows it retains it.
struct tagGetCZinfoResultObj : public zge::Ref {
  int32_t valid = 0;  // 1 valid
  int32_t offerValue = 0;
  int32_t price = 0;  // yuan
  char code[3] = {};
  char productName[128] = {};
  char description[128] = {};
  int32_t gold = 0;
  int32_t bonusGold = 0;
  int32_t coupons = 0;
};

// 4/459, a relief claim.
struct tagGetPCinfoResultObj : public zge::Ref {
  int32_t lErrCode = 0;  // 1 granted
  char text1[128] = {};
  char text2[128] = {};
};

// 4/468 (a level result) and 4/469 (a finished payment).
struct tagPCLevelReusltObj : public zge::Ref {
  int32_t result = 0;
  int32_t value4 = 0;
  int32_t kind = 0;  // 2 level up, 1 level down, 0 bankruptcy
  char text[128] = {};
  int32_t value140 = 0;
  int32_t value144 = 0;
  int32_t value148 = 0;
};

// One shop item (4/467).
struct tagCZCITYResult : public zge::Ref {
  int32_t lResultCode = 0;  // -1 ends the list
  int32_t lShopType = 0;
  char szName[100] = {};
  char szText[100] = {};
  int32_t lPrice = 0;  // fen
  int32_t lGold = 0;
  int32_t lGiveGold = 0;
  int32_t lCoupons = 0;
  int32_t lExtraCount = 0;
  char szProductCode[13] = {};  // 12 characters of code and their NUL
  int32_t lCanBuy = 0;
  char szTips1[300] = {};
  char szTips2[300] = {};

  tagCZCITYResult() = default;
  tagCZCITYResult(const tagCZCITYResult& o) : zge::Ref() { copyFields(o); }
  tagCZCITYResult& operator=(const tagCZCITYResult& o) {
    if (this != &o) copyFields(o);
    return *this;
  }

 private:
  void copyFields(const tagCZCITYResult& o) {
    lResultCode = o.lResultCode;
    lShopType = o.lShopType;
    std::memcpy(szName, o.szName, sizeof(szName));
    std::memcpy(szText, o.szText, sizeof(szText));
    lPrice = o.lPrice;
    lGold = o.lGold;
    lGiveGold = o.lGiveGold;
    lCoupons = o.lCoupons;
    lExtraCount = o.lExtraCount;
    std::memcpy(szProductCode, o.szProductCode, sizeof(szProductCode));
    lCanBuy = o.lCanBuy;
    std::memcpy(szTips1, o.szTips1, sizeof(szTips1));
    std::memcpy(szTips2, o.szTips2, sizeof(szTips2));
  }
};

#pragma pack(push, 1)
// 4/453, wire and memory.
struct CMD_GP_UserLevelResult {
  uint32_t dwRowID;
  uint32_t dwUnused;
  int32_t lValues[7];
};
#pragma pack(pop)
static_assert(sizeof(CMD_GP_UserLevelResult) == 36, "level row is 36 bytes");
