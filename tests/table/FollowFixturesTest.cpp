// The client's lead and follow rules on hands where an earlier reading locked the player out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "table/CardRules.h"

using namespace cardrules;

namespace {

using Cards = std::vector<uint8_t>;

bool allowed(const Cards& hand, const Cards& lead, const Cards& play, uint8_t nt) {
  return isFollowAllowedCards(hand.data(), hand.size(), lead.size(), lead.data(), nt, play.data(), play.size());
}

}  // namespace

// A trump pair is led; the player holds one trump and two side pairs. The trump is locked in and
// any second card completes the follow: the side pairs are not of the led class, so no pair is owed.
TEST(FollowFixtures, TrumpPairLedWithOneTrumpAndTwoSidePairs) {
  const uint8_t nt = 0x20;
  const Cards lead = {0x26, 0x26};                          // sevens of hearts
  const Cards hand = {0x4F, 0x3B, 0x3B, 0x19, 0x19, 0x05};  // big joker, jacks of spades, tens of clubs
  Preselection pre;
  preselectFollow(hand.data(), hand.size(), lead.size(), lead.data(), nt, &pre);
  EXPECT_EQ(pre.slot[0], SlotState::Locked);
  for (size_t s = 1; s < hand.size(); ++s) EXPECT_EQ(pre.slot[s], SlotState::Free) << s;
  EXPECT_EQ(pre.pairsHeld, 0);

  for (const Cards& play : {Cards{0x4F, 0x3B}, Cards{0x4F, 0x19}, Cards{0x3B, 0x4F}, Cards{0x4F, 0x05}})
    EXPECT_TRUE(allowed(hand, lead, play, nt)) << int(play[0]) << " " << int(play[1]);
  EXPECT_FALSE(allowed(hand, lead, {0x3B, 0x3B}, nt));  // the locked trump left out
  EXPECT_FALSE(allowed(hand, lead, {0x4F}, nt));

  uint8_t out[kMaxPlay];
  size_t n = chooseFollow(hand.data(), hand.size(), lead.size(), lead.data(), nt, out);
  ASSERT_EQ(n, 2u);
  EXPECT_NE(std::find(out, out + n, 0x4F), out + n);
  EXPECT_TRUE(allowed(hand, lead, Cards(out, out + n), nt));
}

// Three cards of more than one class are no lead, whichever class comes first.
TEST(LeadRule, MixedLeadsOfThreeAreRefused) {
  struct Case {
    Cards cards;
    bool ok;
  } cases[] = {
      {{0x4F, 0x3D, 0x3C}, false},  // a trump in front of two spades
      {{0x3D, 0x3D, 0x4F}, false},  // a spade pair with a trump
      {{0x3D, 0x3C, 0x1D}, false},  // two side suits
      {{0x3D, 0x2D, 0x26}, false},  // a spade with two trumps
      {{0x36, 0x3D, 0x3C}, false},  // the seven of spades is a trump
      {{0x3D, 0x3C, 0x3B}, false},  // one side suit, but no pair or tractor
      {{0x4F, 0x26, 0x21}, true},   // three trumps
      {{0x2D, 0x36, 0x01}, true},   // trumps of three suits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canLead(c.cards.size(), c.cards.data(), 0x20), c.ok)
        << int(c.cards[0]) << " " << int(c.cards[1]) << " " << int(c.cards[2]);
  }
}
