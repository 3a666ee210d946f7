// Main-100 bodies as the game server builds them, from the table's wire records, for a hand whose
// cards the tests choose: the own hand of 28, the bottom of 8.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "table/TableProto.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {

// One game message ready for ScriptedServer::send, which also needs the main command 100. The
// builders below fill a zeroed record and copy its raw bytes with bytesOf, so fields they leave
// out go out as 0.
struct Message {
  uint16_t sub;
  std::vector<uint8_t> body;
};

// Every suited card of one pack: rank codes 1 and 4..13 (no threes and fours), spades first.
inline std::vector<uint8_t> onePack() {
  // A card is the suit in the high four bits and the rank code in the low four: suit 3 with rank
  // 13 is 0x3D. Four suits of 11 ranks make 44 cards, from 0x3D down to 0x01.
  std::vector<uint8_t> cards;
  for (int suit = 3; suit >= 0; --suit)
    for (int rank = 13; rank >= 1; --rank)
      if (rank != 2 && rank != 3) cards.push_back(static_cast<uint8_t>(suit << 4 | rank));
  return cards;
}
// The own 28 cards: the first 28 of one pack.
inline std::vector<uint8_t> ownHand() {
  // Takes all 11 cards of suit 3, all 11 of suit 2 and the top 6 of suit 1, 0x1D to 0x18.
  std::vector<uint8_t> p = onePack();
  return std::vector<uint8_t>(p.begin(), p.begin() + 28);
}
// The bottom: the next 8.
inline std::vector<uint8_t> bottomCards() {
  // Continues where ownHand stops, so the two never share a card: 0x17, 0x16, 0x15, 0x14 and 0x11,
  // then 0x0D, 0x0C and 0x0B.
  std::vector<uint8_t> p = onePack();
  return std::vector<uint8_t>(p.begin() + 28, p.begin() + 36);
}

inline Message deal(const std::vector<uint8_t>& hand = ownHand()) {
  CMD_TableDeal m{};
  // A shorter hand leaves zeros in the remaining places, and cards after the 28th are dropped.
  std::memcpy(m.cbCards, hand.data(), std::min<size_t>(hand.size(), 28));
  return {SUB_DEAL, bytesOf(m)};
}
inline Message bidTurn(uint16_t bidChair, uint16_t nextChair, uint8_t score, uint8_t level) {
  CMD_TableBidTurn m{bidChair, nextChair, score, level};
  return {SUB_BID, bytesOf(m)};
}
inline Message banker(uint16_t chair, uint8_t score, uint8_t level = 1, bool mayConcede = true,
                      const std::vector<uint8_t>& bottom = bottomCards()) {
  CMD_TableBankerInfo m{};
  m.wBanker = chair;
  m.cbBankerScore = score;
  // Copies 8 bytes whatever the size, so a caller's own bottom must hold at least 8 cards.
  std::memcpy(m.cbBackCard, bottom.data(), 8);
  m.cbPublicLevel = level;
  m.dwMayConcede = mayConcede ? 1 : 0;
  return {SUB_BANKER, bytesOf(m)};
}
// The body is a single byte holding the suit, without a record.
inline Message trump(uint8_t suit) { return {SUB_TRUMP, {suit}}; }
inline Message buried(const std::vector<uint8_t>& cards) {
  CMD_TableBuried m{};
  // The count is 8 even when fewer cards are given; the missing ones stay 0.
  m.cbCount = 8;
  std::memcpy(m.cbCards, cards.data(), std::min<size_t>(cards.size(), 8));
  return {SUB_BURIED, bytesOf(m)};
}
inline Message playBegins() { return {SUB_PLAY_BEGINS, {}}; }
inline Message played(uint16_t out, uint16_t current, uint16_t first, uint16_t oneOut, bool turnOver,
                      const std::vector<uint8_t>& cards) {
  CMD_TableCardsPlayed m{};
  m.wOutChair = out;
  m.wCurrentChair = current;
  m.wFirstOut = first;
  m.wOneOut = oneOut;
  m.bTurnOver = turnOver ? 1 : 0;
  // The count comes from the full list while the copy stops at 28, so pass at most 28 cards to
  // keep both in step.
  m.cbCount = static_cast<uint8_t>(cards.size());
  std::memcpy(m.cbCards, cards.data(), std::min<size_t>(cards.size(), 28));
  return {SUB_PLAY, bytesOf(m)};
}
// The chairs come first here, but cbTried is counted from the list, and cbStands goes out as
// given, without a check against it.
inline Message throwCut(uint16_t current, uint8_t chair, const std::vector<uint8_t>& tried, uint8_t stands) {
  CMD_TableThrowResult m{};
  m.wCurrentChair = current;
  m.cbTried = static_cast<uint8_t>(tried.size());
  m.cbChair = chair;
  m.cbStands = stands;
  std::memcpy(m.cbCards, tried.data(), std::min<size_t>(tried.size(), 28));
  return {SUB_THROW, bytesOf(m)};
}
inline Message points(uint8_t gained, const std::vector<uint8_t>& cards, uint8_t level) {
  CMD_TablePoints m{};
  m.cbGained = gained;
  m.cbCount = static_cast<uint8_t>(cards.size());
  std::memcpy(m.cbCards, cards.data(), std::min<size_t>(cards.size(), 28));
  m.cbLevel = level;
  return {SUB_POINTS, bytesOf(m)};
}
inline Message lastTrick(uint16_t winner, const std::vector<uint8_t> rows[3]) {
  CMD_TableLastTrick m{};
  m.wWinner = winner;
  // One count serves all three rows and is taken from row 0, so the rows should be equally long.
  // The caller must pass an array of three.
  m.cbCount = static_cast<uint8_t>(rows[0].size());
  for (int c = 0; c < 3; ++c) std::memcpy(m.cbCards[c], rows[c].data(), std::min<size_t>(rows[c].size(), 28));
  return {SUB_LAST_TRICK, bytesOf(m)};
}
inline Message handEnd(bool bankerWon, int32_t endPoint, uint8_t level = 1) {
  CMD_TableHandEnd m{};
  m.lEndPoint = endPoint;
  // The fee and the multiple are fixed; a test that needs other values must build its own record,
  // as sendRecord allows.
  m.lTableFee = 2;
  m.cbMultiple = 1;
  m.bBankerWin = bankerWon ? 1 : 0;
  m.cbLevel = level;
  return {SUB_HAND_END, bytesOf(m)};
}
inline Message trustee(uint16_t chair, bool on) {
  // The cast is needed because braces reject narrowing an int to a byte when the value is not a
  // constant.
  CMD_TableTrustee m{chair, static_cast<uint8_t>(on ? 1 : 0), 0};
  return {SUB_TRUSTEE, bytesOf(m)};
}

}  // namespace tablescene
