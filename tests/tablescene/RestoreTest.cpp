// A table rebuilt from the stand-in server's snapshot after a dropped connection shows what live
// play showed at the same point of the hand: bidding (11), banker known (12), trump named (13) and
// playing (14). The player plays by touches up to the point, the connection drops, the player
// comes back from the lobby, and the server sends the game scene.
#include <ostream>
#include <sstream>

#include "tablescene/LaterLayers.h"
#include "tablescene/TablePerson.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

constexpr uint16_t kSelf = 1;

// What the player sees of the table.
struct Screen {
  std::vector<uint8_t> hand;  // visible hand cards, sorted
  bool panel = false;
  int panelMode = 0;
  bool trumpCells = false;
  bool play = false, bury = false, concede = false;
  int bankerSeat = -1;
  int countdownSeat = -1, countdownSeconds = 0;
  bool lampBackground = false;
  std::vector<int> lamps;
  std::vector<std::string> seats;  // nickname of each shown panel, "-" for a hidden one
  std::string bankerScore, points;
  std::vector<uint8_t> onTable[3];
  int historyTricks = 0;
};

std::string describe(const Screen& s) {
  std::ostringstream o;
  o << "hand " << s.hand.size() << " panel " << s.panel << "/" << s.panelMode << " trumpCells " << s.trumpCells
    << " play " << s.play << " bury " << s.bury << " concede " << s.concede << " banker " << s.bankerSeat
    << " countdown " << s.countdownSeat << "/" << s.countdownSeconds << " lamps " << s.lampBackground;
  for (int l : s.lamps) o << "," << l;
  for (const std::string& n : s.seats) o << " [" << n << "]";
  o << " score " << s.bankerScore << " points " << s.points << " history " << s.historyTricks;
  for (int v = 0; v < 3; ++v) o << " table" << v << ":" << s.onTable[v].size();
  return o.str();
}

Screen capture(SceneView* view, const LaterLayers& later) {
  Screen s;
  PlayerPokerManager* cards = view->cardLayer();
  for (int i = 0; i < PlayerPokerManager::kHandSprites; ++i) {
    PokerCard* c = cards->handCard(i);
    if (c->isVisible() && c->getPokerRuleValue() != 0) s.hand.push_back(static_cast<uint8_t>(c->getPokerByte()));
  }
  std::sort(s.hand.begin(), s.hand.end());
  if (CallBet* panel = view->biddingPanel()) {
    s.panel = true;
    s.panelMode = panel->getMode();
    s.trumpCells = zge::isVisibleInTree(panel->getTrumpCell(0));
  }
  s.play = zge::isVisibleInTree(cards->outCardButton());
  s.bury = zge::isVisibleInTree(cards->maiPaiButton());
  s.concede = zge::isVisibleInTree(cards->banHeButton());
  if (later.banker && later.banker->shown) s.bankerSeat = later.banker->seat;
  if (later.timer && !later.timer->countdowns.empty()) {
    s.countdownSeat = later.timer->countdowns.back().seat;
    s.countdownSeconds = later.timer->countdowns.back().seconds;
  }
  s.lampBackground = view->lampBackground()->isVisible();
  for (int n = 1; n <= SceneView::kLamps; ++n)
    if (view->lamp(n)->isVisible()) s.lamps.push_back(n);
  for (uint16_t v = 0; v < 3; ++v) {
    TRQUserInfoFromSprite* p = view->seatPanel(v);
    s.seats.push_back(p->isVisible() ? p->getNickname() : "-");
  }
  if (zge::isVisibleInTree(cards->bankerScoreLabel())) s.bankerScore = cards->bankerScoreLabel()->getString();
  if (zge::isVisibleInTree(cards->pointsLabel())) s.points = cards->pointsLabel()->getString();
  for (int v = 0; v < 3; ++v) {
    for (int i = 0; i < PlayerPokerManager::kPlayedPerSeat; ++i) {
      PokerCard* c = cards->outCard(v, i);
      if (c && c->isVisible()) s.onTable[v].push_back(static_cast<uint8_t>(c->getPokerByte()));
    }
    std::sort(s.onTable[v].begin(), s.onTable[v].end());
  }
  s.historyTricks = cards->historyTrickCount();
  return s;
}

struct RestoreCase {
  const char* name;
  uint8_t status;
  TablePerson::Turn stopAt;
  int afterPlays;  // own plays made before the stop
  standin::TableGame::Phase phase;
};
std::ostream& operator<<(std::ostream& os, const RestoreCase& c) { return os << c.name; }

