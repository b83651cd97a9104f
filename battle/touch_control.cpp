// The drag that steers the player, and the exhaust puffs behind it.
#include "battle/game_scene.h"

// Not built yet.
bool GameScene::onTouchBegan(eng::Touch*, eng::Event*) { return false; }
void GameScene::onTouchMoved(eng::Touch*, eng::Event*) {}
void GameScene::scheduleAnimateAtAssPlayer(float) {}
