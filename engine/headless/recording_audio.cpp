// Backend: the headless audio. Needs no sound device and no codec library.
// Cannot: make a sound or open a sound file; it only writes down what it was
// told, the latest kKeptCalls calls of it.
#include "engine/headless/recording_audio.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

// Whole values print as integers (1, 0) and others with the precision a float
// really has (0.3, not 0.30000001192092896).
Json number(float v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f)
    return static_cast<long long>(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return std::strtod(buf, nullptr);
}

Json op(const char* name) {
  Json j = Json::object();
  j["op"] = name;
  return j;
}

}  // namespace

void RecordingAudioEngine::record(Json call) {
  // Half at a time, so that keeping within the bound costs next to nothing a call.
  if (calls_.size() >= kKeptCalls) {
    const auto half = static_cast<std::ptrdiff_t>(kKeptCalls / 2);
    calls_.erase(calls_.begin(), calls_.begin() + half);
    dropped_ += kKeptCalls / 2;
  }
  calls_.push_back(std::move(call));
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
  Json j = op("preloadMusic");
  j["file"] = file;
  record(std::move(j));
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  Json j = op("playMusic");
  j["file"] = file;
  j["loop"] = loop;
  record(std::move(j));
  musicPlaying_ = true;
  musicPaused_ = false;
}

void RecordingAudioEngine::stopBackgroundMusic() {
  record(op("stopMusic"));
  musicPlaying_ = false;
  musicPaused_ = false;
}

void RecordingAudioEngine::pauseBackgroundMusic() {
  record(op("pauseMusic"));
  if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
  record(op("resumeMusic"));
  musicPaused_ = false;
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
  Json j = op("musicVolume");
  j["value"] = number(volume);
  record(std::move(j));
  musicVolume_ = volume;
}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop, float pitch,
                                          float pan, float gain) {
  Json j = op("playEffect");
  j["file"] = file;
  j["loop"] = loop;
  j["pitch"] = number(pitch);
  j["pan"] = number(pan);
  j["gain"] = number(gain);
  record(std::move(j));
  return nextEffect_++;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
  Json j = op("stopEffect");
  j["id"] = id;
  record(std::move(j));
}

void RecordingAudioEngine::pauseAllEffects() { record(op("pauseAllEffects")); }

void RecordingAudioEngine::resumeAllEffects() { record(op("resumeAllEffects")); }

void RecordingAudioEngine::stopAllEffects() { record(op("stopAllEffects")); }

void RecordingAudioEngine::preloadEffect(const std::string& file) {
  Json j = op("preloadEffect");
  j["file"] = file;
  record(std::move(j));
}

void RecordingAudioEngine::unloadEffect(const std::string& file) {
  Json j = op("unloadEffect");
  j["file"] = file;
  record(std::move(j));
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
  Json j = op("effectsVolume");
  j["value"] = number(volume);
  record(std::move(j));
  effectsVolume_ = volume;
}

}  // namespace eng
