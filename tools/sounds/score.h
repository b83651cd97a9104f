// Readers for the sound sources in assets/sounds: an effect is a list of voices, a piece of music
// is instruments, step patterns and the order they play in. Errors name the file and line.
#pragma once

#include "synth.h"

#include <string>

namespace snd {

struct Rendered {
  Buffer audio{1, 0};
  bool music = false;
};

// Reads the source and renders it to samples. Throws Error on any fault in the source.
Rendered renderSource(const std::string& path);

}  // namespace snd
