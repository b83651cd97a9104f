// A program's start-up over the engine: flags, settings, content, the backends,
// the application, then the window loop or the headless harness. The game says
// what it is through GameHooks; the runner knows no game.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/harness/harness.h"
#include "engine/types.h"

namespace eng {

class Application;
class InputSource;
class Scene;

// A replay played in the window (--replay without --headless): the game's
// watch controls around the engine's replay player. Its exit code is the
// run's once the window closes.
class WindowReplay {
 public:
  virtual ~WindowReplay() = default;
  // What the window runs with as its input source.
  virtual InputSource* source() = 0;
  virtual int exitCode() const = 0;
  // The line the headless replay prints at its end, once it got there;
  // empty if the player went back before.
  virtual std::string endLine() const = 0;
  // Why it stopped short of its end (a frame that went another way, a line
  // no recording writes), as the headless replay tells it; empty if it did not.
  virtual std::string stopReason() const = 0;
};

// A flag of the game's own, listed in --help after the engine's.
struct GameFlag {
  std::string name;       // "--grant-coins"
  std::string valueName;  // "N"; empty for a flag that takes no value
  std::string help;       // one line
  // Checks and keeps the value (empty for a flag without one); false with
  // `error` set refuses it.
  std::function<bool(const std::string& value, std::string& error)> apply;
};

// What the game hands the runner.
struct GameHooks {
  // The program's name: messages, --help, --version and the data folder.
  std::string name = "game";
  // The line under "Usage:" in --help.
  std::string summary;
  // Printed by --version.
  std::string version;
  // The frame the game lays itself out in; a headless run draws at this size.
  Size designSize;
  // Creates the application object (the runner deletes it at exit).
  std::function<Application*()> makeApplication;
  // Scene factories for --start NAME[:N]; N (default 1) is the factory's argument.
  std::map<std::string, std::function<Scene*(int)>> scenes;
  // The numbers a scene takes as N, lowest and highest, for the scenes whose
  // factory uses it (a map number); a number outside is refused before any
  // scene is built. A scene not listed ignores its N.
  std::map<std::string, std::pair<int, int>> sceneArgs;
  std::vector<GameFlag> flags;
  // The host around the game, for the harness's "host" and "purchase".
  HostHooks host;
  // Content folders to try, in order, after "assets" next to the executable and
  // "../share/games/<name>" beside it (e.g. the build's and the install's).
  std::vector<std::string> assetDirs;
  // The game's autopilot, consulted once a frame while it is on (--autopilot,
  // or the harness's "autopilot on"); it presses what a player would press.
  std::function<std::unique_ptr<InputSource>()> makeAutopilot;
  // Plays the replay (its whole text) in the window once its first scene
  // runs; without it --replay needs --headless.
  std::function<std::unique_ptr<WindowReplay>(const std::string& text)> watchReplay;
};

// Runs the program; returns the process exit code: 0 done, 1 cannot run (no
// content folder, no display), 2 bad flag, 3 script error, 4 a replay took
// another path than its recording, 5 a file that is no replay of this build.
int runMain(int argc, char** argv, const GameHooks& hooks);

}  // namespace eng
