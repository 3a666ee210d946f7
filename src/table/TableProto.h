// Table messages of main command 100: sub commands and body layouts (little-endian, packed).
// The client decodes them and the stand-in server builds them from the same records.
#pragma once
#include <cstdint>

#include "table/SceneData.h"

constexpr uint16_t MDM_GF_GAME = 100;

// A sub number alone does not fix the body: 41, 56 and 60 have one record for the server's message
// and another for the client's request (41 is 6 bytes one way and 1 byte the other), while 69 uses
// the same record both ways.
enum TableSub : uint16_t {
  SUB_BID = 41,          // both directions
  SUB_DEAL = 51,
  SUB_BANKER = 53,
  SUB_BURY = 55,         // client to server
  SUB_TRUMP = 56,        // both directions
  SUB_CONCEDE = 57,      // client to server
  SUB_PLAY_BEGINS = 59,
  SUB_PLAY = 60,         // both directions
  SUB_BURIED = 61,
  SUB_LAST_TRICK = 62,
  SUB_POINTS = 63,
  SUB_HAND_END = 65,
  SUB_THROW = 67,
  SUB_TRUSTEE = 69,      // both directions
  SUB_CONCEDED = 71,
  SUB_CELL = 600,
  SUB_EXPRESSION = 601,  // client to server
};

#pragma pack(push, 1)

// Chairs are two bytes each and the two trailing fields one each, 2 + 2 + 1 + 1 = 6.
struct CMD_TableBidTurn {  // 41
  uint16_t wBidChair;
  uint16_t wNextChair;
  uint8_t cbCallScore;
  uint8_t cbPublicLevel;
};

struct CMD_TableDeal {  // 51
  uint8_t cbCards[28];
  uint8_t cbUnused[12];
};

// The banker fields, the eight cards and the level fill 2 + 1 + 8 + 1 = 12 bytes, so dwMayConcede
// starts at offset 12.
struct CMD_TableBankerInfo {  // 53
  uint16_t wBanker;
  uint8_t cbBankerScore;
  uint8_t cbBackCard[8];
  uint8_t cbPublicLevel;
  uint32_t dwMayConcede;
};

struct CMD_TableTrumpSuit {  // 56
  uint8_t cbSuit;
};

// Padding is spelled out as fields: cbCards ends at offset 41, cbPad takes 41 to 43, and bBaoZhu
// starts at 44. Removing a pad shifts every field after it.
struct CMD_TableCardsPlayed {  // 60
  uint16_t wOutChair;
  uint16_t wCurrentChair;
  uint16_t wFirstOut;
  uint16_t wOneOut;
  int32_t bTurnOver;
  uint8_t cbCount;
  uint8_t cbCards[28];
  uint8_t cbPad[3];
  int32_t bBaoZhu;
  uint8_t cbZhuNum;
  uint8_t cbZhuDui;
  uint8_t cbPad2[2];
};

struct CMD_TableBuried {  // 61
  uint8_t cbCount;
  uint8_t cbCards[8];
};

// The cards start at offset 5 and form three rows of 28, so row r begins at 5 + 28 * r; cbPad then
// brings the total to 90.
struct CMD_TableLastTrick {  // 62
  uint16_t wWinner;
  uint8_t cbCount;
  uint8_t cbUnused[2];
  uint8_t cbCards[3][28];
  uint8_t cbPad;
};

struct CMD_TablePoints {  // 63
  uint8_t cbGained;
  uint8_t cbCount;
  uint8_t cbCards[28];
  uint8_t cbLevel;
};

// The fields before seat take 52 bytes, so the 208 asserted below holds only while
// tagSeatEndRecord is 52 bytes as well (52 + 3 * 52). That record comes from SceneData.h, so a
// change there can break this message.
struct CMD_TableHandEnd {  // 65
  int32_t lScore[3];
  int32_t lUnused;
  int32_t lEndPoint;
  int32_t lTableFee;
  int32_t lEndValue;
  int32_t lKouDi;
  uint8_t cbMultiple;
  uint8_t cbPad[3];
  int32_t bBankerWin;
  uint8_t cbBottom[8];
  uint8_t cbLevel;
  uint8_t cbPad2[3];
  tagSeatEndRecord seat[3];
};

// cbCards ends at offset 33 and cbPad fills up to 36, where the four-byte bBaoZhu starts.
struct CMD_TableThrowResult {  // 67
  uint16_t wCurrentChair;
  uint8_t cbTried;
  uint8_t cbChair;
  uint8_t cbStands;
  uint8_t cbCards[28];
  uint8_t cbPad[3];
  int32_t bBaoZhu;
  uint8_t cbZhuNum;
  uint8_t cbZhuDui;
  uint8_t cbPad2[2];
};

