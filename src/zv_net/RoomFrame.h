// The game-server room: its users, tables and the seating exchange.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Ref.h"
#include "zv_net/UserItem.h"

class TableItem {
 public:
  IUserItem* getUserItem(unsigned chair) const;
  void setUserItem(unsigned chair, IUserItem* item);
  void removeUserByChair(unsigned chair);
  void removeUserItem(uint32_t userId);
  const std::vector<IUserItem*>& users() const { return m_users; }

 private:
  std::vector<IUserItem*> m_users;  // not owned
};

class TableFrame {
 public:
  // Takes the counts and allocates the tables the first time; later calls keep both.
  void setTableInfo(uint16_t tableCount, uint16_t chairCount);
  uint32_t getTableCount() const { return m_tableCount; }
  uint32_t getChairCount() const { return m_chairCount; }
  TableItem* getTableItem(unsigned table);
  IUserItem* getUserItem(unsigned table, unsigned chair);
  void setUserItem(unsigned table, unsigned chair, IUserItem* item);
  void removeUserByChair(unsigned table, unsigned chair);
  void removeUserItem(unsigned table, uint32_t userId);

 private:
  uint32_t m_tableCount = 0;
  uint32_t m_chairCount = 0;
  std::vector<TableItem> m_tables;
};

class RoomFrame : public BaseObject, public zge::Ref {
 public:
  RoomFrame();
  ~RoomFrame() override;

  // Event 2: a game-server message.
  void onRoomMsg(const GBEventArg& arg);
  int OnEventTcpGameRead(const CMD_Command* command, const void* body, uint16_t size);

  // Deletes every user item and forgets the own one.
  void reset();

  IUserItem* getUserItem(uint32_t userId) const;
  IUserItem* getMeUserItem() const { return m_meItem; }
  void setMeUserItem(const tagUserData* data);
  IUserItem* insertItem(const tagUserData* data);
  void removeItem(uint32_t userId);
  void updateUserStatus(uint32_t userId, const tagUserStatus* status);
  std::vector<uint32_t> searchUser(uint16_t table) const;
  std::vector<tagUserData*> searchUserDate(uint16_t table) const;
  size_t userCount() const { return m_users.size(); }

  void updateMeTable(uint32_t userId);
  void startClientGame();
  void OnClientStartGame();
  void sendQueuePacket(int answer);
  void sendLoginPacket();

  uint8_t getGameStatus() const { return m_gameStatus; }
  TableFrame& tableFrame() { return m_tableFrame; }

  int OnSocketGameLogin(const CMD_Command* command, const void* body, uint16_t size);
  int OnSocketGameUser(const CMD_Command* command, const void* body, uint16_t size);
  int OnSocketGameInfo(const CMD_Command* command, const void* body, uint16_t size);
  int OnSocketGameStatus(const CMD_Command* command, const void* body, uint16_t size);
  int OnSocketGameSystem(const CMD_Command* command, const void* body, uint16_t size);
  int OnGameMessage(uint16_t sub, const void* body, uint16_t size);
  int OnFrameMessage(uint16_t sub, const void* body, uint16_t size);

  // Levels before and after the last own score change (the level dialog reads them).
  static int s_beforeLevel;
  static int s_localLevel;

 private:
  int onUserEnter(const uint8_t* body, uint16_t size);
  int onUserStatus(const uint8_t* body, uint16_t size);
  int onUserScore(const uint8_t* body, uint16_t size);
  void backToLobby();

  IUserItem* m_meItem = nullptr;
  TableFrame m_tableFrame;
  std::map<uint32_t, IUserItem*> m_users;  // owning
  uint8_t m_gameStatus = 0;
};

// The place-name replacements of the room's location texts, cut to `limit` bytes (the
// terminating NUL not counted) at a character boundary.
std::string replaceLocationNames(const std::string& utf8, size_t limit);
