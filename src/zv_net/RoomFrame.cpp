/*
 * Turns the game server's messages into room state, replies and interface events. A message
 * arrives as an event, its size is clamped, and the main command picks a handler that checks the
 * length before reading any field; 0 means the message was refused, 1 that it was handled or
 * ignored. m_users owns the user items, while m_meItem and the table seats merely point at them,
 * so deletion goes through removeItem or reset. The first user record after a reset becomes the
 * own user, and later seating, score and table messages depend on it. Everything sent goes through
 * the room functions.
 */
#include "zv_net/RoomFrame.h"

#include <algorithm>
#include <cstring>

#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "zv_net/RecvPacketHelper.h"
#include "zv_net/RoomHooks.h"
#include "zv_net/WireText.h"

int RoomFrame::s_beforeLevel = 0;
int RoomFrame::s_localLevel = 0;

// ---- TableItem / TableFrame ----

IUserItem* TableItem::getUserItem(unsigned chair) const {
  for (IUserItem* item : m_users)
    if (item && item->getChairID() == chair) return item;
  return nullptr;
}

// Clears the chair first, so that a newcomer replaces its occupant instead of sitting behind it in
// the list, where getUserItem would still find the old one. A null item therefore just empties the
// chair.
void TableItem::setUserItem(unsigned chair, IUserItem* item) {
  removeUserByChair(chair);
  if (!item) return;
  item->setChairID(chair);
  m_users.push_back(item);
}

// Erasing drops the pointer and leaves the item alive, because the seats do not own users. An
// empty chair is no error: nothing matches and the list stays as it is.
void TableItem::removeUserByChair(unsigned chair) {
  m_users.erase(std::remove_if(m_users.begin(), m_users.end(),
                               [chair](IUserItem* u) { return u && u->getChairID() == chair; }),
                m_users.end());
}

void TableItem::removeUserItem(uint32_t userId) {
  m_users.erase(std::remove_if(m_users.begin(), m_users.end(),
                               [userId](IUserItem* u) { return u && u->getUserID() == userId; }),
                m_users.end());
}

void TableFrame::setTableInfo(uint16_t tableCount, uint16_t chairCount) {
  // Resizing once also keeps pointers from getTableItem valid, since the vector is not reallocated
  // afterwards. A first call with zero tables leaves the list empty, so a later call can still set
  // the counts.
  if (!m_tables.empty()) return;  // allocated once, kept for the process
  m_tableCount = tableCount;
  m_chairCount = chairCount;
  m_tables.resize(tableCount);
}

// The bounds check for all the per-table methods below: with 5 tables, indexes 0 to 4 give a table
// and 5 gives null, which those methods turn into null or no action.
TableItem* TableFrame::getTableItem(unsigned table) { return table < m_tables.size() ? &m_tables[table] : nullptr; }

IUserItem* TableFrame::getUserItem(unsigned table, unsigned chair) {
  TableItem* t = getTableItem(table);
  return t ? t->getUserItem(chair) : nullptr;
}

void TableFrame::setUserItem(unsigned table, unsigned chair, IUserItem* item) {
  if (TableItem* t = getTableItem(table)) t->setUserItem(chair, item);
}

void TableFrame::removeUserByChair(unsigned table, unsigned chair) {
  if (TableItem* t = getTableItem(table)) t->removeUserByChair(chair);
}

void TableFrame::removeUserItem(unsigned table, uint32_t userId) {
  if (TableItem* t = getTableItem(table)) t->removeUserItem(userId);
}

// ---- location names ----

std::string replaceLocationNames(const std::string& utf8, size_t limit) {
  // The order matters: the longest name comes first. If "紫金" ran before "紫金岛", the latter would
  // become "湖南省岛" and then "湖南省 " with a stray space.
  static const char* const kPairs[][2] = {
      {"紫金岛", "湖南省"}, {"紫金", "湖南省"}, {"岛", " "}, {"中南海", " "}, {"国宾馆", "长沙市"},
  };
  std::string text = utf8;
  for (const auto& pair : kPairs) {
    const std::string from = pair[0], to = pair[1];
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
      text.replace(pos, from.size(), to);
      // Continues behind the inserted text, so a replacement is not searched again for the same
      // name and the loop must end.
      pos += to.size();
    }
  }
  // Cut after all replacements, because they change the length: "紫金" takes 6 bytes in UTF-8 and
  // "湖南省" takes 9, so a text that fitted before may not fit now.
  return wire::cutUtf8(text, limit);
}

