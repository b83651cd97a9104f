// The pelvaro executable's start-up: flags, settings, content, audio, the view,
// the application, then the window loop or the headless harness.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

class Application;
class Scene;

// What the game hands the runner.
struct GameHooks {
  // Creates the application object (the runner deletes it at exit).
  std::function<Application*()> makeApplication;
  // Scene factories for --start NAME[:N]; N (default 1) is the factory's argument.
  std::map<std::string, std::function<Scene*(int)>> scenes;
  // Every host call so far, oldest first, for the harness's "host" line.
  std::function<nlohmann::ordered_json()> hostCalls;
  // The host reports a purchase result; the harness calls it from another thread.
  std::function<void(int, int)> purchase;
  // --grant-coins N, passed on before the application is made.
  std::function<void(int)> grantCoins;
  // Printed by --version.
  std::string version;
  // Content folders to try, in order, after "assets" next to the executable and
  // "../share/pelvaro/assets" beside it (e.g. the build's and the install's).
  std::vector<std::string> assetDirs;
};

// Runs the program; returns the process exit code: 0 done, 1 cannot run (no
// content folder, no display), 2 bad flag, 3 script error.
int runMain(int argc, char** argv, const GameHooks& hooks);

}  // namespace eng
