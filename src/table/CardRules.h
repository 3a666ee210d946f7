// Card rules of the table: classes, play types, tractors, order keys, the lead and follow checks
// of the play button and the forced-follow preselection. Pure functions over card bytes; the card
// layer and the stand-in server both call them, so the two never disagree; the definitions are
// inline (CardRulesInline.h), so the server needs no link to the client.
//
// Card byte: high nibble suit (0x00 diamonds, 0x10 clubs, 0x20 hearts, 0x30 spades), low nibble
// rank code 1..13 (1 the two, 6 the seven, 13 the ace); 0x4E / 0x4F jokers; 0x00 an empty slot.
#pragma once
#include <cstddef>
#include <cstdint>

namespace cardrules {

// Classes of one card.
constexpr int HUASE_NONE = 0;
constexpr int HUASE_ZHU = 100;
constexpr int HUASE_HEITAO = 101;
constexpr int HUASE_HONGTAO = 102;
constexpr int HUASE_MEIHUA = 103;
constexpr int HUASE_FANGKUAI = 104;

// Kinds of one card.
constexpr int PAI_TYPE_ZHU = 303;
constexpr int PAI_TYPE_FU = 304;

// Play types.
constexpr int POKER_DAN = 1001;
constexpr int POKER_DUI = 1002;
constexpr int POKER_TUOLAJI = 1003;
constexpr int POKER_SHUAI = 1004;

constexpr uint8_t kSmallJoker = 0x4E;
constexpr uint8_t kBigJoker = 0x4F;
constexpr size_t kHandSlots = 36;   // the banker holds 36 before burying
constexpr size_t kMaxPlay = 28;
constexpr int kDeckSize = 92;

inline int rankOf(uint8_t card) { return card & 0x0F; }
inline int suitOf(uint8_t card) { return card & 0xF0; }
inline bool isJoker(uint8_t card) { return card == kSmallJoker || card == kBigJoker; }
// A real card: a joker or suit 0..3 with rank code 1..13. An empty slot (0) is not.
bool isCard(uint8_t card);
// A card the deck holds: a real card but the threes and fours (rank codes 2 and 3).
bool isDeckCard(uint8_t card);
// Whether a hand from the wire can be real: every byte an empty slot (0) or a deck card, and no
// card more than twice (two packs). On failure `bad` (when given) gets the first byte at fault.
bool checkHandBytes(const uint8_t* cards, size_t count, uint8_t* bad = nullptr);
// The trump suit as a high nibble 0x00..0x30, or -1 when the byte names no suit.
int trumpSuitOf(uint8_t ntFlower);
bool isTrumpSuitCard(uint8_t card, uint8_t ntFlower);
bool isTrump(uint8_t card, uint8_t ntFlower);

// Class of one card (0 for an empty slot or any other byte).
int cardClass(uint8_t card, uint8_t ntFlower);
// Class of the first card of a play; 0 for no card.
int checkHuaSe(size_t count, const uint8_t* cards, uint8_t ntFlower);
// 303 trump, 304 side, 0 no card.
int checkPaiType(uint8_t card, uint8_t ntFlower);
int getFuPaiTuoLaJiValue(uint8_t card);
int getZhuPaiTuoLaJiValue(uint8_t card, uint8_t ntFlower);

// Order keys: a larger key sorts first.
int dealKey(uint8_t card);
int playKey(uint8_t card, uint8_t ntFlower);
// Sorts in place, larger key first; the bytes travel with their keys, so nothing is lost.
void sortByDealKey(uint8_t* cards, size_t count);
void sortByPlayKey(uint8_t* cards, size_t count, uint8_t ntFlower);

bool checkTuoLaJi(size_t count, const uint8_t* cards, uint8_t ntFlower);
int checkOutCardType(size_t count, const uint8_t* cards, uint8_t ntFlower);

// Lead rule of the play button.
bool canLead(size_t count, const uint8_t* cards, uint8_t ntFlower);
// Follow rule of the play button. `pairsHeld` is what the preselection counted (0 when it ended
// at its second step).
bool canFollow(size_t count, const uint8_t* cards, size_t outCount, int leadType, int pairsHeld);

// State of one hand slot after the preselection.
enum class SlotState : uint8_t {
  Empty,     // no card
  Free,      // white, not selected
  Grey,      // cannot be selected
  Selected,  // white and selected: the player may take it back
  Locked,    // selected and grey: must be played
};

struct Preselection {
  SlotState slot[kHandSlots];
  int pairsHeld = 0;        // pairs of the led class still free (m_pYingPaiDuiCount)
  int leadType = POKER_DAN; // type of the lead
  int leadClass = 0;        // class of the lead's first card
  int classCount = 0;       // cards of the led class in the hand
  size_t outCount = 0;      // cards the follow must have
  bool ended = false;       // the count step decided everything (steps 3 to 5 not run)
};

// Forced-follow preselection for a hand of `slots` slots (at most 36) against the lead.
void preselectFollow(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                     uint8_t ntFlower, Preselection* out);

// Whether a follow, given as hand slot indices, is one the client lets the player send: no empty
// or grey slot, every locked slot included, no slot twice, and the follow rule lights the button.
bool isFollowAllowed(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                     uint8_t ntFlower, const uint8_t* slotIdx, size_t count);
// The same for a follow given as card bytes (matched to slots; locked slots first).
bool isFollowAllowedCards(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                          uint8_t ntFlower, const uint8_t* cards, size_t count);

// A follow that the rules accept, as the bots and automatic play choose it: the preselected cards,
// then free pairs when pairs are owed, then free cards of the led class, then any free card.
// Writes the card bytes (play-key order) and returns their count; 0 when the hand cannot follow.
size_t chooseFollow(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                    uint8_t ntFlower, uint8_t* out);
// A lead that the rules accept: the hand's lowest pair of a side suit when it has one, else its
// lowest single side card, else its lowest trump. Returns the count (0 with an empty hand).
size_t chooseLead(const uint8_t* hand, size_t slots, uint8_t ntFlower, uint8_t* out);

// Points of one card: five 5, ten 10, king 10.
int cardPoints(uint8_t card);

}  // namespace cardrules

#include "table/CardRulesInline.h"
