// Story-mode waves: the wave timer and what each firing spawns.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::ScheduleMonster(float) {}
