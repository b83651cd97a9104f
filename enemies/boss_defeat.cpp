// What the story boss's death does: coins banked, next map opened, the exit.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::handlewhenBossDied() {}
