// The view hub's routing of the table's messages, one case per message as the server sends it:
// the countdown that starts (seat and seconds) and the buttons the player then sees. The player
// sits on chair 1: the left seat is chair 2, the right seat chair 0.
#include <functional>
#include <ostream>

#include "table/PokerCard.h"
#include "tablescene/LaterLayers.h"
#include "zv_myclass/GraySprite.h"
#include "tablescene/TableBodies.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

// These are server chairs. The countdowns and the banker marker use view chairs instead, counted
// from the player: server chair 1 becomes view 0, chair 2 becomes view 1 and chair 0 becomes view
// 2.
constexpr uint16_t kRight = 0, kSelf = 1, kLeft = 2;

struct Buttons {
  bool play, bury, concede;
  bool operator==(const Buttons& o) const { return play == o.play && bury == o.bury && concede == o.concede; }
};
std::ostream& operator<<(std::ostream& os, const Buttons& b) {
  return os << "play " << b.play << ", bury " << b.bury << ", concede " << b.concede;
}

// Handed to a case's own checks when it runs. The cases are built before any table exists, so
// their lambdas cannot capture the view or the recorders.
struct Seen {
  SceneView* view;
  LaterLayers* later;
};

struct RouteCase {
  const char* name;
  // Messages here only bring the table to the right point. The countdowns they start are discarded
  // before the case's own message goes out.
  std::vector<Message> before;  // the hand so far
  std::vector<Message> sent;    // the message of the case
  // The complete list in order: an empty one means that the message must start no countdown.
  std::vector<Countdown> countdowns;
  Buttons buttons;
  // Further checks, or nullptr when the countdown and the buttons say enough.
  std::function<void(const Seen&)> more;
};
// Makes a failure print the case name in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RouteCase& c) { return os << c.name; }

