// The volleys of the ten boss kinds.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::BossFire(eng::Node*) {}
