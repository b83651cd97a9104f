// The phone's start-up: SDL's Android activity loads the native library and
// calls SDL_main, which runs the same start-up as the desktop's main.
#include <SDL_main.h>

#include "engine/runner/runner.h"
#include "game/game_hooks.h"

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char* argv[]) {
  return eng::runMain(argc, argv, makeGameHooks());
}
