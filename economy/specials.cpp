// The bomb and the laser, and the in-battle buy-item box.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::itemLeftClicked() {}
void GameScene::itemRightClicked() {}
void GameScene::openBuyItemBox() {}
void GameScene::btnBuyItemsClicked(eng::Node*) {}
void GameScene::btnCloseClicked() {}
void GameScene::onSMSResultCallback(int, int) {}
