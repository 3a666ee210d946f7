// The table's sounds: its music, the named effects and the spoken calls in a male or a female
// voice (a dialect set for players of one province), all through the sound facade so the
// player's sound switch applies to every one of them.
#pragma once
#include <string>

class TRQsound {
 public:
  // Set by the table scene from the player's location: the dialect voices.
  static bool isInJiangXi;

  static void begainBackMusic();
  static void endBackMusic();
  static void gameBegain();
  static void TimeUpMusic();
  static void ZhuangOutMusic();
  static void SendCardMusic();
  static void firstTipsMusic();
  static void SceneCutMusic();
  // Effect name + ".mp3"; a name that is no plain sound name plays nothing (logged).
  static void playSound(const char* name);
  // A spoken call in the voice of that gender (1 male, any other value female), with its
  // random variant; a name that is no plain sound name plays nothing (logged).
  static void playActionSound(const char* name, int gender);

  // The file a call plays, with the variant drawn from the engine's random source; empty for
  // a name that is no plain sound name.
  static std::string actionSoundFile(const char* name, int gender);
  // How many variants a call has: 3, 2, or 1 (the name alone).
  static int variantsOf(const std::string& name);
};