// ---- RoomFrame ----

RoomFrame::RoomFrame() {
  GBEvent::instance()->regist(GBEVENT_GAME_SERVER_MSG, this, GBEVENT_ARG_HANDLER(RoomFrame::onRoomMsg));
}

// The handler is unregistered before the users are deleted, so no room message can reach a
// half-destroyed room. The arguments must match those of the constructor for the registration to
// be found.
RoomFrame::~RoomFrame() {
  GBEvent::instance()->unregist(GBEVENT_GAME_SERVER_MSG, this, GBEVENT_ARG_HANDLER(RoomFrame::onRoomMsg));
  reset();
}

void RoomFrame::onRoomMsg(const GBEventArg& arg) {
  // The size claimed by the event is not taken on trust: it is limited to the data buffer, and
  // then to 16 bits so that the cast cannot wrap a large size to a small one.
  uint32_t size = std::min<uint32_t>(arg.size, sizeof(arg.data));
  OnEventTcpGameRead(&arg.command, arg.data, static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF)));
}

int RoomFrame::OnEventTcpGameRead(const CMD_Command* command, const void* body, uint16_t size) {
  if (!command) return 0;
  // With a null body the size becomes 0, so the handlers' length checks stop them before they read
  // through the pointer.
  if (!body) size = 0;
  switch (command->wMainCmdID) {
    case 1: return OnSocketGameLogin(command, body, size);
    case 2: return OnSocketGameUser(command, body, size);
    case 3: return OnSocketGameInfo(command, body, size);
    case 4: return OnSocketGameStatus(command, body, size);
    case 10: return OnSocketGameSystem(command, body, size);
    case 11: return 1;
    case 100: return OnGameMessage(command->wSubCmdID, body, size);
    case 101: return OnFrameMessage(command->wSubCmdID, body, size);
    default: return 1;
  }
}

void RoomFrame::reset() {
  for (auto& kv : m_users) delete kv.second;
  m_users.clear();
  // The own item was one of those just deleted, so the pointer must go too. It also lets the next
  // user record be adopted as the own user.
  m_meItem = nullptr;
}

IUserItem* RoomFrame::getUserItem(uint32_t userId) const {
  auto it = m_users.find(userId);
  return it == m_users.end() ? nullptr : it->second;
}

void RoomFrame::setMeUserItem(const tagUserData* data) {
  if (!data) return;
  IUserItem* item = insertItem(data);
  // An own user already set is kept. When insertItem returns null because the id is already known,
  // the existing item is looked up and used instead.
  if (!m_meItem) m_meItem = item ? item : getUserItem(data->dwUserID);
}

// Creates an item owned by the map. Null means no data or a known id; in the second case the
// existing item is left untouched, so a caller wanting it must use getUserItem.
IUserItem* RoomFrame::insertItem(const tagUserData* data) {
  if (!data || m_users.count(data->dwUserID)) return nullptr;
  IUserItem* item = new CUserItem(*data);
  m_users[data->dwUserID] = item;
  return item;
}

void RoomFrame::removeItem(uint32_t userId) {
  auto it = m_users.find(userId);
  if (it == m_users.end()) return;
  // Never leave the own pointer on a deleted item.
  if (it->second == m_meItem) m_meItem = nullptr;
  // The item is deleted while the iterator is still valid; afterwards erase removes the entry, so
  // no lookup can return the dead pointer.
  delete it->second;
  m_users.erase(it);
}

void RoomFrame::updateUserStatus(uint32_t userId, const tagUserStatus* status) {
  if (IUserItem* item = getUserItem(userId)) item->setUserStatus(status);
}

// Returns copied ids in ascending order, the order of the map. A caller can go on through them
// even if an event handler adds or removes users meanwhile.
std::vector<uint32_t> RoomFrame::searchUser(uint16_t table) const {
  std::vector<uint32_t> ids;
  for (const auto& kv : m_users)
    if (kv.second->getTableID() == table) ids.push_back(kv.first);
  return ids;
}

// Hands out the items' own records rather than copies, so they should not be kept across
// removeItem or reset.
std::vector<tagUserData*> RoomFrame::searchUserDate(uint16_t table) const {
  std::vector<tagUserData*> out;
  for (const auto& kv : m_users)
    if (kv.second->getTableID() == table) out.push_back(kv.second->getUserData());
  return out;
}

