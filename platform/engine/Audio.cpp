/*
 * Replaces sound output with a text log and just enough state to answer queries: the last music
 * file, a playing flag, the volume and the next effect id. Both accessors lead to one object
 * created on first use, so calls made through AudioEngine appear in the log that headlessAudio
 * exposes.
 */
#include "platform/engine/Audio.h"

namespace zge {

HeadlessAudioEngine* headlessAudio() {
  static HeadlessAudioEngine* e = new HeadlessAudioEngine();
  return e;
}

AudioEngine* AudioEngine::getInstance() { return headlessAudio(); }

void HeadlessAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  m_calls.push_back(std::string(loop ? "playMusicLoop:" : "playMusic:") + file);
  m_music = file;
  m_musicPlaying = true;
}
void HeadlessAudioEngine::pauseBackgroundMusic() {
  m_calls.push_back("pauseMusic");
  m_musicPlaying = false;
}
void HeadlessAudioEngine::resumeBackgroundMusic() {
  m_calls.push_back("resumeMusic");
  // Before any music has been played the call is logged, but the flag stays false.
  if (!m_music.empty()) m_musicPlaying = true;
}
void HeadlessAudioEngine::stopBackgroundMusic() {
  m_calls.push_back("stopMusic");
  m_musicPlaying = false;
}
void HeadlessAudioEngine::setBackgroundMusicVolume(float v) {
  // std::to_string writes six decimals, so 0.5 is logged as "musicVolume:0.500000".
  m_calls.push_back("musicVolume:" + std::to_string(v));
  m_volume = v;
}
unsigned HeadlessAudioEngine::playEffect(const std::string& file, bool loop) {
  m_calls.push_back(std::string(loop ? "playEffectLoop:" : "playEffect:") + file);
  return m_nextEffect++;
}
void HeadlessAudioEngine::stopEffect(unsigned id) { m_calls.push_back("stopEffect:" + std::to_string(id)); }
void HeadlessAudioEngine::stopAllEffects() { m_calls.push_back("stopAllEffects"); }
void HeadlessAudioEngine::pauseAllEffects() { m_calls.push_back("pauseAllEffects"); }
void HeadlessAudioEngine::resumeAllEffects() { m_calls.push_back("resumeAllEffects"); }

}  // namespace zge
