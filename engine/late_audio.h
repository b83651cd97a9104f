// An audio service whose device opens later than the game's first calls: the
// window's first frame does not wait for the sound device and the decoding
// of the effects the loading scene preloads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace eng {

// Until start(), every call is kept, in order (an effect only when it loops:
// a one-off sound would come late, and nothing was on screen to go with it);
// start() makes the real backend and hands it the kept calls, and from then
// on each call goes straight through. The getters answer as the real backend
// will. An effect asked for before start() has no id to stop (0).
class LateAudioEngine : public AudioEngine {
 public:
  using Maker = std::function<std::unique_ptr<AudioEngine>()>;
  explicit LateAudioEngine(Maker make);

  // Makes the backend (once) and replays what was kept.
  void start();
  bool started() const { return real_ != nullptr; }

  void preloadBackgroundMusic(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop = false) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override;

  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f) override;
  void stopEffect(unsigned id) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void preloadEffect(const std::string& file) override;
  void unloadEffect(const std::string& file) override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override;

 private:
  // Run now if started, else kept for start().
  void call(std::function<void(AudioEngine&)> op);

  Maker make_;
  std::unique_ptr<AudioEngine> real_;
  std::vector<std::function<void(AudioEngine&)>> kept_;
  // What the getters say before start(), as a backend would have it.
  NullAudioEngine volumes_;
  bool musicPlaying_ = false;
  bool musicPaused_ = false;
};

}  // namespace eng
