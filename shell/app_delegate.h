// The game's application object and what the runner needs from the game.
#pragma once

#include "engine/application.h"
#include "engine/runner.h"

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

// The application, the scenes --start can name, and the desktop host.
eng::GameHooks makeGameHooks();