// The first list is taken by value, so a shared opening such as `bid` stays unchanged for the next
// case.
std::vector<Message> join(std::vector<Message> a, const std::vector<Message>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The hand up to the first lead with the banker on `chair`, the trump hearts.
std::vector<Message> upToPlay(uint16_t chair) {
  // When the banker is the player, the buried message carries the bottom cards. For another banker
  // it holds eight zero bytes instead.
  return {deal(),       bidTurn(0xFFFF, kSelf, 105, 0), banker(chair, 80), trump(0x20),
          buried(chair == kSelf ? bottomCards() : std::vector<uint8_t>(8, 0)), playBegins()};
}

// A null node counts as not shown, and so does a visible one under a hidden parent.
bool shown(const zge::Node* n) { return n && zge::isVisibleInTree(n); }

std::vector<RouteCase> cases() {
  // The first argument of bidTurn is the chair that just bid and the second the chair to bid next.
  // 0xFFFF stands where nobody has bid yet, as in this opening turn.
  const std::vector<Message> bid = {deal(), bidTurn(0xFFFF, kSelf, 105, 0)};
  std::vector<RouteCase> c;
  c.push_back({"Deal", {}, {deal()}, {}, {false, false, false}, [](const Seen& s) {
                 EXPECT_EQ(SceneView::Stage::Dealt, s.view->stage());
                 EXPECT_FALSE(s.view->backMenu()->isVisible());
                 EXPECT_FALSE(s.later->shuffle->shuffling);
                 EXPECT_EQ(1, s.later->tips->handStarts);
               }});
  // The player's own turn runs on view chair 0, and the panel switches to bidding mode.
  c.push_back({"OwnBidTurn", {deal()}, {bidTurn(0xFFFF, kSelf, 105, 0)}, {{Countdown::Player, 0, 16}},
               {false, false, false}, [](const Seen& s) {
                 ASSERT_NE(nullptr, s.view->biddingPanel());
                 EXPECT_EQ(CallBet::kModeBidding, s.view->biddingPanel()->getMode());
                 // The first bidder cannot pass.
                 EXPECT_FALSE(shown(s.view->biddingPanel()->getPassButton()));
               }});
  c.push_back({"LeftBidTurn", {deal()}, {bidTurn(0xFFFF, kLeft, 105, 0)}, {{Countdown::Player, 1, 16}},
               {false, false, false}, [](const Seen& s) {
                 EXPECT_EQ(CallBet::kModeWaiting, s.view->biddingPanel()->getMode());
               }});
  // Level 2 lights the background and lamp 2, but not the lower lamp 1. The turn moves to chair 2,
  // so the clock starts on view chair 1.
  c.push_back({"BidShowsTheLamps", bid, {bidTurn(kSelf, kLeft, 60, 2)}, {{Countdown::Player, 1, 16}},
               {false, false, false}, [](const Seen& s) {
                 EXPECT_TRUE(s.view->lampBackground()->isVisible());
                 EXPECT_TRUE(s.view->lamp(2)->isVisible());
                 EXPECT_FALSE(s.view->lamp(1)->isVisible());
               }});
  // The marker copies its seat from the scene data, so this also checks the conversion there:
  // banker chair 1 must have become view chair 0.
  c.push_back({"OwnBanker", bid, {banker(kSelf, 80)}, {{Countdown::Player, 0, 15}}, {false, false, false},
               [](const Seen& s) {
                 EXPECT_EQ(1, s.later->banker->shown);
                 EXPECT_EQ(0, s.later->banker->seat);
               }});
  c.push_back({"LeftBanker", bid, {banker(kLeft, 80)}, {{Countdown::Player, 1, 15}}, {false, false, false},
               [](const Seen& s) { EXPECT_EQ(1, s.later->banker->seat); }});
  // The player's own bury uses the dingZhu clock. The concede button depends on the last argument
  // of the banker message: true here, false in the next case, where only the bury button may show.
  c.push_back({"OwnTrumpStartsTheBury", join(bid, {banker(kSelf, 80, 1, true)}), {trump(0x20)},
               {{Countdown::DingZhu, 0, 40}}, {false, true, true}, nullptr});
  c.push_back({"OwnTrumpWithoutConcession", join(bid, {banker(kSelf, 80, 1, false)}), {trump(0x20)},
               {{Countdown::DingZhu, 0, 40}}, {false, true, false}, nullptr});
  // The same 40 seconds as for the player's own bury, but on the ordinary player clock and at view
  // chair 2, with no buttons.
  c.push_back({"RightTrump", join(bid, {banker(kRight, 80)}), {trump(0x30)}, {{Countdown::Player, 2, 40}},
               {false, false, false}, nullptr});
  c.push_back({"BuriedRemovesTheBiddingPanel", join(bid, {banker(kRight, 80), trump(0x30)}),
               {buried(std::vector<uint8_t>(8, 0))}, {}, {false, false, false},
               [](const Seen& s) { EXPECT_EQ(nullptr, s.view->biddingPanel()); }});
  // The player's own first lead also uses the dingZhu clock, and the concede button is still up
  // beside the play button. When another seat leads, as in the next case, the player clock runs.
  c.push_back({"OwnFirstLead", join(bid, {banker(kSelf, 80), trump(0x20), buried(bottomCards())}), {playBegins()},
               {{Countdown::DingZhu, 0, 15}}, {true, false, true}, nullptr});
  c.push_back({"LeftFirstLead", join(bid, {banker(kLeft, 80), trump(0x20), buried(std::vector<uint8_t>(8, 0))}),
               {playBegins()}, {{Countdown::Player, 1, 15}}, {false, false, false}, nullptr});
  // The second argument of played is the chair to move next. It is the player here, so the clock
  // goes to view chair 0 and the play button appears. In the next case it is the left seat, so the
  // button stays away.
  c.push_back({"LeftLedMyTurn", upToPlay(kLeft), {played(kLeft, kSelf, kLeft, kLeft, false, {0x3D})},
               {{Countdown::Player, 0, 15}}, {true, false, false}, nullptr});
  c.push_back({"RightLedLeftsTurn", upToPlay(kRight), {played(kRight, kLeft, kRight, kRight, false, {0x3D})},
               {{Countdown::Player, 1, 15}}, {false, false, false}, nullptr});
  c.push_back({"OwnPlayReported", join(upToPlay(kRight), {played(kRight, kSelf, kRight, kRight, false, {0x3D})}),
               {played(kSelf, kLeft, kRight, kRight, false, {0x3C})}, {{Countdown::Player, 1, 15}},
               {false, false, false}, [](const Seen& s) {
                 // The server played it for the player: it left the hand.
                 for (int i = 0; i < PlayerPokerManager::kHandSprites; ++i) {
                   PokerCard* card = s.view->cardLayer()->handCard(i);
                   // A sprite fails only if it is visible and still has this card, so a hidden one
                   // that kept its old value does no harm.
                   EXPECT_FALSE(card->isVisible() && card->getPokerByte() == 0x3C) << i;
                 }
               }});
  // The left seat's card completes the trick, and the message names the player as winner and next
  // to move. So the clock and the play button come back to the player, and the history arrow
  // appears.
  c.push_back({"TrickWonByMe",
               join(upToPlay(kRight), {played(kRight, kSelf, kRight, kRight, false, {0x2B}),
                                       played(kSelf, kLeft, kRight, kRight, false, {0x2D})}),
               {played(kLeft, kSelf, kRight, kSelf, true, {0x2C})}, {{Countdown::Player, 0, 15}},
               {true, false, false},
               [](const Seen& s) { EXPECT_TRUE(shown(s.view->cardLayer()->historyArrow())); }});
  c.push_back({"ThrowCutDownMyTurn", upToPlay(kLeft), {throwCut(kSelf, kLeft, {0x3D, 0x3C, 0x3B}, 1)},
               {{Countdown::Player, 0, 15}}, {true, false, false}, nullptr});
  // The repeated message must change nothing: one showing and one reset are recorded, not two, and
  // no countdown starts.
  c.push_back({"TrusteeTwiceShowsTheOverlayOnce", upToPlay(kLeft), {trustee(kSelf, true), trustee(kSelf, true)}, {},
               {false, false, false}, [](const Seen& s) {
                 EXPECT_TRUE(s.view->isAutoPlay());
                 EXPECT_TRUE(s.later->trustee->isVisible());
                 EXPECT_EQ(1, s.later->trustee->timesShown);
                 EXPECT_EQ(1, s.later->trustee->resets);
                 EXPECT_TRUE(s.later->timer->autoPlay);
               }});
  c.push_back({"AnotherSeatsTrusteeChangesNothing", upToPlay(kLeft), {trustee(kRight, true)}, {},
               {false, false, false}, [](const Seen& s) { EXPECT_FALSE(s.view->isAutoPlay()); }});
  // The same cards as in TrickWonByMe, listed in the order of server chairs 0, 1 and 2.
  const std::vector<uint8_t> rows[3] = {{0x2B}, {0x2D}, {0x2C}};
  c.push_back({"FinalTrickHidesTheHandAndLaterPointsStayStill", upToPlay(kRight),
               {lastTrick(kSelf, rows), points(20, {0x29, 0x2C}, 0)}, {}, {false, false, false},
               [](const Seen& s) {
                 EXPECT_TRUE(s.view->finalTrickShown());
                 for (int i = 0; i < PlayerPokerManager::kHandSprites; ++i)
                   EXPECT_FALSE(s.view->cardLayer()->handCard(i)->isVisible()) << i;
                 // The points message with 20 comes after the final trick, so the total must still
                 // read 0.
                 EXPECT_EQ(0, s.view->cardLayer()->pointsTotal());
               }});
  // Automatic play is switched on first so that the hand's end has something to clear. Without it,
  // the checks on the overlay and the autoPlay flag would prove nothing.
  c.push_back({"HandEnd", upToPlay(kLeft), {trustee(kSelf, true), handEnd(true, 40)}, {}, {false, false, false},
               [](const Seen& s) {
                 EXPECT_EQ(SceneView::Stage::Ending, s.view->stage());
                 EXPECT_EQ(nullptr, s.view->biddingPanel());
                 EXPECT_FALSE(s.view->isAutoPlay());
                 EXPECT_FALSE(s.later->trustee->isVisible());
                 EXPECT_FALSE(s.later->timer->running);
                 EXPECT_FALSE(s.later->timer->autoPlay);
                 EXPECT_EQ(1, s.later->endAnims->shown);
               }});
  return c;
}

class Routing : public TableSceneTest, public ::testing::WithParamInterface<RouteCase> {
 protected:
  void send(const std::vector<Message>& ms) {
    for (const Message& m : ms) server.send(100, m.sub, m.body);
  }
  // As a member it is built before SetUp and the test body run, so the slots are filled by the
  // time the table is entered.
  LaterLayers later;
};

// Each case runs in two phases: the earlier messages are sent and left to settle, then the
// recorded countdowns are cleared and the case's own message follows. What is compared at the end
// therefore comes from that message alone.
TEST_P(Routing, CountdownAndButtons) {
  const RouteCase& c = GetParam();
  enterAndSit(kSelf);
  ASSERT_NE(nullptr, view());
  send(c.before);
  // The wait grows with the number of messages. The six of upToPlay get 0.5 * 6 + 6 = 9 seconds,
  // and a case with nothing before it still gets 6.
  seconds(0.5 * c.before.size() + 6);
  ASSERT_NE(nullptr, later.timer);
  // Without this, the countdowns of the earlier messages would be compared too, and one that
  // started late would show up as an extra entry.
  later.timer->countdowns.clear();
  send(c.sent);
  seconds(0.5 * c.sent.size() + 3);
  // The whole lists are compared, so a countdown started twice fails just like a wrong seat or
  // time.
  EXPECT_EQ(c.countdowns, later.timer->countdowns);
  PlayerPokerManager* cards = view()->cardLayer();
  const Buttons seen{shown(cards->outCardButton()), shown(cards->maiPaiButton()), shown(cards->banHeButton())};
  EXPECT_EQ(c.buttons, seen);
  if (c.more) c.more(Seen{view(), &later});
  // The text means "data error". None may be logged, even if the countdown and the buttons came
  // out right.
  EXPECT_EQ(0, logCount("数据出错"));
}

// The case name becomes part of the test name, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Messages, Routing, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RouteCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tablescene
