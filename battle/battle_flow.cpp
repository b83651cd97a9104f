// Pause and resume, defeat, rebirth, the panels' buttons and the free-play score.
#include "battle/game_scene.h"

// Not built yet.
void GameScene::schedulePlayeScore(float) {}
void GameScene::btnPauseClicked() {}
void GameScene::PauseGame() {}
void GameScene::btnResumCliked() {}
void GameScene::ResumeGame() {}
void GameScene::onBackPressed() {}
void GameScene::overGame() {}
void GameScene::btnReBornClicked() {}
void GameScene::btnMenuClicked() {}
void GameScene::btnNextMapClicked() {}
void GameScene::winGame() {}
