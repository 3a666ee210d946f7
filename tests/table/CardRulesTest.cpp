#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "table/CardRules.h"
#include "table/SceneData.h"

using namespace cardrules;

namespace {

using Cards = std::vector<uint8_t>;

std::string hex(const Cards& c) {
  std::string s;
  char buf[8];
  for (uint8_t b : c) {
    snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  return s;
}

}  // namespace

TEST(CardClass, EveryTrumpSuit) {
  struct Case {
    uint8_t card, nt;
    int cls;
  } cases[] = {
      {0x4F, 0x30, HUASE_ZHU}, {0x4E, 0x00, HUASE_ZHU},
      {0x36, 0x20, HUASE_ZHU}, {0x06, 0x10, HUASE_ZHU},  // sevens of any suit
      {0x31, 0x20, HUASE_ZHU}, {0x01, 0x30, HUASE_ZHU},  // twos of any suit
      {0x3D, 0x30, HUASE_ZHU},                           // initial trump spades
      {0x3D, 0x20, HUASE_HEITAO}, {0x2D, 0x20, HUASE_ZHU}, {0x2D, 0x30, HUASE_HONGTAO},
      {0x1B, 0x10, HUASE_ZHU}, {0x1B, 0x00, HUASE_MEIHUA},
      {0x05, 0x00, HUASE_ZHU}, {0x05, 0x30, HUASE_FANGKUAI},
      // an empty slot is no card, also when diamonds are trump
      {0x00, 0x00, HUASE_NONE}, {0x00, 0x30, HUASE_NONE},
      {0x0E, 0x30, HUASE_NONE}, {0x50, 0x30, HUASE_NONE}, {0x4D, 0x30, HUASE_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cardClass(c.card, c.nt), c.cls) << std::hex << int(c.card) << " nt " << int(c.nt);
    int kind = c.cls == HUASE_NONE ? 0 : (c.cls == HUASE_ZHU ? PAI_TYPE_ZHU : PAI_TYPE_FU);
    EXPECT_EQ(checkPaiType(c.card, c.nt), kind) << std::hex << int(c.card);
  }
  uint8_t two[] = {0x2D, 0x3D};
  EXPECT_EQ(checkHuaSe(2, two, 0x20), HUASE_ZHU);
  EXPECT_EQ(checkHuaSe(0, two, 0x20), HUASE_NONE);
}

TEST(CardValues, TractorValues) {
  EXPECT_EQ(getFuPaiTuoLaJiValue(0x3A), 0x39);
  EXPECT_EQ(getFuPaiTuoLaJiValue(0x37), 0x36);
  EXPECT_EQ(getFuPaiTuoLaJiValue(0x35), 0x35);
  struct Case {
    uint8_t card;
    int value;
  } trumps[] = {{0x24, 100}, {0x25, 101}, {0x27, 102}, {0x28, 103}, {0x29, 104}, {0x2A, 105},
                {0x2B, 106}, {0x2C, 107}, {0x2D, 108}, {0x31, 109}, {0x21, 110}, {0x36, 111},
                {0x26, 112}, {0x4E, 113}, {0x4F, 114}, {0x00, 0}};
  for (const Case& c : trumps) EXPECT_EQ(getZhuPaiTuoLaJiValue(c.card, 0x20), c.value) << std::hex << int(c.card);
}

TEST(CardOrder, HandOrderWithHeartsTrump) {
  Cards hand = {0x04, 0x3D, 0x21, 0x16, 0x2D, 0x4E, 0x1D, 0x06, 0x31, 0x24, 0x34, 0x26,
                0x01, 0x0D, 0x4F, 0x11, 0x36, 0x14};
  sortByPlayKey(hand.data(), hand.size(), 0x20);
  Cards want = {0x4F, 0x4E, 0x26, 0x36, 0x16, 0x06, 0x21, 0x31, 0x11,
                0x01, 0x2D, 0x24, 0x3D, 0x34, 0x1D, 0x14, 0x0D, 0x04};
  EXPECT_EQ(hex(hand), hex(want));
}

TEST(CardOrder, DealOrderGivesEveryByteBack) {
  // 0x4F + 1000 has low byte 0x37: the card comes from the pair, not from the key.
  Cards hand = {0x05, 0x4F, 0x21, 0x3D, 0x06, 0x36, 0x4E, 0x11, 0x00, 0x2B};
  sortByDealKey(hand.data(), hand.size());
  Cards want = {0x4F, 0x4E, 0x36, 0x06, 0x21, 0x11, 0x3D, 0x2B, 0x05, 0x00};
  EXPECT_EQ(hex(hand), hex(want));
  EXPECT_EQ(dealKey(0x4F), 0x4F + 1000);
  EXPECT_EQ(dealKey(0x36), 0x36 + 500);
  EXPECT_EQ(dealKey(0x31), 0x31 + 200);
}

TEST(PlayType, Table) {
  struct Case {
    Cards cards;
    uint8_t nt;
    int type;
  } cases[] = {
      {{0x3A}, 0x20, POKER_DAN},
      {{0x3A, 0x3A}, 0x20, POKER_DUI},
      {{0x3A, 0x39}, 0x20, POKER_SHUAI},
      {{}, 0x20, POKER_SHUAI},
      {{0x00, 0x00}, 0x20, POKER_SHUAI},
      {{0x3A, 0x3A, 0x39, 0x39}, 0x20, POKER_TUOLAJI},
      {{0x37, 0x37, 0x35, 0x35}, 0x20, POKER_TUOLAJI},  // across the seven's gap
      {{0x38, 0x38, 0x35, 0x35}, 0x20, POKER_SHUAI},
      {{0x2D, 0x2D, 0x31, 0x31}, 0x20, POKER_TUOLAJI},  // ace of trumps, twos
      {{0x31, 0x31, 0x11, 0x11}, 0x20, POKER_SHUAI},    // two other twos: both 109
      {{0x21, 0x21, 0x31, 0x31}, 0x20, POKER_TUOLAJI},  // two of trumps over another two
      {{0x26, 0x26, 0x36, 0x36}, 0x20, POKER_TUOLAJI},  // seven of trumps over another seven
      {{0x4F, 0x4F, 0x4E, 0x4E}, 0x20, POKER_TUOLAJI},
      {{0x4E, 0x4E, 0x26, 0x26}, 0x20, POKER_TUOLAJI},
      {{0x3A, 0x3A, 0x39, 0x39, 0x38, 0x15}, 0x20, POKER_SHUAI},
      {{0x3A, 0x3A, 0x39, 0x39, 0x25, 0x25}, 0x20, POKER_SHUAI},
      {{0x3A, 0x3A, 0x3A, 0x39}, 0x20, POKER_SHUAI},
      {{0x3A, 0x3A, 0x39, 0x39, 0x38, 0x38}, 0x20, POKER_TUOLAJI},
      {{0x39, 0x3A, 0x38, 0x3A, 0x39, 0x38}, 0x20, POKER_TUOLAJI},  // any order
      {{0x3A, 0x3A, 0x39}, 0x20, POKER_SHUAI},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkOutCardType(c.cards.size(), c.cards.data(), c.nt), c.type) << hex(c.cards);
    EXPECT_EQ(checkTuoLaJi(c.cards.size(), c.cards.data(), c.nt), c.type == POKER_TUOLAJI) << hex(c.cards);
  }
}

