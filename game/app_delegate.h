// The game's application object: the start-up that builds the first scene,
// and the background and foreground moments.
#pragma once

#include <optional>

#include "engine/application.h"

class AppDelegate : public eng::Application {
 public:
  AppDelegate() = default;
  ~AppDelegate() override;

  // Makes the desktop window if the host has no view yet, lays the game out in
  // 480 x 800 stretched to fit, and runs the loading scene.
  bool applicationDidFinishLaunching() override;
  // Stops the main loop and pauses the music; sound effects carry on.
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // The desktop's flags, given before the application starts: the frame kept
  // whole inside black bars instead of stretched, and the reduced-flashing
  // setting to store at start-up (kept for later runs).
  static void setLetterbox(bool on);
  static void setReducedFlashingAtStart(std::optional<bool> on);
};
