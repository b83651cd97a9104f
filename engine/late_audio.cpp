/*
 * Stands in front of an audio backend and turns most commands into closures that call() either
 * runs at once or queues, depending on whether real_ is set. start() sets real_ and empties the
 * queue into it, and real_ is never reset, so the switch happens once. Until then the getters
 * answer from the music flags and volumes_, which the setters keep up to date alongside the queue.
 * Nothing here locks, so start() and the other calls must not overlap on different threads.
 */
#include "engine/late_audio.h"

#include <utility>

namespace eng {

LateAudioEngine::LateAudioEngine(Maker make) : make_(std::move(make)) {}

void LateAudioEngine::start() {
  // A second start() neither makes another backend nor replays anything.
  if (real_) return;
  real_ = make_ ? make_() : nullptr;
  // With no maker, or one that returns null, a silent backend takes its place, so real_ is set
  // after this line whatever happened.
  if (!real_) real_ = std::make_unique<NullAudioEngine>();
  std::vector<std::function<void(AudioEngine&)>> kept;
  // Swapped out first, so the queue is already empty while the closures run and their captured
  // strings are freed when start() returns.
  kept.swap(kept_);
  for (auto& op : kept) op(*real_);
}

void LateAudioEngine::call(std::function<void(AudioEngine&)> op) {
  if (real_)
    op(*real_);
  else
    kept_.push_back(std::move(op));
}

void LateAudioEngine::preloadBackgroundMusic(const std::string& file) {
  // The name is captured by value: the caller's string may be gone by the time start() runs this.
  call([file](AudioEngine& a) { a.preloadBackgroundMusic(file); });
}

void LateAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  musicPlaying_ = true;
  musicPaused_ = false;
  call([file, loop](AudioEngine& a) { a.playBackgroundMusic(file, loop); });
}

void LateAudioEngine::stopBackgroundMusic() {
  musicPlaying_ = false;
  musicPaused_ = false;
  call([](AudioEngine& a) { a.stopBackgroundMusic(); });
}

void LateAudioEngine::pauseBackgroundMusic() {
  // Pausing with no music playing leaves no mark, so pause followed by play reports playing, while
  // play followed by pause does not.
  if (musicPlaying_) musicPaused_ = true;
  call([](AudioEngine& a) { a.pauseBackgroundMusic(); });
}

void LateAudioEngine::resumeBackgroundMusic() {
  musicPaused_ = false;
  call([](AudioEngine& a) { a.resumeBackgroundMusic(); });
}

bool LateAudioEngine::isBackgroundMusicPlaying() const {
  // The flags are still written after start(), but only the backend's answer counts from then on.
  return real_ ? real_->isBackgroundMusicPlaying() : musicPlaying_ && !musicPaused_;
}

void LateAudioEngine::setBackgroundMusicVolume(float volume) {
  // Noted here as well as queued, so that the getter gives the new volume before a backend exists.
  volumes_.setBackgroundMusicVolume(volume);
  call([volume](AudioEngine& a) { a.setBackgroundMusicVolume(volume); });
}

float LateAudioEngine::getBackgroundMusicVolume() const {
  return real_ ? real_->getBackgroundMusicVolume() : volumes_.getBackgroundMusicVolume();
}

unsigned LateAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                     float gain) {
  if (real_) return real_->playEffect(file, loop, pitch, pan, gain);
  // [=] copies the string behind the reference, not the reference. The id the backend returns at
  // replay is discarded, as the caller has already been given 0.
  if (loop) kept_.push_back([=](AudioEngine& a) { a.playEffect(file, loop, pitch, pan, gain); });
  return 0;
}

void LateAudioEngine::stopEffect(unsigned id) {
  // Nothing is queued before start(), because no real id has been handed out yet.
  if (real_) real_->stopEffect(id);
}

void LateAudioEngine::pauseAllEffects() {
  call([](AudioEngine& a) { a.pauseAllEffects(); });
}

void LateAudioEngine::resumeAllEffects() {
  call([](AudioEngine& a) { a.resumeAllEffects(); });
}

void LateAudioEngine::stopAllEffects() {
  // Queued in order with the kept loops, so at replay it follows the loops asked for before it and
  // precedes those asked for after.
  call([](AudioEngine& a) { a.stopAllEffects(); });
}

void LateAudioEngine::preloadEffect(const std::string& file) {
  call([file](AudioEngine& a) { a.preloadEffect(file); });
}

void LateAudioEngine::unloadEffect(const std::string& file) {
  call([file](AudioEngine& a) { a.unloadEffect(file); });
}

void LateAudioEngine::setEffectsVolume(float volume) {
  volumes_.setEffectsVolume(volume);
  call([volume](AudioEngine& a) { a.setEffectsVolume(volume); });
}

float LateAudioEngine::getEffectsVolume() const {
  return real_ ? real_->getEffectsVolume() : volumes_.getEffectsVolume();
}

}  // namespace eng
