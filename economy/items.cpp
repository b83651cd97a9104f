// Item drops and pickups, coins and rockets.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::scheduleItems(float) {}
void GameScene::releaseItem() {}
void GameScene::releaseSmallBoss(int) {}
void GameScene::releaseRocket() {}
void GameScene::releaseCoin(Monster*) {}
void GameScene::handleWhenPlayerReachItemProtected() {}
void GameScene::handleWhenPlayerReachItemU() {}
void GameScene::itemStep() {}