// The argument is the id of the user who changed, not a table number; listeners of the event get
// just this id.
void RoomFrame::updateMeTable(uint32_t userId) {
  TableUserArg arg{userId};
  GBEvent::instance()->fire(GBEVENT_TABLE_USER_UPDATE, arg);
}

// Sends 101/1 with a single zero byte, then 101/2 without a body. It runs once the own user has a
// seat: from the login success when the chair is already known, otherwise from the status change
// to US_SIT.
void RoomFrame::startClientGame() {
  zge::log("获取场景!");
  uint8_t zero = 0;
  room::sendGame(101, 1, &zero, 1);
  room::sendGame(101, 2, nullptr, 0);
}

void RoomFrame::OnClientStartGame() { room::sendGame(100, 5004, nullptr, 0); }

void RoomFrame::sendQueuePacket(int answer) { room::sendQueue(answer); }

void RoomFrame::sendLoginPacket() { room::sendGameLogin(); }

// Leaves the room with return code 7, used for a refused seat and for some login refusals. The
// users are deleted last, and a second reset on an empty room does nothing.
void RoomFrame::backToLobby() {
  room::setReturnCode(7);
  room::showLobby();
  room::closeGame();
  reset();
}

// ---- main 1 ----

int RoomFrame::OnSocketGameLogin(const CMD_Command* command, const void* body, uint16_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(body);
  switch (command->wSubCmdID) {
    case 101: {
      if (size < 4) {
        zge::log("game login refusal too short: %u", static_cast<unsigned>(size));
        return 0;
      }
      // Every refusal that is long enough closes the connection and forgets the users, whatever
      // its code; the code decides just whether the lobby is shown as well.
      room::closeGame();
      reset();
      uint32_t code = wire::u32(p);
      char text[129] = {};
      // The text is what follows the 4-byte code, at most 128 bytes. A body of exactly 4 bytes
      // gives length 0, and the size check above keeps the subtraction from going negative.
      size_t textLen = std::min<size_t>(size - 4, 128);
      wire::gbFieldToUtf8(p + 4, textLen, text, sizeof(text));
      room::setLoginError(text);
      // The lobby needs both a text and code 6 or 8. With an empty text, even these codes leave
      // the current screen in place.
      if (text[0] && (code == 6 || code == 8)) backToLobby();
      return 1;
    }
    case 102:
      // The queue request goes out before the own user is checked, so it is sent even when this
      // handler then returns 0.
      sendQueuePacket(0);
      if (!m_meItem) return 0;
      if (m_meItem->getChairID() != INVALID_CHAIR) startClientGame();
      return 1;
    default:
      return 1;
  }
}

// ---- main 2 ----

namespace {

// Reads the optional fields behind a 2/100 record into the user record.
void readUserExtensions(const uint8_t* body, uint16_t size, uint16_t start, tagUserData& d) {
  // The caller has already checked that size is at least start; otherwise this subtraction would
  // wrap to a large 16-bit length. A record of exactly 152 bytes gives 0.
  const uint16_t extSize = static_cast<uint16_t>(size - start);
  forEachDataField(body + start, extSize, [&](uint16_t type, const uint8_t* data, uint16_t n) {
    switch (type) {
      case 3:
        // A field over its limit is skipped rather than cut, here and in the cases below, so the
        // record keeps the text it had: empty for a new user, the earlier one for the own user.
        if (n <= 32) wire::gbFieldToUtf8(data, n, d.szAccount, sizeof(d.szAccount));
        break;
      case 9:
        if (n <= 32) wire::gbFieldToUtf8(data, n, d.szText120, sizeof(d.szText120));
        break;
      case 11:
        if (n <= 32) wire::gbFieldToUtf8(data, n, d.szNickName, sizeof(d.szNickName));
        break;
      case 301:
        if (n <= 32) wire::gbFieldToUtf8(data, n, d.szText88, sizeof(d.szText88));
        break;
      case 305:
        if (n <= 7) wire::gbFieldToUtf8(data, n, d.szText152, sizeof(d.szText152));
        break;
      case 306:
        if (n <= 32) {
          char utf8[129] = {};
          wire::gbFieldToUtf8(data, n, utf8, sizeof(utf8));
          // The limit leaves one byte of the field free, so after the memset the copied text is
          // still NUL-terminated at full length.
          std::string replaced = replaceLocationNames(utf8, sizeof(d.szLocation) - 1);
          std::memset(d.szLocation, 0, sizeof(d.szLocation));
          std::memcpy(d.szLocation, replaced.data(), replaced.size());
        }
        break;
      default:
        break;
    }
  });
}

}  // namespace

