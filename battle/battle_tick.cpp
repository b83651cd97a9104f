// The battle tick: background scroll and every contact of the frame.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::update(float) {}
