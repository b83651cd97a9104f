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
  // 480 x 800 (stretched over the phone's screen, kept whole between bars in
  // a desktop window), and runs the loading scene.
  bool applicationDidFinishLaunching() override;
  // Stops the main loop and pauses the music; sound effects carry on.
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // The desktop's flags, given before the application starts: the frame
  // stretched over the whole window instead of kept whole between bars, and
  // the reduced-flashing setting to store at start-up (kept for later runs).
  static void setStretch(bool on);
  static void setReducedFlashingAtStart(std::optional<bool> on);
};
