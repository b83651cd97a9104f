// The desktop's pelvaro executable.
#include "engine/runner/runner.h"
#include "game/game_hooks.h"

int main(int argc, char** argv) { return eng::runMain(argc, argv, makeGameHooks()); }
