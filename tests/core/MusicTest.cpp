// The sound facade through the recorded audio calls.
#include <gtest/gtest.h>

#include <functional>

#include "core/ZV_Music.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

// Calls the static sound functions and compares the recorded audio calls as exact lists, so a
// missing, extra or reordered call fails. A shared on/off flag, also kept in the user settings,
// decides whether a sound reaches the audio layer. Because flag and recorder outlive a test, each
// one starts from the same state: sound on, no music, no recorded calls.
class Music : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    ZV_Music::soundState = true;
    // The music is stopped before the list is cleared, so a call recorded by the stop is wiped
    // too.
    zge::headlessAudio()->stopBackgroundMusic();
    zge::headlessAudio()->clearCalls();
  }
  std::vector<std::string> calls() { return zge::headlessAudio()->calls(); }
};

TEST_F(Music, EveryNamedSound) {
  struct Case {
    std::function<void()> play;
    const char* call;
  } cases[] = {
      {ZV_Music::playButtonSound, "playEffect:effect_kffk_gzsm.mp3"},
      {ZV_Music::playLiBaoSound, "playEffect:effect_libao.mp3"},
      {ZV_Music::playRegisterSuccSound, "playEffect:registersuc.mp3"},
      {ZV_Music::playRegisterSetHeadSound, "playEffect:effect_switch_head_icon.mp3"},
      {ZV_Music::playPochanSound, "playEffect:pochan.mp3"},
      {ZV_Music::playShengjiSound, "playEffect:shengji.mp3"},
      {[] { ZV_Music::playJiangjiSound(1); }, "playEffect:n_jiangji.mp3"},
      {[] { ZV_Music::playJiangjiSound(2); }, "playEffect:v_jiangji.mp3"},
      {ZV_Music::playLoadingSound, "playEffect:loading.mp3"},
      {ZV_Music::playCloseDialog, "playEffect:effect_close_taa_dialog.mp3"},
      {ZV_Music::playRoomBGM, "playMusicLoop:roomback.mp3"},
  };
  for (const Case& c : cases) {
    // Clearing in each round lets the comparison demand exactly one call per sound.
    zge::headlessAudio()->clearCalls();
    c.play();
    EXPECT_EQ(calls(), std::vector<std::string>{c.call});
  }
}

TEST_F(Music, SwitchOffSilencesEverythingButResumingTheLobbyMusic) {
  ZV_Music::setCanPlay(false);
  // Id 0 means that nothing was started.
  EXPECT_EQ(ZV_Music::playEffect("x.mp3", true), 0u);
  ZV_Music::playBGM("game.mp3");
  ZV_Music::playRoomBGM();
  ZV_Music::playButtonSound();
  ZV_Music::playJiangjiSound(1);
  ZV_Music::playLoadingSound();
  EXPECT_TRUE(calls().empty());
  // This call does not ask the switch. No music is playing, so it starts the lobby track instead
  // of resuming.
  ZV_Music::resumeRoomBGM();
  EXPECT_EQ(calls(), std::vector<std::string>{"playMusicLoop:roomback.mp3"});
}

TEST_F(Music, ResumeResumesPlayingMusicInsteadOfRestartingIt) {
  ZV_Music::playBGM("game.mp3");
  zge::headlessAudio()->clearCalls();
  // The name passed in counts only when no music is playing. Here game.mp3 carries on and
  // roomback.mp3 is not started.
  ZV_Music::resumeBGM("roomback.mp3");
  EXPECT_EQ(calls(), std::vector<std::string>{"resumeMusic"});
}

TEST_F(Music, EffectsAndMusicControls) {
  const unsigned id = ZV_Music::playEffect("loop.mp3", true);
  EXPECT_NE(id, 0u);
  ZV_Music::stopSound(id);
  ZV_Music::stopAllSound();
  ZV_Music::pauseAllSound();
  // A null name is ignored: the expected list has nothing between "pauseAllEffects" and
  // "pauseMusic".
  ZV_Music::playBGM(nullptr);
  ZV_Music::pauseBGM();
  ZV_Music::stopBGM();
  EXPECT_EQ(calls(), (std::vector<std::string>{"playEffectLoop:loop.mp3", "stopEffect:" + std::to_string(id),
                                               "stopAllEffects", "pauseAllEffects", "pauseMusic", "stopMusic"}));
}

TEST_F(Music, FreshInstallPlaysAndStoresNothing) {
  EXPECT_TRUE(ZV_Music::getCanPlay());
  // Nothing reaches the settings file.
  const std::string path = zge::UserDefault::getInstance()->filePath();
  // If the settings file does not exist, the text stays empty and the search below still finds no
  // key.
  std::string text;
  zge::FileUtils::getInstance()->readFile(path, text);
  EXPECT_EQ(text.find("ZV_SOUNDSTATE"), std::string::npos);
}

TEST_F(Music, TheSwitchSurvivesARestart) {
  ZV_Music::setCanPlay(false);
  ZV_Music::soundState = true;  // what a new process starts with
  // Reloading drops the values in memory, so the answer below has to come from the file.
  zge::UserDefault::getInstance()->reload();
  EXPECT_FALSE(ZV_Music::getCanPlay());
  // The flag was forced to true above, so asking for the stored state has also brought the flag
  // back in line.
  EXPECT_FALSE(ZV_Music::soundState);
  ZV_Music::playLoadingSound();
  EXPECT_TRUE(calls().empty());
}

}  // namespace
