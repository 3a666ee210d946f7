/*
 * Handles the answers of main command 4. onSocketMainUser switches on the sub command, checks the
 * body against a fixed size, decodes it at fixed offsets into a record and posts that record to
 * the screens. Where an answer changes gold or coupons, they are stored before the post, so a
 * receiver reading them sees the new totals. Small helpers hide whether the user's figures live
 * behind the room hooks or in g_GlobalUnits. Relief claims also keep a per-user count and time in
 * the settings store, while level rows are stored without a post.
 */
#include <cstdio>
#include <cstring>

#include "core/GlobalUnits.h"
#include "core/UiSeams.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "zv_net/LevelTable.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/RoomHooks.h"
#include "zv_net/WireText.h"

// One table for the whole process, built on the first call; callers share it by reference, so rows
// added by 4/453 are seen by later readers.
LevelTable& levelTable() {
  static LevelTable table;
  return table;
}

namespace {

void post(const char* name, zge::Ref* object = nullptr) {
  zge::NotificationCenter::getInstance()->postNotification(name, object);
}

// The signed-in user and the relief figures: through the hooks when set, else the global state.
const tagGlobalUserData* user() { return g_GlobalUnits.getGolbalUserData(); }
// Each hook is optional on its own, so one figure may come from a hook and another from the global
// user. With neither a hook nor a user the result is 0.
uint32_t ownUserId() {
  if (roomHooks().ownUserId) return roomHooks().ownUserId();
  return user() ? user()->dwUserID : 0;
}
int32_t ownGold() {
  if (roomHooks().ownGold) return roomHooks().ownGold();
  return user() ? user()->lGold : 0;
}
int32_t ownCoupons() {
  if (roomHooks().ownCoupons) return roomHooks().ownCoupons();
  return user() ? user()->lCoupons : 0;
}
int32_t reliefPerDay() { return roomHooks().reliefPerDay ? roomHooks().reliefPerDay() : g_GlobalUnits.m_lReliefPerDay; }
int32_t reliefGold() { return roomHooks().reliefGold ? roomHooks().reliefGold() : g_GlobalUnits.m_lReliefGold; }
// Writes both totals together. A caller that changes just the gold passes ownCoupons() back in to
// keep the coupons as they are. Without a hook or a user nothing is stored.
void setGoldAndCoupons(int32_t gold, int32_t coupons) {
  if (roomHooks().setOwnGoldAndCoupons) {
    roomHooks().setOwnGoldAndCoupons(gold, coupons);
  } else if (tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData()) {
    u->lGold = gold;
    u->lCoupons = coupons;
  }
}

// The relief counters: "%ld%d" from the user id and the slot.
std::string reliefKey(int slot) {
  char key[32];
  // The slot is the last digit: for user 1234, slot 1 gives "12341" (claims left) and slot 2 gives
  // "12342" (time of the last update). Changing the format would orphan the counters already
  // stored.
  std::snprintf(key, sizeof(key), "%ld%d", static_cast<long>(ownUserId()), slot);
  return key;
}

// Text fields here are 128 bytes wide on the wire. 64 two-byte characters fill one and need 192
// bytes at three bytes each in UTF-8, so the output size is passed separately.
void gbText(const uint8_t* p, char* out, size_t outSize) { wire::gbFieldToUtf8(p, 128, out, outSize); }

// True means the caller must stop. The match is exact, so a longer body is refused as well as a
// short one, and the fixed offsets read afterwards lie inside the body.
bool refused(uint16_t sub, uint16_t size, uint16_t expected) {
  if (size == expected) return false;
  zge::log("4/%u of %u bytes refused (expected %u)", static_cast<unsigned>(sub), static_cast<unsigned>(size),
           static_cast<unsigned>(expected));
  return true;
}

}  // namespace

