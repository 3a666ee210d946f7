/*
 * The sound switch lives in persistent storage, with a copy in soundState that playEffect and
 * playBGM test without reading storage. setCanPlay writes both and getCanPlay refreshes the copy.
 * The named sounds at the end go through those two players or resumeBGM, with fixed file names.
 */
#include "core/ZV_Music.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Storage.h"

namespace {
const char kSoundKey[] = "ZV_SOUNDSTATE";
zge::AudioEngine* audio() { return zge::AudioEngine::getInstance(); }
}  // namespace

// On until getCanPlay or setCanPlay runs, whatever was stored earlier.
bool ZV_Music::soundState = true;

// Changes what may start from now on; sounds already playing are not stopped here.
void ZV_Music::setCanPlay(bool on) {
  zge::UserDefault::getInstance()->setBoolForKey(kSoundKey, on);
  zge::UserDefault::getInstance()->flush();
  soundState = on;
}

bool ZV_Music::getCanPlay() {
  // With nothing stored yet, sound counts as on.
  soundState = zge::UserDefault::getInstance()->getBoolForKey(kSoundKey, true);
  return soundState;
}

unsigned ZV_Music::playEffect(const char* file, bool loop) {
  // 0 means that no effect was started.
  if (!soundState || !file) return 0;
  return audio()->playEffect(file, loop);
}

void ZV_Music::stopSound(unsigned id) { audio()->stopEffect(id); }
void ZV_Music::stopAllSound() { audio()->stopAllEffects(); }
void ZV_Music::pauseAllSound() { audio()->pauseAllEffects(); }

void ZV_Music::playBGM(const char* file) {
  if (file && soundState) audio()->playBackgroundMusic(file, true);
}

void ZV_Music::pauseBGM() { audio()->pauseBackgroundMusic(); }
void ZV_Music::stopBGM() { audio()->stopBackgroundMusic(); }

// The file matters just when no music is playing; if it is null then, nothing happens.
void ZV_Music::resumeBGM(const char* file) {
  if (audio()->isBackgroundMusicPlaying())
    audio()->resumeBackgroundMusic();
  else if (file)
    audio()->playBackgroundMusic(file, true);
}

void ZV_Music::playRoomBGM() { playBGM("roomback.mp3"); }
void ZV_Music::resumeRoomBGM() { resumeBGM("roomback.mp3"); }
void ZV_Music::playButtonSound() { playEffect("effect_kffk_gzsm.mp3", false); }
void ZV_Music::playLiBaoSound() { playEffect("effect_libao.mp3", false); }
void ZV_Music::playRegisterSuccSound() { playEffect("registersuc.mp3", false); }
void ZV_Music::playRegisterSetHeadSound() { playEffect("effect_switch_head_icon.mp3", false); }
void ZV_Music::playPochanSound() { playEffect("pochan.mp3", false); }
void ZV_Music::playShengjiSound() { playEffect("shengji.mp3", false); }
// 1 selects the n_ file, any other value the v_ file.
void ZV_Music::playJiangjiSound(int gender) { playEffect(gender == 1 ? "n_jiangji.mp3" : "v_jiangji.mp3", false); }

void ZV_Music::playLoadingSound() {
  // getCanPlay first loads the stored switch into soundState, so playEffect tests the player's
  // saved choice and not the initial true.
  if (getCanPlay()) playEffect("loading.mp3", false);
}

void ZV_Music::playCloseDialog() { playEffect("effect_close_taa_dialog.mp3", false); }