TEST(LeadRule, Table) {
  struct Case {
    Cards cards;
    bool ok;
  } cases[] = {
      {{}, false},
      {{0x3D}, true},
      {{0x3D, 0x3C}, false},             // side, neither pair nor tractor
      {{0x4F, 0x26, 0x21}, true},        // any trump combination
      {{0x3D, 0x2D}, false},             // side spade with a trump
      {{0x3D, 0x1D}, false},             // two suits
      {{0x3C, 0x3C}, true},
      {{0x3A, 0x3A, 0x39, 0x39}, true},
      {{0x00}, false},                   // an empty slot is never sent
      {{0x3D, 0x00}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canLead(c.cards.size(), c.cards.data(), 0x20), c.ok) << hex(c.cards);
}

TEST(FollowRule, PairsOwed) {
  // A pair of clubs is led; two pairs held: only a pair lights the button.
  Cards bad = {0x1B, 0x15}, good = {0x19, 0x19};
  EXPECT_FALSE(canFollow(2, bad.data(), 2, POKER_DUI, 2));
  EXPECT_TRUE(canFollow(2, good.data(), 2, POKER_DUI, 2));
  EXPECT_TRUE(canFollow(2, bad.data(), 2, POKER_DUI, 1));   // no more pairs than owed
  EXPECT_FALSE(canFollow(1, good.data(), 2, POKER_DUI, 0));  // wrong count
  Cards four = {0x1B, 0x19, 0x1B, 0x15};
  EXPECT_FALSE(canFollow(4, four.data(), 4, POKER_TUOLAJI, 3));  // breaks the owed pairs
  Cards fourOk = {0x1B, 0x19, 0x1B, 0x19};
  EXPECT_TRUE(canFollow(4, fourOk.data(), 4, POKER_TUOLAJI, 3));
  EXPECT_TRUE(canFollow(4, four.data(), 4, POKER_TUOLAJI, 2));
  EXPECT_TRUE(canFollow(2, bad.data(), 2, POKER_SHUAI, 5));
}

namespace {

std::string states(const Preselection& p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "EFGSL"[static_cast<int>(p.slot[i])];
  return s;
}

}  // namespace

TEST(Preselection, Branches) {
  struct Case {
    const char* name;
    Cards hand;
    Cards lead;
    uint8_t nt;
    const char* want;  // E empty, F free, G grey, S selected, L locked
    int pairs;
  } cases[] = {
      // More than c of the class: others grey, pairs counted (two pairs: the player chooses).
      {"pair lead, two pairs", {0x4F, 0x1B, 0x1B, 0x19, 0x19, 0x15, 0x3D}, {0x1C, 0x1C}, 0x20, "GFFFFFG", 2},
      // Exactly one pair: it is selected, the rest grey.
      {"pair lead, one pair", {0x1B, 0x1B, 0x19, 0x15, 0x3D}, {0x1C, 0x1C}, 0x20, "SSGGG", 1},
      // Exactly c: all selected.
      {"exactly c", {0x3D, 0x1B, 0x19, 0x05}, {0x1C, 0x1C}, 0x20, "GSSG", 0},
      // Fewer than c: locked, others free (one spade against a pair of spades).
      {"fewer than c", {0x3D, 0x1B, 0x19, 0x05}, {0x3C, 0x3C}, 0x20, "LFFF", 0},
      // Tractor of 2 pairs, exactly 2 pairs held: only the pairs white, nothing selected.
      {"tractor, p pairs", {0x3D, 0x3D, 0x3B, 0x3B, 0x39, 0x05}, {0x38, 0x38, 0x37, 0x37}, 0x20, "FFFFGG", 2},
      // Tractor, fewer pairs: the pair locked.
      {"tractor, fewer pairs", {0x3D, 0x3D, 0x3B, 0x39, 0x35, 0x05}, {0x38, 0x38, 0x37, 0x37}, 0x20, "LLFFFG", 1},
      // Tractor, more pairs: nothing forced.
      {"tractor, more pairs", {0x3D, 0x3D, 0x3B, 0x3B, 0x39, 0x39, 0x05}, {0x38, 0x38, 0x37, 0x37}, 0x20, "FFFFFFG", 3},
      // Trump lead with exactly c trumps: ends there, even though a pair is held.
      {"trump exactly c", {0x4F, 0x4F, 0x3D, 0x1B}, {0x26, 0x26}, 0x20, "SSGG", 0},
      // Trump tractor lead, fewer trumps than c: ends at step 2, no more locking than the lead.
      {"trump fewer than c", {0x4F, 0x4F, 0x26, 0x3D, 0x1B, 0x19}, {0x21, 0x21, 0x31, 0x31}, 0x20, "LLLFFF", 0},
      // Empty slots stay out.
      {"empty slots", {0x00, 0x1B, 0x00, 0x19, 0x3D}, {0x1C}, 0x20, "EFEFG", 0},
  };
  for (const Case& c : cases) {
    Preselection p;
    preselectFollow(c.hand.data(), c.hand.size(), c.lead.size(), c.lead.data(), c.nt, &p);
    EXPECT_EQ(states(p, c.hand.size()), c.want) << c.name;
    EXPECT_EQ(p.pairsHeld, c.pairs) << c.name;
  }
}

TEST(Preselection, OneSpadeAgainstAPairMustBeCompleted) {
  Cards hand = {0x4F, 0x3D, 0x1B, 0x19, 0x05};
  Cards lead = {0x3C, 0x3C};
  uint8_t onlySpade[] = {1};
  EXPECT_FALSE(isFollowAllowed(hand.data(), hand.size(), 2, lead.data(), 0x20, onlySpade, 1));
  uint8_t withoutSpade[] = {2, 3};
  EXPECT_FALSE(isFollowAllowed(hand.data(), hand.size(), 2, lead.data(), 0x20, withoutSpade, 2));
  uint8_t spadeAndAny[] = {4, 1};
  EXPECT_TRUE(isFollowAllowed(hand.data(), hand.size(), 2, lead.data(), 0x20, spadeAndAny, 2));
  uint8_t twice[] = {1, 1};
  EXPECT_FALSE(isFollowAllowed(hand.data(), hand.size(), 2, lead.data(), 0x20, twice, 2));
  uint8_t out[kMaxPlay];
  size_t n = chooseFollow(hand.data(), hand.size(), 2, lead.data(), 0x20, out);
  ASSERT_EQ(n, 2u);
  EXPECT_TRUE(isFollowAllowedCards(hand.data(), hand.size(), 2, lead.data(), 0x20, out, n));
  EXPECT_TRUE(std::find(out, out + n, 0x3D) != out + n);
}

TEST(Preselection, GreyCardsCannotBeSent) {
  Cards hand = {0x4F, 0x1B, 0x1B, 0x19, 0x19, 0x15, 0x3D};
  Cards lead = {0x1C, 0x1C};
  Cards trump = {0x4F, 0x1B};
  EXPECT_FALSE(isFollowAllowedCards(hand.data(), hand.size(), 2, lead.data(), 0x20, trump.data(), 2));
  Cards mixed = {0x1B, 0x15};
  EXPECT_FALSE(isFollowAllowedCards(hand.data(), hand.size(), 2, lead.data(), 0x20, mixed.data(), 2));
  Cards pair = {0x19, 0x19};
  EXPECT_TRUE(isFollowAllowedCards(hand.data(), hand.size(), 2, lead.data(), 0x20, pair.data(), 2));
  Cards ghost = {0x1D, 0x1D};
  EXPECT_FALSE(isFollowAllowedCards(hand.data(), hand.size(), 2, lead.data(), 0x20, ghost.data(), 2));
}

TEST(Choose, LeadIsAlwaysLegal) {
  Cards hand = {0x4F, 0x26, 0x3D, 0x3B, 0x3B, 0x05};
  uint8_t out[kMaxPlay];
  size_t n = chooseLead(hand.data(), hand.size(), 0x20, out);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(out[0], 0x3B);
  EXPECT_TRUE(canLead(n, out, 0x20));
  Cards trumps = {0x4F, 0x26, 0x00};
  n = chooseLead(trumps.data(), trumps.size(), 0x20, out);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(out[0], 0x26);
  Cards none = {0, 0};
  EXPECT_EQ(chooseLead(none.data(), none.size(), 0x20, out), 0u);
}

TEST(CardPoints, FivesTensKings) {
  EXPECT_EQ(cardPoints(0x34), 5);
  EXPECT_EQ(cardPoints(0x09), 10);
  EXPECT_EQ(cardPoints(0x2C), 10);
  EXPECT_EQ(cardPoints(0x2D), 0);
  EXPECT_EQ(cardPoints(0x4F), 0);
  EXPECT_EQ(cardPoints(0x00), 0);
}

TEST(SceneDataRecord, ResetAndViewChairs) {
  static SceneData data;
  std::memset(&data, 0x5A, sizeof data);
  initSceneData(&data);
  prepareSceneDataForView(&data);
  EXPECT_EQ(data.m_ByteCallScore, 110);
  EXPECT_EQ(data.m_ByteBankerScore, 80);
  EXPECT_EQ(data.m_byteNtFlower, 0x30);
  EXPECT_EQ(data.m_iLastTurnWinner, -1);
  EXPECT_EQ(data.m_WSelfChairID, 0xFFFF);
  EXPECT_EQ(data.m_ByteHandCard[35], 0);
  EXPECT_EQ(viewChairOf(0, 2), 1);
  EXPECT_EQ(viewChairOf(1, 2), 2);
  EXPECT_EQ(viewChairOf(2, 2), 0);
  EXPECT_EQ(viewChairOf(0, 1), 2);
  EXPECT_EQ(viewChairOf(0xFFFF, 1), kNoChair);  // no seat stays no seat
  EXPECT_EQ(viewChairOf(3, 0), kNoChair);
  EXPECT_EQ(viewChairOf(1, 0xFFFF), kNoChair);
}
