// The game's application object: the start-up that builds the first scene,
// and the background and foreground moments.
#pragma once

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
};