// Returns 0 when a body is refused for its size, and 1 when it was handled or the sub command is
// unknown. The scene is unlocked before anything is checked, so a refused answer does not leave it
// locked.
int MsgDispatch::onSocketMainUser(const CMD_Command& command, const void* body, uint16_t size) {
  uiseam::unlockScene();
  const uint8_t* p = static_cast<const uint8_t*>(body);
  // A null body counts as 0 bytes and then fails the size check of each case, before p is read.
  if (!p) size = 0;
  const uint16_t sub = command.wSubCmdID;
  switch (sub) {
    case 106: {
      zge::log("收到4-106，修改资料消息1！wDataSize = %d,sizeof(DBR_GP_ModifyIndividualResult) = %d", size, 130);
      // The socket is closed before the size check, so a refused answer ends the connection too.
      // The other single-answer cases keep the same order.
      closeCurrentSocket();
      zge::log("收到4-106，修改资料消息2！wDataSize = %d,sizeof(DBR_GP_ModifyIndividualResult) = %d", size, 130);
      if (refused(sub, size, 130)) return 0;
      zge::log("收到4-106，修改资料消息3！wDataSize = %d,sizeof(DBR_GP_ModifyIndividualResult) = %d", size, 130);
      // The record lives on the stack and ends with this case, so a receiver has to copy what it
      // wants to keep.
      tagModifyIndividualResultobject obj;
      gbText(p, obj.text, sizeof(obj.text));
      obj.result = wire::u16(p + 128);
      post("MSG_UI_ANS_SET_INFOR_RESULT", &obj);
      zge::log("收到4-106，修改资料消息4！");
      return 1;
    }
    case 400:
    case 410:
    case 457: {
      closeCurrentSocket();
      if (refused(sub, size, 136)) return 0;
      tagScoreGifObj obj;
      obj.result = wire::i32(p);
      obj.gold = wire::i32(p + 4);
      gbText(p + 8, obj.text, sizeof(obj.text));
      // 457 reports its result without touching the stored totals. For the other two, a result of
      // 0 replaces the gold, and the coupons are written back unchanged because this answer
      // carries none.
      if (sub != 457 && obj.result == 0) setGoldAndCoupons(obj.gold, ownCoupons());
      post(sub == 457 ? "MSG_UI_ANS_CZSDKRESULT" : "MSG_UI_ANS_PRESENT", &obj);
      return 1;
    }
    case 451: {
      closeCurrentSocket();
      if (refused(sub, size, 140)) return 0;
      tagChargeObj obj;
      obj.result = wire::i32(p);
      obj.gold = wire::i32(p + 4);
      obj.coupons = wire::i32(p + 8);
      gbText(p + 12, obj.text, sizeof(obj.text));
      if (obj.result == 0) setGoldAndCoupons(obj.gold, obj.coupons);
      post("MSG_UI_ANS_CHARGE", &obj);
      return 1;
    }
    case 453: {
      // The socket stays open here, so further rows can follow on the same connection.
      if (refused(sub, size, sizeof(CMD_GP_UserLevelResult))) return 0;
      CMD_GP_UserLevelResult row;
      std::memcpy(&row, p, sizeof(row));
      // Row 0 holds the level thresholds and replaces them in the global state; other rows are
      // appended in order of arrival.
      if (row.dwRowID == 0)
        g_GlobalUnits.setLevelThresholds(row.lValues);
      else
        levelTable().rows.push_back(row);
      return 1;
    }
    case 458: {
      zge::log("收到4-458,[%d],[%d]", size, 284);
      closeCurrentSocket();
      if (refused(sub, size, 284)) return 0;
      // Reference counted: a dialog that keeps the offer retains it; otherwise it goes here.
      tagGetCZinfoResultObj* obj = new tagGetCZinfoResultObj();
      // Any other value leaves the record zeroed with valid at 0. It is still posted, so receivers
      // must look at valid first.
      if (wire::i32(p) == 1) {
        obj->valid = 1;
        obj->offerValue = wire::i32(p + 4);
        obj->price = wire::i32(p + 8);
        wire::copyRawField(p + 12, 2, obj->code, sizeof(obj->code));
        gbText(p + 14, obj->productName, sizeof(obj->productName));
        gbText(p + 142, obj->description, sizeof(obj->description));
        // The description ends at 142 + 128 = 270; two bytes are skipped so that the numbers start
        // at 272.
        obj->gold = wire::i32(p + 272);
        obj->bonusGold = wire::i32(p + 276);
        obj->coupons = wire::i32(p + 280);
      }
      post("MSG_UI_ANS_CHARGECONFIG", obj);
      obj->release();
      return 1;
    }
    case 459: {
      closeCurrentSocket();
      if (refused(sub, size, 260)) return 0;
      tagGetPCinfoResultObj obj;
      obj.lErrCode = wire::i32(p);
      gbText(p + 4, obj.text1, sizeof(obj.text1));
      gbText(p + 132, obj.text2, sizeof(obj.text2));
      zge::log("lErrCode = %ld", static_cast<long>(obj.lErrCode));
      zge::UserDefault* settings = zge::UserDefault::getInstance();
      const std::string leftKey = reliefKey(1), timeKey = reliefKey(2);
      const double now = static_cast<double>(zge::Clock::now());
      if (obj.lErrCode == 1) {
        // The answer carries a code and two texts but no total, so the new gold is worked out here
        // from the own gold and the relief amount.
        setGoldAndCoupons(wire::addSaturated(ownGold(), reliefGold()), ownCoupons());
        const int perDay = reliefPerDay();
        // With no stored count the day's full allowance is the default: at 3 per day the first
        // claim stores 2. A stored 0 would give -1 and is held at 0.
        int left = settings->getIntegerForKey(leftKey.c_str(), perDay) - 1;
        if (left < 0) left = 0;
        zge::log("times = %d", left);
        settings->setIntegerForKey(leftKey.c_str(), left);
        settings->setDoubleForKey(timeKey.c_str(), now);
        settings->flush();
        post("MSG_UI_ANS_LINGQU_INFOR", &obj);
        post("MSG_UI_ROOM_REFRESH_SCORE");
      } else {
        zge::log("%s", obj.text1);
        zge::log("%s", obj.text2);
        // The server's text is the sign that the claims are used up. The search runs on the
        // converted UTF-8 text, and a match sets the local count to 0 whatever it was before.
        if (std::strstr(obj.text1, "领取完了") || std::strstr(obj.text2, "领取完了")) {
          settings->setIntegerForKey(leftKey.c_str(), 0);
          settings->setDoubleForKey(timeKey.c_str(), now);
          settings->flush();
        }
        post("MSG_UI_ANS_LINGQU_INFOR", &obj);
      }
      return 1;
    }
    case 467: {
      if (size != 844) {
        zge::log("4/467 of %u bytes refused (expected 844)", static_cast<unsigned>(size));
        return 0;
      }
      tagCZCITYResult obj;
      obj.lResultCode = wire::i32(p);
      obj.lShopType = wire::i32(p + 4);
      wire::gbFieldToUtf8(p + 8, 100, obj.szName, sizeof(obj.szName));
      wire::gbFieldToUtf8(p + 108, 100, obj.szText, sizeof(obj.szText));
      obj.lPrice = wire::i32(p + 208);
      obj.lGold = wire::i32(p + 212);
      obj.lGiveGold = wire::i32(p + 216);
      obj.lCoupons = wire::i32(p + 220);
      obj.lExtraCount = wire::i32(p + 224);
      // Head (2 bytes) and tail (10 bytes) back to back, read as one text of up to 12 bytes and
      // its NUL; a short head leaves its zero bytes, which then end the text early as they would
      // on the device.
      static_assert(sizeof(obj.szProductCode) == 2 + 10 + 1, "room for the whole code and its end");
      char head[3] = {}, tail[11] = {};
      wire::gbFieldToUtf8(p + 228, 2, head, sizeof(head));
      wire::gbFieldToUtf8(p + 230, 10, tail, sizeof(tail));
      std::memcpy(obj.szProductCode, head, 2);
      std::memcpy(obj.szProductCode + 2, tail, 10);
      obj.szProductCode[12] = 0;
      obj.lCanBuy = wire::i32(p + 240);
      wire::gbFieldToUtf8(p + 244, 300, obj.szTips1, sizeof(obj.szTips1));
      wire::gbFieldToUtf8(p + 544, 300, obj.szTips2, sizeof(obj.szTips2));
      // Items arrive one per message, so the socket stays open until the end marker. The marker is
      // posted like an item, which lets receivers see the end of the list.
      if (obj.lResultCode == -1) closeCurrentSocket();
      post("MSG_UI_LOGIN_SHOP", &obj);
      return 1;
    }
    case 468: {
      closeCurrentSocket();
      if (refused(sub, size, 152)) return 0;
      tagPCLevelReusltObj obj;
      // For any other value the zeroed record is posted. Its kind is then 0 as well, so result has
      // to be checked before kind.
      if (wire::i32(p) == 1) {
        obj.result = 1;
        obj.value4 = wire::i32(p + 4);
        obj.kind = wire::i32(p + 8);
        gbText(p + 12, obj.text, sizeof(obj.text));
        obj.value140 = wire::i32(p + 140);
        obj.value144 = wire::i32(p + 144);
        obj.value148 = wire::i32(p + 148);
      }
      post("MSG_UI_ANS_LEVEL", &obj);
      return 1;
    }
    case 469: {
      closeCurrentSocket();
      if (refused(sub, size, 140)) return 0;
      // Shares the record type of 4/468 but fills just the text; the numbers in it stay 0, and the
      // new totals go straight to the user's figures.
      tagPCLevelReusltObj obj;
      setGoldAndCoupons(wire::i32(p + 4), wire::i32(p + 8));
      gbText(p + 12, obj.text, sizeof(obj.text));
      post("MSG_UI_ANS_CHARGEFINISH", &obj);
      return 1;
    }
    default:
      return 1;
  }
}
