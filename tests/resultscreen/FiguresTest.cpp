// What the boards show: the server's new gold and level, loss texts, badges and the banner.
#include "resultscreen/ResultFixture.h"

#include "table/TRQUserInfoFromSprite.h"

namespace resultscreen {

// Checks what the result boards show for given server figures. The first cases call the static
// helpers of GameJieSuan that turn an amount or a number into a label text or a picture name; the
// later ones change single fields of the shared SceneData from hand(), build the screen with
// open(), and read its panels and labels or look for picture frames by name. The changes have to
// come before open(), which hands that data to the screen.
TEST(ResultTexts, LossLabelsGroupOnlyBetweenGroupsOn64Bits) {
  // The leading sign is ':' for gains and ';' for losses and for zero, and '<' separates groups of
  // three digits counted from the right. So -123456 gives ";123<456" with no separator in front.
  // INT64_MIN is included because its positive value does not fit in int64_t.
  struct Case {
    int64_t amount;
    const char* text;
  } cases[] = {
      {-1234, ";1<234"}, {-123, ";123"}, {-123456, ";123<456"}, {0, ";0"},
      {5, ":5"},         {1000, ":1<000"}, {-5000000000LL, ";5<000<000<000"},
      {INT64_MIN, ";9<223<372<036<854<775<808"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, GameJieSuan::lossText(c.amount)) << c.amount;
}

TEST(ResultTexts, PictureNamesFromServerNumbersStayInThePackagedRange) {
  // Numbers outside the range take the nearest picture: badges run from 2 to 4 and losing titles
  // from 1 to 3, so 255 gives 4 and 3, and -7 gives 2 and 1.
  struct Case {
    int n;
    const char* badge;
    const char* lose;
  } cases[] = {
      {0, "jiesuan_2.png", "gea_lose_1.png"},   {2, "jiesuan_2.png", "gea_lose_2.png"},
      {3, "jiesuan_3.png", "gea_lose_3.png"},   {4, "jiesuan_4.png", "gea_lose_3.png"},
      {255, "jiesuan_4.png", "gea_lose_3.png"}, {-7, "jiesuan_2.png", "gea_lose_1.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.badge, GameJieSuan::badgeName(c.n)) << c.n;
    EXPECT_EQ(c.lose, GameJieSuan::loseTitleName(c.n)) << c.n;
    EXPECT_TRUE(zge::SpriteFrameCache::getInstance()->spriteFrameByName(c.badge)) << c.badge;
    EXPECT_TRUE(zge::SpriteFrameCache::getInstance()->spriteFrameByName(c.lose)) << c.lose;
  }
}

TEST_F(ResultTest, PanelsShowTheServersNewGoldAndItsLevel) {
  // The new gold is 5000 - 20 - 2 = 4978, one below the threshold 4979, so the level is 1. The old
  // 5000 would have passed it.
  const int32_t thresholds[7] = {100, 4979, 100000, 200000, 300000, 400000, 500000};
  g_GlobalUnits.setLevelThresholds(thresholds);
  SceneData& d = hand(true, 1);
  d.m_iSeatScore[0] = -20;  // result -22 plus the fee 2
  d.m_iTableFee = 2;
  GameJieSuan* screen = open(d);
  ASSERT_NE(nullptr, screen);
  // The banker's board is panel 0. With the banker in seat 1, the own board moves to panel 1.
  ASSERT_EQ(1, screen->ownPanelIndex());
  TRQUserInfoFromSprite* own = screen->panel(1);
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(4978, own->getGold());
  EXPECT_EQ(1, own->getLevel());
  EXPECT_EQ("me", own->getNickname());
  EXPECT_EQ("left", screen->panel(0)->getNickname());  // the banker's board
  EXPECT_EQ("本局桌位消耗：2", screen->feeLabel()->getString());
  ASSERT_NE(nullptr, screen->amountLabel(1));
  EXPECT_EQ(";20", screen->amountLabel(1)->getString());
}

TEST_F(ResultTest, TheNewGoldDoesNotWrapOnLargeFigures) {
  // The expected sums are built in int64_t, as in int they would overflow before the comparison.
  EXPECT_EQ(int64_t{INT32_MAX} + 10 - 2, GameJieSuan::newGold(INT32_MAX, 10, 2));
  EXPECT_EQ(int64_t{INT32_MIN} - 12, GameJieSuan::newGold(INT32_MIN, -10, 2));
}

TEST_F(ResultTest, ALoserOfMinus1234ReadsMinusOneSeparator234) {
  SceneData& d = hand(true, 0);
  d.m_iSeatScore[1] = -1234;
  GameJieSuan* screen = open(d);
  ASSERT_NE(nullptr, screen);
  ASSERT_NE(nullptr, screen->amountLabel(1));
  zge::LabelAtlas* label = screen->amountLabel(1);
  EXPECT_EQ(";1<234", label->getString());
  // A glyph index is the character's distance from '0': ';' is 59 - 48 = 11 and '<' is 60 - 48 =
  // 12.
  const std::vector<int> glyphs = {11, 1, 12, 2, 3, 4};
  EXPECT_EQ(glyphs, label->getGlyphs());
}

TEST_F(ResultTest, AConcessionShowsTheLosingBannerWhateverTheFigures) {
  SceneData& d = hand(true, 0);
  // hand(true, 0) makes the own seat the winning banker with a score of 42, yet a last winner of
  // -1 must still bring the losing banner.
  d.m_iLastTurnWinner = -1;
  d.m_ByteResultLevel = 0;
  GameJieSuan* screen = open(d);
  ASSERT_NE(nullptr, screen);
  ASSERT_NE(nullptr, screen->title());
  EXPECT_NE(nullptr, zge::findByFrame("gea_lose_ribbon.png"));
  EXPECT_NE(nullptr, zge::findByFrame("gea_cry0.png"));
  EXPECT_NE(nullptr, zge::findByFrame("gea_lose_1.png"));
  EXPECT_EQ(nullptr, zge::findByFrame("gea_win_ribbon.png"));
  ASSERT_NE(nullptr, screen->light());
  EXPECT_FALSE(screen->light()->isVisible());
  EXPECT_FALSE(screen->goldBackground()->isVisible());
}

TEST_F(ResultTest, TheBankersWinShowsItsTitleAndBadge) {
  struct Case {
    int level;
    const char *title, *subtitle;
  } cases[] = {{3, "gea_win_da.png", "gea_win_guang.png"},
               {2, "gea_win_xiao.png", "gea_win_guang.png"},
               {1, "gea_win_guo.png", "gea_win_zhuang.png"}};
  for (const Case& c : cases) {
    SceneData& d = hand(true, 2);
    d.m_ByteResultLevel = static_cast<uint8_t>(c.level);
    // The badge is the same for all three levels, so it follows the multiple, with 9 held to the
    // highest badge, 4.
    d.m_iMultiple = 9;
    GameJieSuan* screen = open(d);
    ASSERT_NE(nullptr, screen);
    EXPECT_NE(nullptr, zge::findByFrame(c.title)) << c.level;
    EXPECT_NE(nullptr, zge::findByFrame(c.subtitle)) << c.level;
    ASSERT_NE(nullptr, screen->badge(0));
    EXPECT_NE(nullptr, zge::findByFrame("jiesuan_4.png"));
    EXPECT_EQ(nullptr, screen->badge(1));
  }
}

}  // namespace resultscreen
