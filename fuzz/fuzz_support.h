// Shared set-up of the fuzz targets: a scratch folder, and the engine as a
// headless run would have it, minus the view (so "screenshot" cannot write).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/harness/harness.h"

namespace fuzz {

// A folder of this process's own under the system's temporary folder, made
// on first use and removed at exit.
const std::string& scratchDir();

// Writes `size` bytes to `path`, replacing it; false if it could not.
bool writeFile(const std::string& path, const uint8_t* data, size_t size);

// The engine's singletons ready for a scene: content from `assets`, recording
// audio, an in-memory settings store, no view. Once per process.
void setUpEngine(const std::string& assets);

// A fresh test card as the running scene, the director's state cleared first.
void startTestCard();

// The host the harness talks to in front of the test card: purchases go to the card.
const eng::HostHooks& testCardHost();

}  // namespace fuzz
