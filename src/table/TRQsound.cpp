#include "table/TRQsound.h"

#include <cstdio>
#include <cstring>

#include "core/ZV_Music.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"

namespace {

// Calls recorded three times; the burying call once; every other call twice.
const char* const kThreeVariants[] = {"bujiao", "banhe", "duizi", "tuolaji", "chongguan"};
const char kSingleVariant[] = "zhuangjiamaipai";

// Longest sound name the table uses is well below this; anything longer is not one of ours.
constexpr size_t kMaxNameLength = 40;

// A sound name is short and made of lower-case letters, digits and '_' only, so it can never
// reach outside the packaged sounds.
bool plainName(const char* name) {
  if (!name || !*name) return false;
  size_t n = 0;
  for (const char* p = name; *p; ++p, ++n) {
    if (n >= kMaxNameLength) return false;
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

void playOnce(const char* file) { ZV_Music::playEffect(file, false); }

}  // namespace

bool TRQsound::isInJiangXi = false;

void TRQsound::begainBackMusic() { ZV_Music::playBGM("gameback.mp3"); }
void TRQsound::endBackMusic() { ZV_Music::stopBGM(); }
void TRQsound::gameBegain() { playOnce("gamebegin.mp3"); }
void TRQsound::TimeUpMusic() { playOnce("timeup.mp3"); }
void TRQsound::ZhuangOutMusic() { playOnce("banker.mp3"); }
void TRQsound::SendCardMusic() { playOnce("sendcard.mp3"); }
void TRQsound::firstTipsMusic() { playOnce("firsttips.mp3"); }
void TRQsound::SceneCutMusic() { playOnce("cutscene.mp3"); }

void TRQsound::playSound(const char* name) {
  if (!plainName(name)) {
    zge::log("TRQsound: sound name refused");
    return;
  }
  char file[64];
  std::snprintf(file, sizeof file, "%s.mp3", name);
  playOnce(file);
}

int TRQsound::variantsOf(const std::string& name) {
  if (name == kSingleVariant) return 1;
  for (const char* n : kThreeVariants)
    if (name == n) return 3;
  return 2;
}

std::string TRQsound::actionSoundFile(const char* name, int gender) {
  if (!plainName(name)) return std::string();
  char stem[64];
  int variants = variantsOf(name);
  if (variants == 1)
    std::snprintf(stem, sizeof stem, "%s", name);
  else
    std::snprintf(stem, sizeof stem, "%s_%d", name, zge::Random::range(0, variants - 1));
  char file[80];
  if (isInJiangXi)
    std::snprintf(file, sizeof file, gender == 1 ? "nc_nan_%s.mp3" : "nc_nv_%s.mp3", stem);
  else
    std::snprintf(file, sizeof file, gender == 1 ? "nan_%s.mp3" : "nv_%s.mp3", stem);
  return file;
}

void TRQsound::playActionSound(const char* name, int gender) {
  std::string file = actionSoundFile(name, gender);
  if (file.empty()) {
    zge::log("TRQsound: voice name refused");
    return;
  }
  playOnce(file.c_str());
}
