// The table state: one record that every table layer and the result screen read through a pointer.
#pragma once
#include <cstdint>

#include "zv_net/UserItem.h"

#pragma pack(push, 1)
// One seat's end-of-hand record, 52 bytes on the wire.
struct tagSeatEndRecord {
  uint8_t cbUnused[8];
  uint8_t cbSpecialCount;   // nonzero: the special end animation with this number
  uint8_t cbCards[36];
  uint8_t cbPad[3];
  int32_t lAmount;
};
#pragma pack(pop)
static_assert(sizeof(tagSeatEndRecord) == 52, "seat end record is 52 bytes");

// Hand statuses of the reconnection snapshot.
enum TableHandStatus : uint8_t {
  GS_DEAL = 10,
  GS_BID = 11,
  GS_BANKER = 12,
  GS_TRUMP = 13,
  GS_PLAY = 14,
};

constexpr uint16_t kNoChair = 0xFFFF;
constexpr int kMaxTricks = 28;

struct SceneData {
  uint32_t m_level;
  uint8_t m_ByteHandCard[36];
  uint8_t m_ByteBuryCard[8];
  uint32_t m_lCellScore;
  uint16_t m_WCurrentUser;
  uint16_t m_WOutCardUser;
  uint8_t m_ByteOutCardCount;
  uint8_t m_OutCardData[28];
  uint16_t m_WFirstOut;
  uint16_t m_WOneOut;
  uint8_t m_bTurnOver;
  int32_t m_BIsBaoZhu;
  uint8_t m_BZhuNum;
  uint8_t m_BZhuDuiBun;
  uint8_t m_ByteSelfOutCount;
  uint8_t m_ByteSelfOutCard[28];
  uint16_t m_WSelfChairID;
  tagUserData m_UserData[3];
  uint16_t m_WOrcLeftPlayerChairID;
  uint16_t m_WOrcRightPlayerChairID;
  uint16_t m_WOrcSelfChairID;
  int32_t m_iSelfGender;
  int32_t m_iLeftGender;
  int32_t m_iRightGender;
  int32_t m_iBankerGender;
  uint16_t m_WBidUser;
  uint16_t m_WNextBidUser;
  uint8_t m_ByteCallScore;
  uint8_t m_bPublicLevel;
  uint8_t m_bFalowGiveUp;
  int32_t m_iSelfBid;
  uint8_t m_byteNtFlower;
  uint16_t m_WOrcBanker;
  uint16_t m_WBanker;
  uint8_t m_ByteBankerScore;
  uint8_t m_ByteArrayBackCard[8];
  int32_t m_iLastTurnWinner;
  uint8_t m_ByteLastTurnCount;
  uint8_t m_ByteLastTurnCard[3][28];
  uint8_t m_ByteGamePoint;
  uint8_t m_ByteScoreCardCount;
  uint8_t m_ByteScoreCard[28];
  uint8_t m_bScoreLevel;
  int32_t m_iBankerWin;
  int32_t m_iSeatScore[3];
  int32_t m_iEndPoint;
  int32_t m_iTableFee;
  int32_t m_iEndValue;
  int32_t m_iMultiple;
  int32_t m_iKouDiPoint;
  uint8_t m_ByteBuriedCard[8];
  uint8_t m_ByteResultLevel;
  tagSeatEndRecord m_SeatEnd[3];
  int32_t m_iGameStatus;
  uint8_t m_ByteTurnCount[3];
  uint8_t m_ByteTurnCard[3][28];
  uint8_t m_ByteOutHandCnt;
  uint8_t m_ByteHistoryCount[28][3];
  uint8_t m_ByteHistoryCard[28][3][28];
};

// The reset of a new table scene: all zero but the own chair (none), the called score 110 and the
// banker score 80.
void initSceneData(SceneData* data);
// What the view hub sets when it takes the record: no card played yet, spades as the trump.
void prepareSceneDataForView(SceneData* data);

// Server chair to view chair (0 self, 1 left, 2 right). A chair or own chair above 2 is no seat and
// gives kNoChair, so "no seat" never lands on a real one.
uint16_t viewChairOf(unsigned serverChair, unsigned ownChair);
