// The definitions of CardRules.h, inline so that the stand-in server shares them without a link
// to the client's libraries.
#pragma once
#include <algorithm>
#include <cstring>

namespace cardrules {

inline bool isCard(uint8_t card) {
  // Jokers are tested first because their high nibble 0x40 would fail the suit limit below.
  if (isJoker(card)) return true;
  int suit = suitOf(card), rank = rankOf(card);
  return suit <= 0x30 && rank >= 1 && rank <= 13;
}

inline bool isDeckCard(uint8_t card) {
  // Leaves 11 ranks in 4 suits, 44 cards, plus 2 jokers; two packs of these 46 make the 92 of
  // kDeckSize.
  return isCard(card) && (isJoker(card) || (rankOf(card) != 2 && rankOf(card) != 3));
}

inline bool checkHandBytes(const uint8_t* cards, size_t count, uint8_t* bad) {
  // A null hand passes only when it claims no cards; `bad` is then left untouched, as it is on
  // success.
  if (!cards) return count == 0;
  uint8_t copies[256] = {};
  for (size_t i = 0; i < count; ++i) {
    uint8_t c = cards[i];
    if (c == 0) continue;
    // The count goes up only for a deck card, and the third copy of a byte is the one reported.
    if (!isDeckCard(c) || ++copies[c] > 2) {
      if (bad) *bad = c;
      return false;
    }
  }
  return true;
}

inline int trumpSuitOf(uint8_t ntFlower) {
  int suit = ntFlower & 0xF0;
  // The low nibble is ignored, so 0x23 gives 0x20. The -1 equals no card's suit, so without a
  // trump suit only jokers, sevens and twos are trumps.
  return suit <= 0x30 ? suit : -1;
}

inline bool isTrumpSuitCard(uint8_t card, uint8_t ntFlower) {
  return isCard(card) && !isJoker(card) && suitOf(card) == trumpSuitOf(ntFlower);
}

inline bool isTrump(uint8_t card, uint8_t ntFlower) {
  if (!isCard(card)) return false;
  if (isJoker(card)) return true;
  int rank = rankOf(card);
  return rank == 6 || rank == 1 || suitOf(card) == trumpSuitOf(ntFlower);
}

inline int cardClass(uint8_t card, uint8_t ntFlower) {
  // An empty slot used to land in diamonds; it has no class at all.
  if (!isCard(card)) return HUASE_NONE;
  // Trump comes before suit: the seven of hearts belongs to the trump class even when spades are
  // trumps, and never counts as a heart.
  if (isTrump(card, ntFlower)) return HUASE_ZHU;
  switch (suitOf(card)) {
    case 0x30: return HUASE_HEITAO;
    case 0x20: return HUASE_HONGTAO;
    case 0x10: return HUASE_MEIHUA;
    default: return HUASE_FANGKUAI;
  }
}

inline int checkHuaSe(size_t count, const uint8_t* cards, uint8_t ntFlower) {
  if (count == 0 || !cards) return HUASE_NONE;
  return cardClass(cards[0], ntFlower);
}

// All side suits share one kind here, so equal kinds do not mean equal suits; cardClass tells
// those apart.
inline int checkPaiType(uint8_t card, uint8_t ntFlower) {
  if (!isCard(card)) return 0;
  return isTrump(card, ntFlower) ? PAI_TYPE_ZHU : PAI_TYPE_FU;
}

inline int getFuPaiTuoLaJiValue(uint8_t card) {
  // Closes the gap of the seven, which is a trump.
  return rankOf(card) > 6 ? card - 1 : card;
}

// Places the trumps on one ladder without gaps: five to ace 100 to 108, then off-suit two,
// trump-suit two, off-suit seven, trump-suit seven and the jokers up to 114. The plain ranks are
// not tested for suit, so the caller must have made sure that the card is a trump.
inline int getZhuPaiTuoLaJiValue(uint8_t card, uint8_t ntFlower) {
  if (card == kBigJoker) return 114;
  if (card == kSmallJoker) return 113;
  if (!isCard(card)) return 0;
  bool ofSuit = suitOf(card) == trumpSuitOf(ntFlower);
  switch (rankOf(card)) {
    case 1: return ofSuit ? 110 : 109;
    case 6: return ofSuit ? 112 : 111;
    case 4: return 100;
    case 5: return 101;
    case 7: return 102;
    case 8: return 103;
    case 9: return 104;
    case 10: return 105;
    case 11: return 106;
    case 12: return 107;
    case 13: return 108;
    default: return 0;
  }
}

// Order before a trump suit is known: jokers, sevens, twos, then the rest by suit and rank. Plain
// cards reach at most 0x3D = 61, so the added steps never overlap, and an empty slot keeps key 0
// and sorts last.
inline int dealKey(uint8_t card) {
  if (isJoker(card)) return card + 1000;
  if (!isCard(card)) return card;
  if (rankOf(card) == 6) return card + 500;
  if (rankOf(card) == 1) return card + 200;
  return card;
}

// With hearts as trumps, the heart seven gets 38 + 600 = 638, the spade seven 554, the heart two
// 433 and the spade two 349. A plain heart gets at least 100 more than its byte and so lies above
// every side card, which ends at 61. checkTuoLaJi relies on this order matching the trump ladder.
inline int playKey(uint8_t card, uint8_t ntFlower) {
  if (isJoker(card)) return card + 1000;
  if (!isCard(card)) return card;
  bool ofSuit = suitOf(card) == trumpSuitOf(ntFlower);
  if (rankOf(card) == 6) return card + 500 + (ofSuit ? 100 : 0);
  if (rankOf(card) == 1) return card + 300 + (ofSuit ? 100 : 0);
  return card + (ofSuit ? 100 : 0);
}

namespace detail {

struct Keyed {
  int key;
  uint8_t card;
};

template <typename KeyFn>
inline void sortByKey(uint8_t* cards, size_t count, KeyFn keyOf) {
  if (!cards || count == 0) return;
  // The card travels with its key: the key alone does not give the byte back.
  Keyed buf[kDeckSize];
  // The buffer holds one whole deck; bytes past the first 92 stay where they are.
  size_t n = std::min(count, static_cast<size_t>(kDeckSize));
  for (size_t i = 0; i < n; ++i) buf[i] = {keyOf(cards[i]), cards[i]};
  std::stable_sort(buf, buf + n, [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
  for (size_t i = 0; i < n; ++i) cards[i] = buf[i].card;
}

}  // namespace detail

inline void sortByDealKey(uint8_t* cards, size_t count) {
  detail::sortByKey(cards, count, [](uint8_t c) { return dealKey(c); });
}

inline void sortByPlayKey(uint8_t* cards, size_t count, uint8_t ntFlower) {
  detail::sortByKey(cards, count, [ntFlower](uint8_t c) { return playKey(c, ntFlower); });
}

inline bool checkTuoLaJi(size_t count, const uint8_t* cards, uint8_t ntFlower) {
  // An even count also keeps the pair loop below inside the array, and the upper limit protects
  // the fixed buffer.
  if (!cards || count < 4 || count % 2 != 0 || count > kMaxPlay) return false;
  uint8_t sorted[kMaxPlay];
  std::memcpy(sorted, cards, count);
  // Sorting brings equal bytes together and puts the highest pair first, so the input may come in
  // any order.
  sortByPlayKey(sorted, count, ntFlower);
  int kind = checkPaiType(sorted[0], ntFlower);
  if (kind == 0) return false;
  for (size_t i = 0; i < count; ++i)
    if (checkPaiType(sorted[i], ntFlower) != kind) return false;
  for (size_t i = 0; i < count; i += 2)
    if (sorted[i] != sorted[i + 1]) return false;
  auto value = [&](uint8_t c) {
    return kind == PAI_TYPE_FU ? getFuPaiTuoLaJiValue(c) : getZhuPaiTuoLaJiValue(c, ntFlower);
  };
  // Each pair must lie exactly one step below the one before. Sorted 0x17 0x17 0x15 0x15 as side
  // cards gives 0x16 and 0x15, a tractor. Pairs of two different off-suit twos both have the value
  // 109 and fail.
  for (size_t i = 0; i + 2 < count; i += 2)
    if (value(sorted[i]) != value(sorted[i + 2]) + 1) return false;
  return true;
}

// POKER_SHUAI is also the answer for no cards and for bytes that are no card, so it does not prove
// that the cards form a valid play.
inline int checkOutCardType(size_t count, const uint8_t* cards, uint8_t ntFlower) {
  if (!cards || count == 0) return POKER_SHUAI;
  if (count == 1) return isCard(cards[0]) ? POKER_DAN : POKER_SHUAI;
  if (count == 2) return (isCard(cards[0]) && cards[0] == cards[1]) ? POKER_DUI : POKER_SHUAI;
  if (checkTuoLaJi(count, cards, ntFlower)) return POKER_TUOLAJI;
  return POKER_SHUAI;
}

inline bool canLead(size_t count, const uint8_t* cards, uint8_t ntFlower) {
  if (!cards || count == 0 || count > kMaxPlay) return false;
  int cls = cardClass(cards[0], ntFlower);
  if (cls == HUASE_NONE) return false;
  for (size_t i = 1; i < count; ++i)
    if (cardClass(cards[i], ntFlower) != cls) return false;
  // Trumps may be led in any number and mix up to kMaxPlay; a side suit must form a single, a pair
  // or a tractor.
  if (cls == HUASE_ZHU) return true;
  int type = checkOutCardType(count, cards, ntFlower);
  return type == POKER_DAN || type == POKER_DUI || type == POKER_TUOLAJI;
}

inline bool canFollow(size_t count, const uint8_t* cards, size_t outCount, int leadType, int pairsHeld) {
  if (!cards || count != outCount || count == 0 || count > kMaxPlay) return false;
  for (size_t i = 0; i < count; ++i)
    if (!isCard(cards[i])) return false;
  if (leadType != POKER_DUI && leadType != POKER_TUOLAJI) return true;
  if (count % 2 != 0) return false;
  int owed = leadType == POKER_DUI ? 1 : static_cast<int>(outCount / 2);
  // With no more pairs than owed, the slot states have already forced the pairs, so no shape is
  // tested here. With more, the player has a choice: against a four-card tractor, three held pairs
  // mean that the four cards must be two pairs, though not neighbouring ones.
  if (pairsHeld <= owed) return true;
  uint8_t sorted[kMaxPlay];
  std::memcpy(sorted, cards, count);
  // Raw byte order is enough, since the sort only has to bring equal cards together.
  std::sort(sorted, sorted + count, [](uint8_t a, uint8_t b) { return a > b; });
  for (size_t i = 0; i < count; i += 2)
    if (sorted[i] != sorted[i + 1]) return false;
  return true;
}

inline void preselectFollow(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                     uint8_t ntFlower, Preselection* out) {
  if (!out) return;
  *out = Preselection{};
  slots = std::min(slots, kHandSlots);
  leadCount = std::min(leadCount, kMaxPlay);
  for (size_t i = 0; i < kHandSlots; ++i)
    out->slot[i] = (i < slots && hand && isCard(hand[i])) ? SlotState::Free : SlotState::Empty;
  out->outCount = leadCount;
  out->leadClass = checkHuaSe(leadCount, lead, ntFlower);
  out->leadType = checkOutCardType(leadCount, lead, ntFlower);
  // Without a valid lead nothing is forced: the cards stay Free, and the follow checks refuse on
  // the missing class.
  if (!hand || out->leadClass == HUASE_NONE) {
    out->ended = true;
    return;
  }

  // Step 2: the count of the led class decides what is forced.
  int classCount = 0;
  for (size_t i = 0; i < slots; ++i)
    if (out->slot[i] != SlotState::Empty && cardClass(hand[i], ntFlower) == out->leadClass) ++classCount;
  out->classCount = classCount;
  int c = static_cast<int>(leadCount);
  for (size_t i = 0; i < slots; ++i) {
    if (out->slot[i] == SlotState::Empty) continue;
    bool inClass = cardClass(hand[i], ntFlower) == out->leadClass;
    // Against a two-card lead, three cards of the class leave a choice among them and grey the
    // rest; exactly two are selected for the player; a single one is locked and the other cards
    // stay free to fill up.
    if (classCount > c) {
      if (!inClass) out->slot[i] = SlotState::Grey;
    } else if (classCount == c) {
      out->slot[i] = inClass ? SlotState::Selected : SlotState::Grey;
    } else if (inClass) {
      out->slot[i] = SlotState::Locked;
    }
  }
  // Ends here for trumps as well: going on could lock more cards than the lead holds.
  if (classCount <= c) {
    out->ended = true;
    return;
  }

  // Step 3: pairs among the cards still free. Each slot joins one pair at most, so a hand that
  // holds a byte more often than the two packs allow still fits the 18 pairs of 36 slots.
  constexpr int kMaxPairs = static_cast<int>(kHandSlots / 2);
  int pairSlotA[kMaxPairs], pairSlotB[kMaxPairs];
  bool paired[kHandSlots] = {};
  int pairs = 0;
  // Only cards of the led class are still Free here, because the step above greyed the others.
  // Pairs need equal bytes, so two twos of different suits are no pair even though both are
  // trumps.
  for (size_t i = 0; i < slots && pairs < kMaxPairs; ++i) {
    if (out->slot[i] != SlotState::Free || paired[i]) continue;
    for (size_t j = i + 1; j < slots; ++j) {
      if (out->slot[j] == SlotState::Free && !paired[j] && hand[j] == hand[i]) {
        paired[i] = paired[j] = true;
        pairSlotA[pairs] = static_cast<int>(i);
        pairSlotB[pairs] = static_cast<int>(j);
        ++pairs;
        break;
      }
    }
  }
  out->pairsHeld = pairs;

  if (out->leadType == POKER_DUI) {
    // With one pair the choice is made for the player. With none, any two cards of the class will
    // do; with several, canFollow insists on a pair.
    if (pairs == 1) {
      for (size_t i = 0; i < slots; ++i)
        if (out->slot[i] == SlotState::Free) out->slot[i] = SlotState::Grey;
      out->slot[pairSlotA[0]] = SlotState::Selected;
      out->slot[pairSlotB[0]] = SlotState::Selected;
    }
  } else if (out->leadType == POKER_TUOLAJI) {
    int p = c / 2;
    // As many pairs as the lead has: only their slots stay free, which is exactly the number of
    // cards owed. Everything must be greyed before the pairs are freed again.
    if (pairs == p) {
      for (size_t i = 0; i < slots; ++i)
        if (out->slot[i] != SlotState::Empty) out->slot[i] = SlotState::Grey;
      for (int k = 0; k < pairs; ++k) {
        out->slot[pairSlotA[k]] = SlotState::Free;
        out->slot[pairSlotB[k]] = SlotState::Free;
      }
    } else if (pairs < p) {
      for (int k = 0; k < pairs; ++k) {
        out->slot[pairSlotA[k]] = SlotState::Locked;
        out->slot[pairSlotB[k]] = SlotState::Locked;
      }
    }
  }
}

inline bool isFollowAllowed(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                     uint8_t ntFlower, const uint8_t* slotIdx, size_t count) {
  if (!hand || !slotIdx || count == 0 || count > kMaxPlay) return false;
  slots = std::min(slots, kHandSlots);
  Preselection pre;
  preselectFollow(hand, slots, leadCount, lead, ntFlower, &pre);
  if (pre.leadClass == HUASE_NONE) return false;
  bool used[kHandSlots] = {};
  uint8_t cards[kMaxPlay];
  for (size_t i = 0; i < count; ++i) {
    uint8_t s = slotIdx[i];
    // The range test must come first, since the index is used on both arrays.
    if (s >= slots || used[s]) return false;
    if (pre.slot[s] == SlotState::Empty || pre.slot[s] == SlotState::Grey) return false;
    used[s] = true;
    cards[i] = hand[s];
  }
  for (size_t s = 0; s < slots; ++s)
    if (pre.slot[s] == SlotState::Locked && !used[s]) return false;
  return canFollow(count, cards, pre.outCount, pre.leadType, pre.pairsHeld);
}

inline bool isFollowAllowedCards(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                          uint8_t ntFlower, const uint8_t* cards, size_t count) {
  if (!hand || !cards || count == 0 || count > kMaxPlay) return false;
  slots = std::min(slots, kHandSlots);
  Preselection pre;
  preselectFollow(hand, slots, leadCount, lead, ntFlower, &pre);
  bool used[kHandSlots] = {};
  uint8_t idx[kMaxPlay];
  // Locked slots are matched first: if a card also sat in a free slot, taking that one would leave
  // the locked slot unplayed and fail the follow. Grey slots are not listed, so a card found only
  // there is refused.
  static const SlotState kPreference[] = {SlotState::Locked, SlotState::Selected, SlotState::Free};
  for (size_t i = 0; i < count; ++i) {
    int found = -1;
    for (SlotState want : kPreference) {
      for (size_t s = 0; s < slots && found < 0; ++s)
        if (!used[s] && hand[s] == cards[i] && isCard(cards[i]) && pre.slot[s] == want) found = static_cast<int>(s);
      if (found >= 0) break;
    }
    if (found < 0) return false;
    used[found] = true;
    idx[i] = static_cast<uint8_t>(found);
  }
  return isFollowAllowed(hand, slots, leadCount, lead, ntFlower, idx, count);
}

namespace detail {

// Slot indices of the non-empty slots, lowest play key first.
inline size_t slotsLowFirst(const uint8_t* hand, size_t slots, uint8_t ntFlower, uint8_t* order) {
  size_t n = 0;
  for (size_t i = 0; i < slots; ++i)
    if (isCard(hand[i])) order[n++] = static_cast<uint8_t>(i);
  std::stable_sort(order, order + n, [&](uint8_t a, uint8_t b) {
    return playKey(hand[a], ntFlower) < playKey(hand[b], ntFlower);
  });
  return n;
}

}  // namespace detail

inline size_t chooseFollow(const uint8_t* hand, size_t slots, size_t leadCount, const uint8_t* lead,
                    uint8_t ntFlower, uint8_t* out) {
  if (!hand || !out) return 0;
  slots = std::min(slots, kHandSlots);
  Preselection pre;
  preselectFollow(hand, slots, leadCount, lead, ntFlower, &pre);
  size_t c = pre.outCount;
  if (pre.leadClass == HUASE_NONE || c == 0) return 0;
  uint8_t order[kHandSlots];
  size_t n = detail::slotsLowFirst(hand, slots, ntFlower, order);
  bool used[kHandSlots] = {};
  size_t count = 0;
  // Does no bounds check; each caller keeps count within c, so `out` needs at most kMaxPlay bytes.
  auto take = [&](size_t s) {
    used[s] = true;
    out[count++] = hand[s];
  };
  for (size_t k = 0; k < n && count < c; ++k) {
    SlotState st = pre.slot[order[k]];
    if (st == SlotState::Locked || st == SlotState::Selected) take(order[k]);
  }
  // Must agree with the count owed in canFollow, or the chosen cards could fail its pair test.
  int owed = pre.leadType == POKER_DUI ? 1 : static_cast<int>(c / 2);
  bool pairsOwed = (pre.leadType == POKER_DUI || pre.leadType == POKER_TUOLAJI) && pre.pairsHeld > owed;
  if (pairsOwed) {
    // Goes from the lowest key up, so the cheapest pairs leave the hand first; room for two cards
    // is checked before each pair.
    for (size_t k = 0; k < n && count + 2 <= c; ++k) {
      size_t s = order[k];
      if (used[s] || pre.slot[s] != SlotState::Free) continue;
      for (size_t m = k + 1; m < n; ++m) {
        size_t t = order[m];
        if (!used[t] && pre.slot[t] == SlotState::Free && hand[t] == hand[s]) {
          take(s);
          take(t);
          break;
        }
      }
    }
  }
  // The first pass fills up with the led class, the second with whatever is still free. Side cards
  // have lower keys than trumps, so they are given up first.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < n && count < c; ++k) {
      size_t s = order[k];
      if (used[s] || pre.slot[s] != SlotState::Free) continue;
      if (pass == 0 && cardClass(hand[s], ntFlower) != pre.leadClass) continue;
      take(s);
    }
  }
  // The hand held too few playable cards; `out` may already have been partly written.
  if (count != c) return 0;
  sortByPlayKey(out, count, ntFlower);
  return count;
}

inline size_t chooseLead(const uint8_t* hand, size_t slots, uint8_t ntFlower, uint8_t* out) {
  if (!hand || !out) return 0;
  slots = std::min(slots, kHandSlots);
  uint8_t order[kHandSlots];
  size_t n = detail::slotsLowFirst(hand, slots, ntFlower, order);
  if (n == 0) return 0;
  // Equal side cards have equal keys and lie next to each other, so comparing neighbours finds
  // every pair. Lowest means by key, where suit outweighs rank: a pair of diamond aces (13) goes
  // before a pair of club fives (20).
  for (size_t k = 0; k + 1 < n; ++k) {
    uint8_t c = hand[order[k]];
    if (!isTrump(c, ntFlower) && hand[order[k + 1]] == c) {
      out[0] = out[1] = c;
      return 2;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    if (!isTrump(hand[order[k]], ntFlower)) {
      out[0] = hand[order[k]];
      return 1;
    }
  }
  // Only trumps are left, and the lowest goes alone even when it has a twin.
  out[0] = hand[order[0]];
  return 1;
}

// Each suit of a pack carries 25 points, so the two packs hold 200 in all.
inline int cardPoints(uint8_t card) {
  if (!isCard(card) || isJoker(card)) return 0;
  switch (rankOf(card)) {
    case 4: return 5;
    case 9: return 10;
    case 12: return 10;
    default: return 0;
  }
}

}  // namespace cardrules
