// The table's sound vocabulary: which file each call plays, in which voice, with which variant.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/ZV_Music.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "support/Fixture.h"
#include "table/TRQsound.h"

namespace {

// Each test starts with sound on, the standard voice and an empty call list. The headless audio
// keeps every request as text, such as "playEffect:nv_85_0.mp3", so the tests compare strings and
// need no audio output.
class TableSoundsTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    ZV_Music::soundState = true;
    TRQsound::isInJiangXi = false;
    // Cleared last, so nothing recorded during the base set-up counts toward a test.
    zge::headlessAudio()->clearCalls();
  }
  void TearDown() override {
    // The dialect flag is static. Resetting it here also covers a test that an ASSERT ended early,
    // which would otherwise hand the dialect on to the next one.
    TRQsound::isInJiangXi = false;
    ZvTest::TearDown();
  }
  static const std::vector<std::string>& calls() { return zge::headlessAudio()->calls(); }
  // The one effect the last call played.
  static std::string played() {
    const auto& c = calls();
    // back() on an empty vector is undefined, so an empty list gives a text that matches no file
    // name and reads clearly in a failure message.
    if (c.empty()) return "<nothing>";
    return c.back();
  }
};

TEST_F(TableSoundsTest, VoicesFollowSexDialectAndTheNumberOfVariants) {
  struct Case {
    const char* name;
    int gender;
    bool dialect;
    std::set<std::string> files;
  };
  // Gender 1 gives the prefix nan_, and the other values used here (0, 2 and 7) give nv_. The
  // dialect puts nc_ in front of that. A name with two or three variants carries a number from 0
  // up, while a name with a single recording has no number at all.
  const Case cases[] = {
      {"bujiao", 0, false, {"nv_bujiao_0.mp3", "nv_bujiao_1.mp3", "nv_bujiao_2.mp3"}},
      {"bujiao", 0, true, {"nc_nv_bujiao_0.mp3", "nc_nv_bujiao_1.mp3", "nc_nv_bujiao_2.mp3"}},
      {"bujiao", 1, false, {"nan_bujiao_0.mp3", "nan_bujiao_1.mp3", "nan_bujiao_2.mp3"}},
      {"heitaoz", 1, false, {"nan_heitaoz_0.mp3", "nan_heitaoz_1.mp3"}},
      {"heitaoz", 1, true, {"nc_nan_heitaoz_0.mp3", "nc_nan_heitaoz_1.mp3"}},
      {"zhuangjiamaipai", 1, false, {"nan_zhuangjiamaipai.mp3"}},
      {"zhuangjiamaipai", 7, true, {"nc_nv_zhuangjiamaipai.mp3"}},
      {"banhe", 2, false, {"nv_banhe_0.mp3", "nv_banhe_1.mp3", "nv_banhe_2.mp3"}},
      {"tuolaji", 1, false, {"nan_tuolaji_0.mp3", "nan_tuolaji_1.mp3", "nan_tuolaji_2.mp3"}},
      {"chongguan", 0, false, {"nv_chongguan_0.mp3", "nv_chongguan_1.mp3", "nv_chongguan_2.mp3"}},
      {"duizi", 0, false, {"nv_duizi_0.mp3", "nv_duizi_1.mp3", "nv_duizi_2.mp3"}},
      {"85", 0, false, {"nv_85_0.mp3", "nv_85_1.mp3"}},
      {"ji3", 1, false, {"nan_ji3_0.mp3", "nan_ji3_1.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.dialect ? " dialect" : "") + " gender " + std::to_string(c.gender));
    TRQsound::isInJiangXi = c.dialect;
    std::set<std::string> heard;
    // One call plays one variant, so the set is gathered over 40 seeds and must equal the expected
    // files exactly: a missing variant fails as surely as an extra one. The seeds are fixed, so a
    // run repeats the same draws.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      zge::Random::seed(seed);
      zge::headlessAudio()->clearCalls();
      TRQsound::playActionSound(c.name, c.gender);
      ASSERT_EQ(calls().size(), 1u);
      std::string call = played();
      // The prefix "playEffect:" is 11 characters long, so substr(11) below leaves just the file
      // name.
      ASSERT_EQ(call.compare(0, 11, "playEffect:"), 0) << call;  // once, never looped
      heard.insert(call.substr(11));
    }
    EXPECT_EQ(heard, c.files);
  }
}

TEST_F(TableSoundsTest, TheVariantIsTheEnginesRandomDraw) {
  for (uint32_t seed : {3u, 99u, 12345u}) {
    zge::Random::seed(seed);
    // The expected draws are taken first, in the order the two calls will need them: three
    // variants for bujiao, then two for fangkuaiz. Seeding again rewinds the generator. An
    // additional draw inside playActionSound would shift the second result and fail the test.
    const int three = zge::Random::range(0, 2);
    const int two = zge::Random::range(0, 1);
    zge::Random::seed(seed);
    TRQsound::playActionSound("bujiao", 0);
    TRQsound::playActionSound("fangkuaiz", 1);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "playEffect:nv_bujiao_" + std::to_string(three) + ".mp3");
    EXPECT_EQ(calls()[1], "playEffect:nan_fangkuaiz_" + std::to_string(two) + ".mp3");
    zge::headlessAudio()->clearCalls();
  }
}

TEST_F(TableSoundsTest, MusicAndNamedEffects) {
  TRQsound::begainBackMusic();
  TRQsound::endBackMusic();
  TRQsound::gameBegain();
  TRQsound::TimeUpMusic();
  TRQsound::ZhuangOutMusic();
  TRQsound::SendCardMusic();
  TRQsound::firstTipsMusic();
  TRQsound::SceneCutMusic();
  TRQsound::playSound("sound_koudi");
  EXPECT_EQ(calls(), (std::vector<std::string>{"playMusicLoop:gameback.mp3", "stopMusic", "playEffect:gamebegin.mp3",
                                               "playEffect:timeup.mp3", "playEffect:banker.mp3",
                                               "playEffect:sendcard.mp3", "playEffect:firsttips.mp3",
                                               "playEffect:cutscene.mp3", "playEffect:sound_koudi.mp3"}));
}

TEST_F(TableSoundsTest, WithSoundSwitchedOffNothingPlays) {
  ZV_Music::setCanPlay(false);
  TRQsound::begainBackMusic();
  TRQsound::gameBegain();
  TRQsound::playSound("sound_win");
  TRQsound::playActionSound("bujiao", 0);
  // This name has a single recording and bujiao has three, so both kinds of action sound are
  // covered.
  TRQsound::playActionSound("zhuangjiamaipai", 1);
  EXPECT_TRUE(calls().empty());
  // The check above is an EXPECT, so this line runs even when it fails and sound does not stay
  // off.
  ZV_Music::setCanPlay(true);
}

TEST_F(TableSoundsTest, ANameThatIsNoSoundNamePlaysNothing) {
  // Made of plain lower-case letters, so only its length can get it refused. It must outlive the
  // loop, which holds its c_str() pointer.
  const std::string longName(60, 'a');
  // The cast is needed because a braced list in a range-for must deduce one element type, and a
  // bare nullptr would not match the string literals.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "../x", "a/b", "Sound", "bujiao.mp3", longName.c_str()}) {
    SCOPED_TRACE(bad ? bad : "(null)");
    // Emptied for each name, so the "refused" found below was logged for this name and not for an
    // earlier one.
    zge::Log::clearCaptured();
    TRQsound::playSound(bad);
    TRQsound::playActionSound(bad, 1);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(zge::Log::contains("refused"));
  }
}

}  // namespace
