// The count of hands played today (slot 4) and the rounds lucky draw it leads to.
#include "resultscreen/ResultFixture.h"

namespace resultscreen {

namespace {
// Checks the two values the result screen stores per user, the hands played today in slot 4 and
// the time of the last count in slot 5, and how a tap turns enough hands into a lucky draw.
// Creating a GameJieSuan already updates both: slot 4 grows by one on the same calendar day or
// goes back to 0, and slot 5 takes the present time. The draw cases therefore write slot 4 after
// the screen is open and before the tap. The helper at() gives UTC seconds, matching the time zone
// the fixture sets.
int64_t at(int year, int month, int day, int hour = 12) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  return static_cast<int64_t>(timegm(&t));
}
}  // namespace

TEST_F(ResultTest, TheHandCountStartsOverOnANewDayMonthOrYear) {
  // The calendar date decides, not the time passed: 01:00 to 23:00 on one day still counts on,
  // while 23:00 to 01:00 two hours later starts over. The "later day" rows have a larger day
  // number in a new month or year, so comparing days alone would not do. Starting over leaves 0,
  // not 1.
  struct Case {
    const char* what;
    int64_t stored, now;
    int before, after;
  } cases[] = {
      {"same day", at(2027, 3, 14, 1), at(2027, 3, 14, 23), 3, 4},
      {"new day", at(2027, 3, 13, 23), at(2027, 3, 14, 1), 3, 0},
      {"new month", at(2027, 2, 28), at(2027, 3, 1), 3, 0},
      {"new month, later day", at(2027, 2, 14), at(2027, 3, 20), 3, 0},
      {"new year", at(2026, 12, 31), at(2027, 1, 1), 3, 0},
      {"new year, later day", at(2026, 12, 1), at(2027, 1, 9), 3, 0},
      {"never counted", 0, at(2027, 3, 14), 3, 0},
  };
  zge::ManualClock& clock = zge::VirtualTime::install();
  for (const Case& c : cases) {
    // The clock is moved by a difference, which may be negative: the second case lies 22 hours
    // before the first.
    clock.jumpWall(static_cast<double>(c.now - zge::Clock::now()));
    ASSERT_EQ(c.now, zge::Clock::now());
    setSlot4(c.before);
    setSlot5(c.stored);
    GameJieSuan* screen = GameJieSuan::create();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(c.after, slot4()) << c.what;
    EXPECT_EQ(c.now, slot5()) << c.what;
  }
}

TEST_F(ResultTest, AnUnreadableStoreCountsAsEmpty) {
  // Neither text is a number, so the outcome is the same as for a user never counted: 0 hands and
  // the present time.
  writeLocalConfigValue(localConfigKey(me(), 5), "yesterday");
  writeLocalConfigValue(localConfigKey(me(), 4), "many");
  ASSERT_NE(nullptr, GameJieSuan::create());
  EXPECT_EQ(0, slot4());
  EXPECT_EQ(zge::Clock::now(), slot5());
}

class DrawTest : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    g_GlobalUnits.m_nFeatureWord = FEATURE_ROUNDS_DRAW;
    // Each byte holds 6, so six hands are needed whichever byte applies.
    g_GlobalUnits.m_nDrawRounds = 0x060606;
    sSDKName = "test";
    // The prompt is replaced by a plain named node that records its text. The function captures
    // this fixture, and ResultTest::TearDown() removes it from the registry.
    DialogRegistry::set(
        GameJieSuan::kDrawDialog,
        [this](const DialogArgs& a) -> zge::Node* {
          texts.push_back(a.text1);
          zge::Node* n = zge::Node::create();
          n->setName("drawPrompt");
          return n;
        },
        [] { return false; });
  }
  GameJieSuan* tapWithHands(int hands) {
    GameJieSuan* screen = open(hand(true));
    if (!screen) return nullptr;
    // Written after open(), because creating the screen would have changed the count.
    setSlot4(hands);
    seconds(4.5);
    tapScreen();
    return screen;
  }
  std::vector<std::string> texts;
};

TEST_F(DrawTest, SixNeededWithSevenPlayedOpensThePromptAndLeavesOne) {
  GameJieSuan* screen = tapWithHands(7);
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ(GameJieSuan::Exit::DrawPrompt, screen->exitTaken());
  zge::Node* prompt = zge::findByName("drawPrompt", screen);
  ASSERT_NE(nullptr, prompt);
  EXPECT_EQ(GameJieSuan::kDrawPromptZ, prompt->getZOrder());
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ("已经完成6局游戏，可以去抽奖啦！", texts[0]);
  // Only the six hands needed are taken off: 7 - 6 = 1.
  EXPECT_EQ(1, slot4());
  // The countdown waits on the prompt.
  seconds(60);
  EXPECT_EQ(GameJieSuan::Exit::DrawPrompt, screen->exitTaken());
}

TEST_F(DrawTest, FivePlayedStartsTheNextHandDirectly) {
  GameJieSuan* screen = tapWithHands(5);
  ASSERT_NE(nullptr, screen);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(5, slot4());
  EXPECT_EQ(GameJieSuan::Exit::ConnectionLost, screen->exitTaken());  // the next hand was asked for
}

TEST_F(DrawTest, ChannelZeroNeverOffersTheDrawButRewritesTheTime) {
  sSDKName = "0";
  GameJieSuan* screen = open(hand(true));
  ASSERT_NE(nullptr, screen);
  setSlot4(7);
  // An old time, so that the rewrite by the tap can be seen.
  setSlot5(12345);
  seconds(4.5);
  tapScreen();
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(7, slot4());
  EXPECT_EQ(zge::Clock::now(), slot5());
  EXPECT_NE(GameJieSuan::Exit::DrawPrompt, screen->exitTaken());
}

TEST_F(DrawTest, AnEmptyDrawSlotContinues) {
  // With no prompt to open, the tap goes on to the next hand and the seven hands are not spent.
  DialogRegistry::clear(GameJieSuan::kDrawDialog);
  GameJieSuan* screen = tapWithHands(7);
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ(7, slot4());
  EXPECT_EQ(GameJieSuan::Exit::ConnectionLost, screen->exitTaken());
}

TEST_F(DrawTest, GoingToDrawLeavesForTheLobby) {
  GameJieSuan* screen = tapWithHands(7);
  ASSERT_NE(nullptr, screen);
  // The registered node has no buttons, so the confirming handler is called directly.
  screen->luckDrawOK(nullptr);
  frames(2);
  EXPECT_EQ("lobby", running()->getName());
}

}  // namespace resultscreen
