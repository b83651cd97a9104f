// What one run stands on: its view, its audio and the loop that drives its
// frames, picked in one place.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/harness/harness.h"
#include "engine/types.h"

namespace eng {

class InputSource;
class Recorder;

class Platform {
 public:
  virtual ~Platform() = default;
  // Drives the frames once the application has started; returns the exit code.
  virtual int run() = 0;
  // The window runs with this input source (a replay played in it) instead
  // of the autopilot. Not owned. Headless runs keep the harness's own.
  virtual void useInputSource(InputSource* source) { (void)source; }
};

struct PlatformRequest {
  bool headless = false;
  // A window driven by the harness script instead of the clock, its sounds
  // recorded and not played.
  bool scriptedWindow = false;
  // The headless frame, in pixels.
  Size frame;
  // A window run: the first window as large as fits the screen (no --zoom),
  // rather than the size the application asks for.
  bool fitFirstWindow = false;
  // Headless or a scripted window: the harness script, its output and its errors.
  std::istream* script = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  const HostHooks* host = nullptr;
  // For messages.
  std::string programName;
  // A recording of the run, or null; headless, "set" and "seed" go into it.
  Recorder* recorder = nullptr;
  // Headless: the script is a replay whose header was applied.
  bool replay = false;
  // The game's autopilot, if it has one, and whether it plays from the start.
  std::function<std::unique_ptr<InputSource>()> makeAutopilot;
  bool autopilotOn = false;
};

// Headless: an off-screen view handed to the director now, audio that records,
// the harness. Otherwise: SDL's video, the audio device (or silence), windows
// opened when the application asks for one, the window loop. Null with `error`
// set when there is no display for a window. The platform's end shuts down
// what it started; destroy it after everything that used it.
std::unique_ptr<Platform> choosePlatform(const PlatformRequest& request, std::string* error);

}  // namespace eng