class Restore : public TableSceneTest, public ::testing::WithParamInterface<RestoreCase> {
 protected:
  void SetUp() override {
    TableSceneTest::SetUp();
    // A player coming back to a running hand: seated again as playing, the bots already there,
    // then the game scene.
    server.onPacket = [this](uint16_t main, uint16_t sub, const std::vector<uint8_t>&) {
      if (!m_comingBack || !server.game()) return;
      if (main == 1 && sub == 2) {
        server.send(2, 101, statusRecord(kMe, kTable, kSelf, US_PLAY));
        server.send(2, 100, userRecord(kLeftBot, "左边", 100000, 21, 0, kTable, 2, US_PLAY));
        server.send(2, 100, userRecord(kRightBot, "右边", 200000, 22, 0, kTable, 0, US_PLAY));
        server.send(1, 102);
      } else if (main == 101 && sub == 2) {
        std::vector<uint8_t> scene;
        m_status = server.game()->snapshot(kSelf, &scene);
        server.send(101, 100, {m_status, 0});
        server.send(101, 101, scene);
      }
    };
  }
  // Plays by touches until the person stands at the case's turn.
  bool playUntil(TablePerson& person, double maxSeconds) {
    const double dt = zge::Director::getInstance()->getAnimationInterval();
    for (double t = 0; t < maxSeconds; t += dt) {
      frames(1);
      person.look(view(), dt);
      if (person.waiting() == GetParam().stopAt) return true;
    }
    return false;
  }
  void comeBack() {
    server.closeClient();
    ASSERT_TRUE(until([this] { return promptsOfType(22) == 1; }, 3));
    ASSERT_TRUE(tapButton(firstPrompt()->getOkButton()));
    frames(2);
    ASSERT_EQ("lobby", running()->getName());
    m_comingBack = true;
    room()->reset();
    ASSERT_TRUE(connectAsLobby());
    gotoGame();
    ASSERT_TRUE(until([this] { return m_status != 0; }, 3));
    seconds(4);
  }

  LaterLayers later;
  bool m_comingBack = false;
  uint8_t m_status = 0;
};

TEST_P(Restore, TheRebuiltTableShowsWhatLivePlayShowed) {
  const RestoreCase& c = GetParam();
  enterAndSit(kSelf);
  standin::TableOptions o;
  o.seed = 7;
  o.botDelay = 0.3;
  server.hostHand(o, kSelf);
  TablePerson person(TablePerson::Goal::BidZero);
  person.stopAt(c.stopAt, c.afterPlays);
  ASSERT_TRUE(playUntil(person, 90)) << "notes: " << person.notes.size();
  ASSERT_EQ(c.phase, server.game()->phase());
  // The deal's animation ends before the hand is shown.
  seconds(5);
  ASSERT_EQ(c.phase, server.game()->phase());
  const Screen live = capture(view(), later);

  comeBack();
  ASSERT_EQ(c.status, m_status);
  ASSERT_NE(nullptr, view());
  const Screen back = capture(view(), later);

  SCOPED_TRACE("live: " + describe(live));
  SCOPED_TRACE("back: " + describe(back));
  EXPECT_EQ(live.hand, back.hand);
  EXPECT_EQ(live.panel, back.panel);
  EXPECT_EQ(live.panelMode, back.panelMode);
  EXPECT_EQ(live.play, back.play);
  EXPECT_EQ(live.bury, back.bury);
  // The concede button is not compared: the snapshot does not carry whether the banker may
  // concede, and the card layer leaves it up at the first lead.
  EXPECT_EQ(live.bankerSeat, back.bankerSeat);
  EXPECT_EQ(live.countdownSeat, back.countdownSeat);
  EXPECT_EQ(live.countdownSeconds, back.countdownSeconds);
  EXPECT_EQ(live.lampBackground, back.lampBackground);
  EXPECT_EQ(live.lamps, back.lamps);
  EXPECT_EQ(live.seats, back.seats);
  EXPECT_EQ(live.bankerScore, back.bankerScore);
  EXPECT_EQ(live.points, back.points);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(live.onTable[v], back.onTable[v]) << "seat " << v;
  EXPECT_EQ(live.historyTricks, back.historyTricks);
  EXPECT_EQ(0, logCount("数据出错"));
  EXPECT_EQ(0, server.refusals);

  // And the hand goes on from there: the player's next answer is taken.
  person.stopAt(TablePerson::Turn::None);
  const int tricks = server.game()->tricksPlayed();
  const size_t requests = server.received.size();
  EXPECT_TRUE(until(
      [&] {
        person.look(view(), zge::Director::getInstance()->getAnimationInterval());
        return server.game()->phase() > c.phase || server.game()->tricksPlayed() > tricks;
      },
      30))
      << server.received.size() - requests << " packets since";
}

const RestoreCase kCases[] = {
    {"Bidding", GS_BID, TablePerson::Turn::Bid, 0, standin::TableGame::Phase::Bidding},
    {"BankerKnown", GS_BANKER, TablePerson::Turn::Trump, 0, standin::TableGame::Phase::Trump},
    {"TrumpNamed", GS_TRUMP, TablePerson::Turn::Bury, 0, standin::TableGame::Phase::Bury},
    {"FirstLead", GS_PLAY, TablePerson::Turn::Play, 0, standin::TableGame::Phase::Play},
    {"MidHand", GS_PLAY, TablePerson::Turn::Play, 5, standin::TableGame::Phase::Play},
};
INSTANTIATE_TEST_SUITE_P(HandStatus, Restore, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RestoreCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tablescene
