// The player's automatic fire: the ordinary and the power volley.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::ScheduleBulletPlayer(float) {}
