// The engine's audio engine. The headless implementation records every call in order.
#pragma once
#include <string>
#include <vector>

namespace zge {

// Callers reach the engine through getInstance and this interface, so which implementation runs is
// decided in that one function.
class AudioEngine {
 public:
  static AudioEngine* getInstance();
  virtual ~AudioEngine() = default;
  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual void stopBackgroundMusic() = 0;
  virtual bool isBackgroundMusicPlaying() = 0;
  virtual void setBackgroundMusicVolume(float v) = 0;
  virtual float getBackgroundMusicVolume() = 0;
  // Returns the id that stopEffect takes; background music has no id, as there is one track at a
  // time.
  virtual unsigned playEffect(const std::string& file, bool loop) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
};

class HeadlessAudioEngine : public AudioEngine {
 public:
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  void stopBackgroundMusic() override;
  // The two getters leave no entry in the log, so polling them does not disturb a recorded
  // sequence.
  bool isBackgroundMusicPlaying() override { return m_musicPlaying; }
  void setBackgroundMusicVolume(float v) override;
  float getBackgroundMusicVolume() override { return m_volume; }
  unsigned playEffect(const std::string& file, bool loop) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;

  // Every call as "name" or "name:argument", in order.
  const std::vector<std::string>& calls() const { return m_calls; }
  // Empties the log only. Music, volume and the effect counter carry on, so the next effect id
  // does not go back to 1.
  void clearCalls() { m_calls.clear(); }
  // Pausing or stopping keeps this name; ask isBackgroundMusicPlaying whether it is playing.
  const std::string& currentMusic() const { return m_music; }

 private:
  std::vector<std::string> m_calls;
  std::string m_music;
  bool m_musicPlaying = false;
  float m_volume = 1;
  // Starts at 1, so the first id differs from 0, and stopping effects does not reset it.
  unsigned m_nextEffect = 1;
};

// The headless engine in use (tests read its record).
HeadlessAudioEngine* headlessAudio();

}  // namespace zge
