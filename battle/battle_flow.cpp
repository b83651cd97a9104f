// Pause and resume, defeat, rebirth, the panels' buttons and the free-play score.
#include "battle/game_scene.h"
#include "engine/label.h"
#include "shell/coins.h"

// Free play counts the firings of this timer; nothing else scores.
void GameScene::schedulePlayeScore(float) {
  ++score;
  scoreLabel->setString(Coins::format(score));
}

// Not built yet.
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
