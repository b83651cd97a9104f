// The game headless inside this process, for the tools that play it many times
// over (the balance table, the soak): content from a folder, settings in
// memory, no sound, no window, no harness.
#pragma once

#include <memory>
#include <string>

#include "autopilot/autopilot.h"

namespace eng {
class Scene;
}

class HeadlessGame {
 public:
  // Content from `assets`; the settings start empty.
  explicit HeadlessGame(const std::string& assets);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Runs `scene` (a SceneTable name) at once, no fade.
  void start(const std::string& scene, int arg = 1);
  // The autopilot presses from the next step on.
  void autopilot(bool on);
  void step();

 private:
  std::unique_ptr<Autopilot> autopilot_;
};
