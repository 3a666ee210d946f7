// The end-of-hand banner: when it shows for each way a hand ends, its pictures and its sounds.
#include <cstdio>

#include "endanims/EndAnimsFixture.h"
#include "table/ActionAnimations.h"

namespace endanims {
namespace {

// Neither 0 nor 1, the seats used below as other winners of the final trick.
constexpr uint16_t kBanker = 2;

class BannerTest : public EndAnimsTest {
 protected:
  // Built on first use and kept. It is given the address of the fixture's data, so a test fills
  // the fields before it calls showGameResult(). Setting m_banner to null makes the next call
  // build a new one.
  ActionAnimations* banner() {
    if (!m_banner) {
      m_banner = ActionAnimations::create();
      EXPECT_NE(m_banner, nullptr);
      scene()->addChild(m_banner);
      m_banner->setAAViewData(&data);
    }
    return m_banner;
  }
  // Visibility alone is not enough: a ribbon scaled to zero width can be visible and still show
  // nothing.
  bool ribbonUp() { return shown(banner()->ribbon()) && banner()->ribbon()->getScaleX() > 0; }
  ActionAnimations* m_banner = nullptr;
};

TEST_F(BannerTest, TheHubSlotBuildsTheBanner) {
  ASSERT_TRUE(tableLayerSlots().endAnimations);
  IEndAnimations* made = tableLayerSlots().endAnimations();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<ActionAnimations*>(made), nullptr);
  EXPECT_FALSE(made->node()->isVisible());
  scene()->addChild(made->node());
}

// Points from the bottom and a final trick won by another seat bring the bottom banner first. It
// stands at 2.4 s and has given way to the result by 2.8 s; a second wait of 2.5 s would have put
// the result at 5 s.
TEST_F(BannerTest, BottomBannerHoldsTwoAndAHalfSecondsThenTheResultWithoutAFurtherWait) {
  data.m_iKouDiPoint = 40;
  data.m_WBanker = kBanker;
  data.m_iLastTurnWinner = 0;  // the bottom went to another seat with the final trick
  data.m_iBankerWin = 0;
  data.m_ByteResultLevel = 2;
  banner()->showGameResult();
  advance(0.6);
  EXPECT_TRUE(shown(banner()));
  EXPECT_EQ(frameOf(banner()->title()), "gea_win_kou.png");
  EXPECT_EQ(countCalls("playEffect:sound_koudi.mp3"), 1);
  advance(1.8);  // 2.4 s
  EXPECT_EQ(frameOf(banner()->title()), "gea_win_kou.png");
  advance(0.4);  // 2.8 s: the result ribbon is up at once
  EXPECT_EQ(banner()->resultKind(), ActionAnimations::kBankerLost);
  EXPECT_EQ(frameOf(banner()->ribbon()), "gea_lose_ribbon.png");
  EXPECT_TRUE(ribbonUp());
  EXPECT_TRUE(shown(banner()));
}

// With no bottom points there is no first banner, but the delay stays: nothing shows at 2.3 s and
// the result is up at 2.8 s.
TEST_F(BannerTest, BankerWinWithTheFinalTrickShowsAfterTwoAndAHalfSeconds) {
  data.m_iKouDiPoint = 0;
  data.m_WBanker = kBanker;
  data.m_iLastTurnWinner = kBanker;
  data.m_iBankerWin = 1;
  data.m_ByteResultLevel = 1;
  banner()->showGameResult();
  advance(2.3);
  EXPECT_FALSE(shown(banner()));
  EXPECT_FALSE(ribbonUp());
  advance(0.5);  // 2.8 s
  EXPECT_TRUE(shown(banner()));
  EXPECT_TRUE(ribbonUp());
  EXPECT_EQ(banner()->resultKind(), ActionAnimations::kWonLevel1);
  EXPECT_EQ(frameOf(banner()->title()), "gea_win_guo.png");
  EXPECT_EQ(frameOf(banner()->subtitle()), "gea_win_zhuang.png");
}

TEST_F(BannerTest, ConcededHandShowsAtOnceWithOnlyTheLosingEffect) {
  data.m_WBanker = kBanker;
  // No trick was won by anyone. Together with level 0 and a losing banker this gives the conceded
  // result, which skips the 2.5 s delay.
  data.m_iLastTurnWinner = -1;
  data.m_iBankerWin = 0;
  data.m_ByteResultLevel = 0;
  data.m_iBankerGender = 1;
  banner()->showGameResult();
  advance(0.4);
  EXPECT_TRUE(shown(banner()));
  EXPECT_TRUE(ribbonUp());
  EXPECT_EQ(banner()->resultKind(), ActionAnimations::kConceded);
  EXPECT_EQ(frameOf(banner()->ribbon()), "gea_lose_ribbon.png");
  EXPECT_EQ(frameOf(banner()->title()), "gea_lose_ban.png");
  EXPECT_EQ(frameOf(banner()->subtitle()), "gea_lose_he.png");
  // Long enough for a late voice to turn up, so the single sound is all that a conceded hand
  // plays.
  advance(5.0);
  EXPECT_EQ(sounds(), std::vector<std::string>{"sound_lose.mp3"});
}

// A loss level the server sends outside the packaged pictures and voices reads as the nearest one.
TEST_F(BannerTest, LossLevelOutsideOneToSixIsClampedToThePackagedRange) {
  struct Case {
    int level;
    const char* title;
    const char* voice;
  };
  // Level 0 is raised to 1 and 9 is lowered to 6, for picture and voice alike; 4 lies inside the
  // range and stays as it is.
  for (const Case& c : {Case{0, "gea_lose_1.png", "voice:ji1"}, Case{9, "gea_lose_6.png", "voice:ji6"},
                        Case{4, "gea_lose_4.png", "voice:ji4"}}) {
    SCOPED_TRACE(c.level);
    // Each round needs an empty call list and a new banner, or the sounds and pictures of the
    // round before would mix into its checks.
    zge::headlessAudio()->clearCalls();
    if (m_banner) m_banner->removeFromParent();
    m_banner = nullptr;
    data.m_iKouDiPoint = 0;
    data.m_WBanker = kBanker;
    data.m_iLastTurnWinner = 1;
    data.m_iBankerWin = 0;
    data.m_ByteResultLevel = static_cast<uint8_t>(c.level);
    banner()->showGameResult();
    // Past the 2.5 s delay, with a second to spare for the result and its sounds.
    advance(3.5);
    EXPECT_EQ(banner()->resultKind(), ActionAnimations::kBankerLost);
    EXPECT_EQ(frameOf(banner()->title()), c.title);
    EXPECT_EQ(frameOf(banner()->subtitle()), "gea_lose_ji.png");
    EXPECT_EQ(sounds(), (std::vector<std::string>{c.voice, "sound_lose.mp3"}));
  }
}

// Calls the sound function directly, without a banner or any waiting. The level is 3 throughout
// and shows only in the voice of kind 101. Kinds 0 and 107 lie outside the known range and stay
// silent.
TEST_F(BannerTest, EachKindPlaysItsVoiceAndEffect) {
  struct Case {
    int kind;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      {100, {"sound_lose.mp3"}},
      {101, {"voice:ji3", "sound_lose.mp3"}},
      {102, {"voice:xiaodao", "sound_lose.mp3"}},
      {103, {"voice:dadao", "sound_lose.mp3"}},
      {104, {"voice:guozhuang", "sound_win.mp3"}},
      {105, {"voice:xiaoguang", "sound_win.mp3"}},
      {106, {"voice:qingguang", "sound_win.mp3"}},
      {0, {}},
      {107, {}},
  };
  for (const Case& c : cases) {
    for (int gender : {0, 1}) {
      // Packs both loop values into one number: kind 101 with gender 1 reads 1011.
      SCOPED_TRACE(c.kind * 10 + gender);
      zge::headlessAudio()->clearCalls();
      ActionAnimations::playEndSounds(c.kind, 3, gender);
      EXPECT_EQ(sounds(), c.sounds);
    }
  }
}

TEST_F(BannerTest, BankerWinLevelsPickTheirTitles) {
  struct Case {
    int level;
    int kind;
    const char* title;
    const char* subtitle;
  };
  // For a banker's win the kind is 103 plus the level, so level 3 gives 106 and level 1 gives 104.
  for (const Case& c : {Case{3, 106, "gea_win_da.png", "gea_win_guang.png"},
                        Case{2, 105, "gea_win_xiao.png", "gea_win_guang.png"},
                        Case{1, 104, "gea_win_guo.png", "gea_win_zhuang.png"}}) {
    SCOPED_TRACE(c.level);
    // A banner that has already shown a result is not reused; the next call to banner() builds one
    // for this level.
    if (m_banner) m_banner->removeFromParent();
    m_banner = nullptr;
    data.m_WBanker = kBanker;
    data.m_iLastTurnWinner = kBanker;
    data.m_iBankerWin = 1;
    data.m_ByteResultLevel = static_cast<uint8_t>(c.level);
    banner()->showGameResult();
    advance(3.5);
    EXPECT_EQ(banner()->resultKind(), c.kind);
    EXPECT_EQ(frameOf(banner()->title()), c.title);
    EXPECT_EQ(frameOf(banner()->subtitle()), c.subtitle);
  }
}

}  // namespace
}  // namespace endanims