struct CMD_TableTrustee {  // 69, both directions
  uint16_t wChair;
  uint8_t cbFlag;
  uint8_t cbPad;
};

// Client requests.
struct CMD_TableBid {  // 41
  uint8_t cbScore;
};
struct CMD_TableChooseTrump {  // 56
  uint8_t cbSuit;
};
struct CMD_TableBury {  // 55
  uint8_t cbCount;
  uint8_t cbCards[8];
};
// Unlike the bury request, this one names the chair; the trailing pad makes 2 + 1 + 28 + 1 = 32
// bytes.
struct CMD_TablePlayCards {  // 60
  uint16_t wChair;
  uint8_t cbCount;
  uint8_t cbCards[28];
  uint8_t cbPad;
};

// Snapshots (event 10), by hand status.
struct CMD_TableSceneDeal {  // 10
  uint32_t dwCellScore;
  uint8_t cbUnused[2];
  uint8_t cbCards[28];
  uint8_t cbUnused2[6];
};

// The unused runs hold the named fields at their offsets: wBidChair at 16, cbCallScore at 20 and
// cbCards at 43.
struct CMD_TableSceneBid {  // 11
  uint32_t dwCellScore;
  uint8_t cbUnused[6];
  uint8_t cbPublicLevel;
  uint8_t cbUnused2[5];
  uint16_t wBidChair;
  uint16_t wNextChair;
  uint8_t cbCallScore;
  uint8_t cbUnused3[22];
  uint8_t cbCards[28];
  uint8_t cbUnused4[9];
};

// One layout serves two hand statuses. The 36 card slots equal the 28 of a deal plus the 8 of
// cbBackCard.
struct CMD_TableSceneTrump {  // 12, 13
  uint32_t dwCellScore;
  uint16_t wBanker;
  uint8_t cbTrump;
  uint8_t cbUnused;
  uint8_t cbCards[36];
  uint8_t cbUnused2[20];
  uint8_t cbBankerScore;
  uint8_t cbPublicLevel;
  uint8_t cbUnused3[22];
};

// The largest snapshot. Both history arrays share their first two dimensions, 28 by 3; the cards
// alone take 28 * 3 * 28 = 2352 of the 2668 bytes.
struct CMD_TableScenePlay {  // 14
  uint32_t dwCellScore;
  uint8_t cbUnused[4];
  uint16_t wBanker;
  uint16_t wCurrentChair;
  uint16_t wOneOut;
  uint8_t cbBottom[8];
  uint8_t cbTrump;
  uint8_t cbUnused2;
  uint8_t cbLeadCards[28];
  uint8_t cbScoreCount;
  uint8_t cbScoreCards[28];
  uint8_t cbUnused3;
  uint8_t cbHandCards[36];
  uint8_t cbTurnCount[3];
  uint8_t cbTurnCards[3][28];
  uint8_t cbUnused4[3];
  uint32_t dwGamePoint;
  uint8_t cbScoreLevel;
  uint8_t cbUnused5[13];
  uint8_t cbBankerScore;
  uint8_t cbPublicLevel;
  uint8_t cbOutHandCount;
  uint8_t cbHistoryCount[28][3];
  uint8_t cbHistoryCards[28][3][28];
  uint8_t cbUnused6[3];
};

#pragma pack(pop)

// These stop the build when a field, a pad or the packing changes a record's size. They compare
// sizes only, so swapping two fields of equal size still compiles and has to be checked by hand.
static_assert(sizeof(CMD_TableBidTurn) == 6, "sub 41");
static_assert(sizeof(CMD_TableDeal) == 40, "sub 51");
static_assert(sizeof(CMD_TableBankerInfo) == 16, "sub 53");
static_assert(sizeof(CMD_TableCardsPlayed) == 52, "sub 60");
static_assert(sizeof(CMD_TableBuried) == 9, "sub 61");
static_assert(sizeof(CMD_TableLastTrick) == 90, "sub 62");
static_assert(sizeof(CMD_TablePoints) == 31, "sub 63");
static_assert(sizeof(CMD_TableHandEnd) == 208, "sub 65");
static_assert(sizeof(CMD_TableThrowResult) == 44, "sub 67");
static_assert(sizeof(CMD_TableTrustee) == 4, "sub 69");
static_assert(sizeof(CMD_TablePlayCards) == 32, "request 60");
static_assert(sizeof(CMD_TableBury) == 9, "request 55");
static_assert(sizeof(CMD_TableSceneDeal) == 40, "snapshot 10");
static_assert(sizeof(CMD_TableSceneBid) == 80, "snapshot 11");
static_assert(sizeof(CMD_TableSceneTrump) == 88, "snapshot 12/13");
static_assert(sizeof(CMD_TableScenePlay) == 2668, "snapshot 14");
