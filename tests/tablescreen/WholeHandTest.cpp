// A whole hand against the stand-in game server and two bots, played by taps: the server's bodies
// go to SceneLogic as they come, the card layer shows them, and a player picks every bury and
// every play by tapping cards and buttons. Only the bidding and the trump choice, which belong to
// the bidding panel, are sent as that panel would send them.
#include "tablescreen/CardTable.h"
#include "tools/standin/table/TableGame.h"

namespace cardtest {
namespace {

struct Seat {
  const char* name;
  uint32_t seed;
  bool banker;  // the player bids 0 at the first turn and so becomes banker
};
void PrintTo(const Seat& s, std::ostream* os) { *os << s.name; }

class WholeHand : public CardTableTest, public ::testing::WithParamInterface<Seat> {
 protected:
  // The selected cards, as bytes.
  Cards selection() const {
    Cards v;
    for (PokerCard* c : shownHand())
      if (c->getTag() == PlayerPokerManager::kTagSelected) v.push_back(static_cast<uint8_t>(c->getPokerByte()));
    return sorted(v);
  }
  PokerCard* shownWith(uint8_t byte, bool selected) const {
    for (PokerCard* c : shownHand())
      if (c->getPokerByte() == byte && (c->getTag() == PlayerPokerManager::kTagSelected) == selected &&
          c->getColor() == zge::Color3B::white())
        return c;
    return nullptr;
  }
  // Taps until the selection is the wanted cards; false when a card cannot be reached.
  bool choose(Cards want) {
    want = sorted(want);
    for (int round = 0; round < 40; ++round) {
      Cards have = selection();
      if (have == want) return true;
      PokerCard* tap = nullptr;
      for (uint8_t b : have)
        if (std::count(have.begin(), have.end(), b) > std::count(want.begin(), want.end(), b)) {
          tap = shownWith(b, true);
          break;
        }
      if (!tap)
        for (uint8_t b : want)
          if (std::count(want.begin(), want.end(), b) > std::count(have.begin(), have.end(), b)) {
            tap = shownWith(b, false);
            break;
          }
      if (!tap) return false;
      tapCard(tap);
    }
    return false;
  }
  void act(standin::TableGame& game) {
    // The bidding panel's part.
    for (; m_viewsSeen < hub.views.size(); ++m_viewsSeen) {
      int v = hub.views[m_viewsSeen];
      if (v == LV_BID_TURN && data.m_WNextBidUser == 0) {
        bool first = data.m_ByteCallScore > 100;
        data.m_iSelfBid = GetParam().banker ? 0 : (first ? 100 : 1);
        logic->onViewUpdata(VL_BID);
      }
      if (v == LV_BANKER && data.m_WBanker == 0) {
        data.m_byteNtFlower = 0x20;
        logic->onViewUpdata(VL_TRUMP);
      }
    }
    // The player's part, by taps.
    if (cards->maiPaiButton()->isVisible() && cards->phase() == PokerPhase::Burying) {
      std::vector<PokerCard*> shown = shownHand();
      ASSERT_EQ(shown.size(), 36u);
      for (size_t i = shown.size() - 8; i < shown.size(); ++i) tapCard(shown[i]);
      ASSERT_EQ(cards->selectedCount(), 8) << cards->buryHint()->getString();
      tapNode(cards->maiPaiButton());
      ++m_buries;
    }
    if (cards->outCardButton()->isVisible() && !cards->isTouchLocked() && data.m_WCurrentUser == 0 &&
        game.currentChair() == 0 && game.phase() == standin::TableGame::Phase::Play) {
      uint8_t out[cardrules::kMaxPlay];
      const Cards& lead = game.trickLead();
      size_t n = lead.empty() ? cardrules::chooseLead(data.m_ByteHandCard, 36, data.m_byteNtFlower, out)
                              : cardrules::chooseFollow(data.m_ByteHandCard, 36, lead.size(), lead.data(),
                                                        data.m_byteNtFlower, out);
      ASSERT_GT(n, 0u);
      ASSERT_TRUE(choose(Cards(out, out + n))) << "cards out of reach";
      ASSERT_EQ(cards->outCardButton()->getColor(), zge::Color3B::white()) << "the play button stays grey";
      tapNode(cards->outCardButton());
      ++m_plays;
    }
  }

  size_t m_viewsSeen = 0;
  int m_plays = 0;
  int m_buries = 0;
};

TEST_P(WholeHand, IsPlayedByTapsToTheEnd) {
  standin::TableOptions o;
  o.seed = GetParam().seed;
  standin::TableGame game(o);
  game.setClient(0, true);
  game.start();
  size_t sentSeen = 0;
  int refused = 0, undecoded = 0;
  for (int step = 0; step < 6000 && !game.finished(); ++step) {
    for (const standin::TableMessage& m : game.takeOutgoing())
      if (m.seat == 0 && !msg(m.sub, m.body)) ++undecoded;
    act(game);
    if (HasFatalFailure()) return;
    for (; sentSeen < hub.sent.size(); ++sentSeen)
      if (!game.onRequest(0, hub.sent[sentSeen].sub, hub.sent[sentSeen].body)) ++refused;
    advance(0.1);
    game.tick(0.1);
  }
  for (const standin::TableMessage& m : game.takeOutgoing())
    if (m.seat == 0 && !msg(m.sub, m.body)) ++undecoded;
  advance(1);

  ASSERT_TRUE(game.finished());
  EXPECT_FALSE(game.conceded());
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(undecoded, 0);
  EXPECT_EQ(game.banker() == 0, GetParam().banker);
  EXPECT_EQ(m_buries, GetParam().banker ? 1 : 0);
  EXPECT_EQ(std::count(hub.views.begin(), hub.views.end(), LV_TRUSTEE), 0) << "every turn was the player's own";
  EXPECT_GE(m_plays, 10);
  EXPECT_EQ(m_plays, game.tricksPlayed());
  EXPECT_EQ(static_cast<int>(hub.sentOf(SUB_PLAY).size()), m_plays);
  EXPECT_TRUE(sorted(handArray()).empty());
  EXPECT_TRUE(shownHand().empty());
  EXPECT_EQ(cards->phase(), PokerPhase::Ended);
  EXPECT_FALSE(cards->isTouchRegistered());
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeHand,
                         ::testing::Values(Seat{"Banker3", 3, true}, Seat{"Catcher3", 3, false},
                                           Seat{"Banker11", 11, true}, Seat{"Catcher12", 12, false}),
                         [](const ::testing::TestParamInfo<Seat>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace cardtest
