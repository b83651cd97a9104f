// The phone's start-up: SDL's Android activity loads the native library and
// calls SDL_main, which runs the same start-up as the desktop's main.
#include <SDL_main.h>

#include "engine/director.h"
#include "engine/runner/runner.h"
#include "game/game_hooks.h"

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char* argv[]) {
  eng::GameHooks hooks = makeGameHooks();
  // A phone is played with the finger: the keys' focus ring waits for a key
  // (a pad or a keyboard plugged in) before it shows.
  hooks.makeApplication = [make = hooks.makeApplication]() -> eng::Application* {
    eng::Director::getInstance()->setPointing(true);
    return make ? make() : nullptr;
  };
  return eng::runMain(argc, argv, hooks);
}
