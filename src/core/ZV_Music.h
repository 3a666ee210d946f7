// Background music and effects, gated by the persistent sound switch.
#pragma once

// A static front for the audio engine: callers need no object and share one switch.
class ZV_Music {
 public:
  ZV_Music() {}
  ~ZV_Music() {}

  // Copy of the stored switch, tested before an effect or playBGM starts.
  static bool soundState;

  static void setCanPlay(bool on);
  // Reads storage and refreshes soundState, so it has a side effect besides its result.
  static bool getCanPlay();
  // Returns the id to pass to stopSound, or 0 when the switch is off or file is null.
  static unsigned playEffect(const char* file, bool loop);
  static void stopSound(unsigned id);
  static void stopAllSound();
  static void pauseAllSound();
  static void playBGM(const char* file);
  static void pauseBGM();
  static void stopBGM();
  static void resumeBGM(const char* file);
  static void playRoomBGM();
  static void resumeRoomBGM();
  static void playButtonSound();
  static void playLiBaoSound();
  static void playRegisterSuccSound();
  static void playRegisterSetHeadSound();
  static void playPochanSound();
  static void playShengjiSound();
  static void playJiangjiSound(int gender);
  static void playLoadingSound();
  static void playCloseDialog();
};
