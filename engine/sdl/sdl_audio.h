// The SDL_mixer audio backend.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"

namespace eng {

// Opens the audio device; if there is none, `warning` gets one line and the
// silent backend is returned.
std::unique_ptr<AudioEngine> createSdlAudioEngine(std::string* warning);

}  // namespace eng
