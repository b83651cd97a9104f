// The audio service: one background music track and any number of sound
// effects. File names resolve through FileUtils. A missing device or file is
// never an error the game sees: the call is silent.
#pragma once

#include <memory>
#include <string>

namespace eng {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // The current backend; a silent one until the runner installs another.
  static AudioEngine* getInstance();
  // Takes ownership; null puts the silent backend back.
  static void setInstance(std::unique_ptr<AudioEngine> engine);

  virtual void preloadBackgroundMusic(const std::string& file) = 0;
  virtual void playBackgroundMusic(const std::string& file, bool loop = false) = 0;
  virtual void stopBackgroundMusic() = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;
  // 0..1
  virtual void setBackgroundMusicVolume(float volume) = 0;
  virtual float getBackgroundMusicVolume() const = 0;

  // Returns an id for stopEffect (0 if nothing plays). pitch 1 is normal speed,
  // pan -1 left .. 1 right, gain 0..1.
  virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                              float pan = 0.0f, float gain = 1.0f) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void stopAllEffects() = 0;
  virtual void preloadEffect(const std::string& file) = 0;
  virtual void unloadEffect(const std::string& file) = 0;
  // 0..1, applies to every effect.
  virtual void setEffectsVolume(float volume) = 0;
  virtual float getEffectsVolume() const = 0;
};

// Plays nothing, remembers only what the getters report.
class NullAudioEngine : public AudioEngine {
 public:
  void preloadBackgroundMusic(const std::string&) override {}
  void playBackgroundMusic(const std::string&, bool) override {}
  void stopBackgroundMusic() override {}
  void pauseBackgroundMusic() override {}
  void resumeBackgroundMusic() override {}
  bool isBackgroundMusicPlaying() const override { return false; }
  void setBackgroundMusicVolume(float v) override { musicVolume_ = v; }
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
  void stopEffect(unsigned) override {}
  void pauseAllEffects() override {}
  void resumeAllEffects() override {}
  void stopAllEffects() override {}
  void preloadEffect(const std::string&) override {}
  void unloadEffect(const std::string&) override {}
  void setEffectsVolume(float v) override { effectsVolume_ = v; }
  float getEffectsVolume() const override { return effectsVolume_; }

 private:
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace eng
