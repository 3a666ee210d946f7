// The table's protocol layer: decodes the main-100 table messages and the reconnection snapshots
// into SceneData, tells the view what changed by a numbered message, and sends the player's table
// requests on the game connection. Draws nothing.
#pragma once
#include <cstdint>

#include "platform/engine/Node.h"
#include "table/SceneData.h"
#include "table/TableProto.h"

class IUserItem;

// Logic-to-view messages.
enum LogicToView : int {
  LV_DEAL = 0,
  LV_BID_TURN = 4,
  LV_BANKER = 5,
  LV_TRUMP = 6,
  LV_BURIED = 7,
  LV_PLAY_BEGINS = 8,
  LV_PLAYED = 9,
  LV_THROW_CUT = 10,
  LV_POINTS = 11,
  LV_LAST_TRICK = 12,
  LV_HAND_END = 14,
  LV_TRUSTEE = 15,
  LV_RESTORED = 17,
  LV_CONNECTION_LOST = 18,
};

// View-to-logic messages.
enum ViewToLogic : int {
  VL_BID = 2,
  VL_TRUMP = 3,
  VL_CONCEDE = 4,
  VL_BURY = 5,
  VL_PLAY = 6,
  VL_LEAVE_TRUSTEE = 12,
};

// Where the logic's view messages and voices go (the table scene relays them to the view hub).
class ISceneLogicListener {
 public:
  virtual ~ISceneLogicListener() = default;
  virtual void onLogicUpdata(int message) = 0;
  // A table voice in a seat's gender (the concession's "banhe").
  virtual void playActionSound(const char* name, int gender) {
    (void)name;
    (void)gender;
  }
};

// The game connection as the table sees it.
class ITableTransport {
 public:
  virtual ~ITableTransport() = default;
  virtual bool gameConnectionUp() = 0;
  // Main 100 with this sub command; false when nothing was sent.
  virtual bool sendGame(uint16_t sub, const void* body, uint16_t size) = 0;
};
// The connection manager's game connection.
ITableTransport* connectionManagerTransport();

// The record of "MSG_UI_ANS_EXPRESSION".
class TableExpressionObj : public zge::Ref {
 public:
  uint16_t wValue0 = 0;  // offset 0 of the request
  uint16_t wValue4 = 0;  // offset 4 of the request
};

class SceneLogic : public zge::Layer {
 public:
  // Takes the own room user item from the room; null when there is none.
  static SceneLogic* create();
  // The same with a given own user item (kept, not owned).
  static SceneLogic* createWith(IUserItem* me);
  SceneLogic();
  ~SceneLogic() override;
  bool init() override;
  bool init(IUserItem* me);
  const char* kind() const override { return "SceneLogic"; }

  void setSceneLogicData(SceneData* data) { m_data = data; }
  SceneData* sceneData() const { return m_data; }
  void setListener(ISceneLogicListener* listener) { m_listener = listener; }
  // Null: the connection manager.
  void setTransport(ITableTransport* transport) { m_transport = transport; }

  // One table message; 1 when handled, 0 when refused or ignored.
  int onGameLogicMessage(uint16_t sub, const void* body, uint16_t size);
  // A game scene snapshot; 1, or 0 on a wrong length.
  int onSceneMessage(uint8_t status, const void* body, uint16_t size);
  // A view-to-logic message: encodes and sends its request. 1 when it went out; 0 when it was
  // refused here (an empty slot, a count out of range, no data) or could not be sent.
  int onViewUpdata(int message);

  // 1 when sent; 0 when the game connection is down (view message 18 instead) or the send failed.
  int sendSeverData(uint16_t sub, const void* body, uint16_t size);
  int sendSeverData(uint16_t sub) { return sendSeverData(sub, nullptr, 0); }
  void sendViewMessage(int message);

  // Server chair to view chair with the own chair of the own user item; kNoChair for no seat.
  uint16_t switchViewChairID(unsigned chair) const;
  uint16_t ownChair() const;
  int getViewGender(uint16_t view) const;
  int getChairGender(uint16_t chair) const { return getViewGender(switchViewChairID(chair)); }

  void onExpression(zge::Ref* record);
  // Closes the current connection and resets the room (nothing calls it).
  void backOpt();

  int onCallBet(const uint8_t* body, uint16_t size);
  int onGameStart(const uint8_t* body, uint16_t size);
  int onXuanZhu(const uint8_t* body, uint16_t size);
  int onDingZhu(const uint8_t* body, uint16_t size);
  int onBeginOut(const uint8_t* body, uint16_t size);
  int onOutCardInfo(const uint8_t* body, uint16_t size);
  int onMaiPai(const uint8_t* body, uint16_t size);
  int onLastOutCard(const uint8_t* body, uint16_t size);
  int onGamePoint(const uint8_t* body, uint16_t size);
  int onGameEnd(const uint8_t* body, uint16_t size);
  int onThrowCard(const uint8_t* body, uint16_t size);
  int onTrustee(const uint8_t* body, uint16_t size);
  int onGiveUp(const uint8_t* body, uint16_t size);
  int onSubCell(const uint8_t* body, uint16_t size);

 private:
  void removeFromHand(const uint8_t* cards, size_t count);
  void takeBottomIntoHand();
  void setBankerGender();
  // The sub-53 bottom together with the own hand holds only cards of the deck, none thrice.
  bool bottomFitsHand(const uint8_t* bottom) const;
  int restoreDeal(const uint8_t* body, uint16_t size);
  int restoreBid(const uint8_t* body, uint16_t size);
  int restoreTrump(uint8_t status, const uint8_t* body, uint16_t size);
  int restorePlay(const uint8_t* body, uint16_t size);

  IUserItem* m_me = nullptr;
  SceneData* m_data = nullptr;
  ISceneLogicListener* m_listener = nullptr;
  ITableTransport* m_transport = nullptr;
  bool m_bottomInHand = false;  // the banker's bottom already joined the own hand this hand
};
