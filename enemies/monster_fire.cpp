// Fire of wave monsters and small bosses, and the small bosses' patrol.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::monsterFire(eng::Node*) {}
void GameScene::smallBossFire(eng::Node*) {}
void GameScene::smallBossMove(eng::Node*) {}
