/*
 * Holds the one audio backend in a function-local static that starts silent and is never null, so
 * callers of getInstance() need no check.
 */
#include "engine/audio.h"

namespace eng {

namespace {
std::unique_ptr<AudioEngine>& slot() {
  static std::unique_ptr<AudioEngine> engine = std::make_unique<NullAudioEngine>();
  return engine;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() { return slot().get(); }

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
  if (!engine) engine = std::make_unique<NullAudioEngine>();
  slot() = std::move(engine);
}

}  // namespace eng
