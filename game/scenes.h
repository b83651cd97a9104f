// The table of scenes by name, filled in one place.
#pragma once

// Registers the factory of every scene of the game with SceneTable.
void registerScenes();