int RoomFrame::onUserEnter(const uint8_t* p, uint16_t size) {
  if (size < 152) {
    zge::log("user record too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  const uint32_t userId = wire::u32(p + 4);
  const bool isMe = m_meItem && m_meItem->getUserID() == userId;
  tagUserData fresh{};
  // The own user's record is updated in place, so the item and m_meItem stay valid. Other users
  // are read into a local record first and become an item below.
  tagUserData& d = isMe ? *m_meItem->getUserData() : fresh;
  d.wFaceID = wire::u16(p + 0);
  d.dwUserID = userId;
  d.dwValue8 = wire::u32(p + 12);
  d.dwValue12 = wire::u32(p + 8);
  d.dwValue16 = wire::u32(p + 16);
  d.dwValue20 = wire::u32(p + 24);
  d.cbGender = p[28];
  d.cbValue209 = p[29];
  d.cbValue210 = p[30];
  d.wTableID = wire::u16(p + 32);
  d.wChairID = wire::u16(p + 34);
  d.cbUserStatus = p[36];
  d.wSort = wire::u16(p + 40);
  d.lGold = wire::i32(p + 44);
  d.lCoupons = wire::i32(p + 48);
  d.dwValue212 = wire::u32(p + 52);
  // Five consecutive 32-bit values at offsets 56, 60, 64, 68 and 72; the match score follows
  // directly at 76.
  for (int i = 0; i < 5; ++i) d.lResults[i] = wire::i32(p + 56 + 4 * i);
  d.lMatchScore = wire::i32(p + 76);
  d.dwValue200 = wire::u32(p + 80);
  d.dwValue204 = wire::u32(p + 84);
  // The optional fields start right behind the fixed 152 bytes.
  readUserExtensions(p, size, 152, d);
  if (!isMe) {
    // A repeated record for another user who is already known is ignored, as insertItem returns
    // null. With no own user yet, the newly inserted one becomes it.
    IUserItem* item = insertItem(&fresh);
    if (item && !m_meItem) m_meItem = item;
  }
  return 1;
}

int RoomFrame::onUserStatus(const uint8_t* p, uint16_t size) {
  if (size < 12) {
    zge::log("user status too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  const uint32_t userId = wire::u32(p);
  IUserItem* item = getUserItem(userId);
  // A status for an unknown user counts as handled; it does not create an item.
  if (!item) return 1;
  tagUserStatus status{};
  status.wTableID = wire::u16(p + 4);
  status.wChairID = wire::u16(p + 6);
  status.cbUserStatus = p[8];
  // Must be read before setUserStatus, because the seating logic below compares the old state with
  // the new one.
  const uint8_t oldStatus = item->getUserData()->cbUserStatus;
  item->setUserStatus(&status);
  // Worked out while the item exists: US_NULL deletes it further down.
  const bool isMe = item == m_meItem;
  if (isMe) {
    // Relies on the numeric order of the states: those above US_LOOKON lock, US_LOOKON and those
    // below it unlock.
    if (status.cbUserStatus > US_LOOKON)
      room::lockServer();
    else
      room::unlockServer();
  }
  // Sitting down counts as a new arrival only from these two states. A change from US_READY back
  // to US_SIT, for example, neither announces the user nor starts the game again.
  const bool wasOut = oldStatus == US_NULL || oldStatus == US_FREE;
  switch (status.cbUserStatus) {
    case US_NULL:
      zge::log("US_NULL!!!");
      removeItem(userId);  // clears the own pointer when it is the own user
      break;
    case US_SIT:
      zge::log("US_SIT!!!");
      if (status.wTableID != INVALID_TABLE) {
        if (wasOut && m_meItem && m_meItem->getTableID() == status.wTableID) updateMeTable(userId);
        if (wasOut && isMe) startClientGame();
      }
      break;
    case US_FREE: zge::log("US_FREE!!!"); break;
    case US_READY: zge::log("US_READY!!!"); break;
    case US_LOOKON: zge::log("US_LOOKON!!!"); break;
    case US_PLAY: zge::log("US_PLAY!!!"); break;
    case US_OFFLINE: zge::log("US_OFFLINE!!!"); break;
    case US_AGAIN_GAME: zge::log("US_AGAIN_GAME!!!"); break;
    case US_LEFT: zge::log("US_LEFT!!!"); break;
    default: break;
  }
  return 1;
}

int RoomFrame::onUserScore(const uint8_t* p, uint16_t size) {
  if (size < 52) {
    zge::log("user score too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  const uint32_t userId = wire::u32(p + 8);
  IUserItem* item = getUserItem(userId);
  if (!item) return 1;
  tagUserScore score{};
  std::memcpy(&score, p + 12, sizeof(score));
  if (item == m_meItem) {
    // The order is essential: the level before the change comes from the stored gold, which the
    // next line replaces. Reversed, both levels would be computed from the new gold and a level
    // change could not be seen.
    s_beforeLevel = room::levelOf(room::ownGold());
    room::setOwnGoldAndCoupons(score.lGold, score.lCoupons);
    s_localLevel = room::levelOf(score.lGold);
  }
  item->setUserScore(&score);
  return 1;
}

int RoomFrame::OnSocketGameUser(const CMD_Command* command, const void* body, uint16_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(body);
  switch (command->wSubCmdID) {
    case 100: return onUserEnter(p, size);
    case 101: return onUserStatus(p, size);
    case 102: return onUserScore(p, size);
    case 103:
      zge::log("seat refused");
      backToLobby();
      return 1;
    default:
      return 1;
  }
}

// ---- mains 3, 4, 10 ----

int RoomFrame::OnSocketGameInfo(const CMD_Command* command, const void* body, uint16_t size) {
  if (command->wSubCmdID != 100) return 1;
  if (size < 16) {
    zge::log("table information too short: %u", static_cast<unsigned>(size));
    return 0;
  }
  const uint8_t* p = static_cast<const uint8_t*>(body);
  // The table count is at offset 2 and the chair count at offset 4, though a body under 16 bytes
  // is refused as a whole.
  m_tableFrame.setTableInfo(wire::u16(p + 2), wire::u16(p + 4));
  return 1;
}

int RoomFrame::OnSocketGameStatus(const CMD_Command* command, const void* body, uint16_t size) {
  if (command->wSubCmdID != 100) return 1;
  // The size is checked before anything is read.
  if (size < 2) return 0;
  const uint32_t count = wire::u16(static_cast<const uint8_t*>(body));
  // Only checks the form: a 16-bit count followed by that many 16-bit entries. A count of 3
  // requires 2 * (3 + 1) = 8 bytes. The entries are not stored.
  return size == 2u * (count + 1u) ? 1 : 0;
}

int RoomFrame::OnSocketGameSystem(const CMD_Command* command, const void* body, uint16_t size) {
  if (command->wSubCmdID != 100) return 1;
  const uint8_t* p = static_cast<const uint8_t*>(body);
  // The length at offset 2 excludes the 4 header bytes, so a length of 10 requires a size of 14.
  // The minimum of 5 is tested first, which makes reading the length valid and rules out an empty
  // text.
  if (size < 5 || size != wire::u16(p + 2) + 4u) {
    zge::log("system message of bad size: %u", static_cast<unsigned>(size));
    return 0;
  }
  const uint16_t flags = wire::u16(p);
  // The text is terminated in a buffer of its own and not shown.
  std::string text(reinterpret_cast<const char*>(p + 4), size - 4);
  (void)text;
  auto* nc = zge::NotificationCenter::getInstance();
  // One notification at most is posted, and the lowest flag wins: 0x000C contains both 0x0004 and
  // 0x0008 but posts the match message alone.
  if (flags & 0x0004)
    nc->postNotification("MSG_UI_ANS_MATCH");
  else if (flags & 0x0008)
    nc->postNotification("MSG_UI_ANS_RECONNECTSERVER");
  else if (flags & 0x1000)
    nc->postNotification("MSG_UI_ANS_RELOGIN");
  return 1;
}

// ---- main 100 ----

namespace {

// Copies the body into a zeroed event argument, so listeners see zeros behind a short message. An
// oversized body is refused whole instead of cut, and an empty one is still fired with size 0.
bool fireGameMessage(GBEVENT_ID id, uint16_t sub, const void* body, uint16_t size) {
  if (size > sizeof(GameMessageArg::data)) {
    zge::log("game message %u too large: %u", static_cast<unsigned>(sub), static_cast<unsigned>(size));
    return false;
  }
  GameMessageArg arg{};
  arg.wSubCmdID = sub;
  if (size) std::memcpy(arg.data, body, size);
  arg.size = size;
  GBEvent::instance()->fire(id, arg);
  return true;
}

}  // namespace

int RoomFrame::OnGameMessage(uint16_t sub, const void* body, uint16_t size) {
  switch (sub) {
    case 300:
    case 411:
    case 601:
      if (sub == 601) zge::log("==============收到表情 601啦============");
      return fireGameMessage(GBEVENT_FRAME_MESSAGE, sub, body, size) ? 1 : 0;
    case 407:
      if (!room::gameRunFlag()) {
        room::sendGame(101, 2, nullptr, 0);
        room::sendGame(100, 5004, nullptr, 0);
        OnClientStartGame();
      }
      return 1;
    case 600: {
      if (size <= 16) {
        zge::log("game end too short: %u", static_cast<unsigned>(size));
        return 0;
      }
      const uint16_t kind = wire::u16(static_cast<const uint8_t*>(body));
      // Kinds 6 and 7 are stored before the event is fired, so listeners already find the new
      // return code. Other kinds leave the earlier code as it was.
      if (kind == 6 || kind == 7) room::setReturnCode(kind);
      return fireGameMessage(GBEVENT_GAME_MESSAGE, sub, body, size) ? 1 : 0;
    }
    default:
      return fireGameMessage(GBEVENT_GAME_MESSAGE, sub, body, size) ? 1 : 0;
  }
}

// ---- main 101 ----

int RoomFrame::OnFrameMessage(uint16_t sub, const void* body, uint16_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(body);
  switch (sub) {
    case 100:
      if (size != 2) return 0;
      // Kept for the scene message 101, which decides by it; this status therefore has to arrive
      // first. The reply 100/406 confirms nothing but that a status of the right size came.
      m_gameStatus = p[0];
      room::sendGame(100, 406, nullptr, 0);
      return 1;
    case 101: {
      // Status 0 means there is no running game to restore: the scene is accepted and its body not
      // passed on. Any other status sends the scene to the listeners together with that status.
      if (m_gameStatus == 0) {
        zge::log("收到 新 游戏场景消息!");
        return 1;
      }
      zge::log("收到 断线重连 游戏场景消息!");
      if (size > sizeof(GameSceneArg::data)) {
        zge::log("game scene too large: %u", static_cast<unsigned>(size));
        return 0;
      }
      GameSceneArg arg{};
      arg.cbGameStatus = m_gameStatus;
      arg.size = size;
      if (size) std::memcpy(arg.data, p, size);
      GBEvent::instance()->fire(GBEVENT_GAME_SCENE, arg);
      return 1;
    }
    case 300: {
      // Same length rule as for the system messages: the size is the length at offset 2 plus 4.
      // Testing for more than 4 bytes first makes that read valid.
      if (size <= 4 || size != wire::u16(p + 2) + 4u) return 0;
      if (size > sizeof(GameMessageArg::data)) {
        zge::log("framework text too large: %u", static_cast<unsigned>(size));
        return 0;
      }
      GameMessageArg arg{};
      arg.wSubCmdID = 300;
      std::memcpy(arg.data, p, size);
      // Overwrites the last byte of the message, so a listener reading the text as a C string
      // stops within the received size.
      arg.data[size - 1] = 0;
      arg.size = size;
      zge::log("==============游戏框架消息分发============");
      GBEvent::instance()->fire(GBEVENT_FRAME_MESSAGE, arg);
      return 1;
    }
    case 555: {
      if (size <= 34) return 0;
      if (!m_meItem) return 0;
      const uint16_t myTable = m_meItem->getTableID();
      // Both marker bytes must be 100 and the own user must have a table; otherwise the message is
      // accepted without effect.
      if (p[0] == 100 && p[2] == 100 && myTable != INVALID_TABLE) {
        const uint32_t me = m_meItem->getUserID();
        // Announces each of the other users at the own table again, one event per user.
        for (uint32_t id : searchUser(myTable))
          if (id != me) updateMeTable(id);
      }
      return 1;
    }
    case 556:
      // Checks the length and reads nothing: 554 bytes or more are accepted.
      return size > 553 ? 1 : 0;
    default:
      return 1;
  }
}
