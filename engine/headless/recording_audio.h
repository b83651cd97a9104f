// The headless audio backend: plays nothing and records every command, oldest
// first, for the harness's "audio" line. It keeps the latest kKeptCalls of
// them, so that a day-long run stays flat: a test looks at what a scene or a
// battle did, never at a day of it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "engine/audio.h"

namespace eng {

class RecordingAudioEngine : public AudioEngine {
 public:
  // At most this many calls are kept: when one more comes, the older half
  // goes, so between kKeptCalls / 2 and kKeptCalls of the latest stay.
  static constexpr size_t kKeptCalls = 8192;

  // The calls kept, as {"op": ..., ...} objects, oldest first.
  const nlohmann::ordered_json& calls() const { return calls_; }
  // How many older calls went to keep within kKeptCalls.
  unsigned long long droppedCalls() const { return dropped_; }
  void clear() {
    calls_ = nlohmann::ordered_json::array();
    dropped_ = 0;
  }

  void preloadBackgroundMusic(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop = false) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  bool isBackgroundMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }

  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f) override;
  void stopEffect(unsigned id) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void preloadEffect(const std::string& file) override;
  void unloadEffect(const std::string& file) override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }

 private:
  void record(nlohmann::ordered_json call);

  nlohmann::ordered_json calls_ = nlohmann::ordered_json::array();
  unsigned long long dropped_ = 0;
  bool musicPlaying_ = false;
  bool musicPaused_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  unsigned nextEffect_ = 1;
};

}  // namespace eng
