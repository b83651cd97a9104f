// What the engine's runner needs from the game: its name, its scenes, its flags
// and its host. The desktop's main and the phone's start-up both use it.
#pragma once

#include "engine/runner/runner.h"
#include "engine/types.h"

// The frame every layout of the game is given in.
inline const eng::Size kDesignSize(480, 800);

eng::GameHooks makeGameHooks();
