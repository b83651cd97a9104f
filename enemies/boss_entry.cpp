// Boss release, patrol and fire rhythm, the free-play boss timer and the warning.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::releaseBoss(int) {}
void GameScene::ScheduleBoss(float) {}
void GameScene::bossMove(eng::Node*) {}
void GameScene::warning() {}
