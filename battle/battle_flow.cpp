// Pause and resume, defeat, rebirth, the panels' buttons and the free-play score.
#include <algorithm>

#include "battle/battle_lists.h"
#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "shell/coins.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

namespace {

void pauseSound() {
  auto* audio = eng::AudioEngine::getInstance();
  audio->pauseBackgroundMusic();
  audio->pauseAllEffects();
}

void resumeSound() {
  auto* audio = eng::AudioEngine::getInstance();
  audio->resumeBackgroundMusic();
  audio->resumeAllEffects();
}

template <class T>
void pauseAll(const std::vector<T*>& nodes) {
  for (T* n : nodes) n->pause();
}

template <class T>
void resumeAll(const std::vector<T*>& nodes) {
  for (T* n : nodes) n->resume();
}

}  // namespace

using BattleLists::popUp;

// Free play counts the firings of this timer; nothing else scores.
void GameScene::schedulePlayeScore(float) {
  ++score;
  scoreLabel->setString(Coins::format(score));
}

void GameScene::btnPauseClicked() {
  // A panel or the buy-item box is open already.
  if (dimOverlay->isVisible()) return;
  if (soundOn) pauseSound();
  pausePanel->setVisible(true);
  dimOverlay->setVisible(true);
  popUp(pausePanel);
  PauseGame();
}

void GameScene::PauseGame() {
  TAVIKJniHelper::showAdmob();
  TAVIKJniHelper::showPopup();
  paused = true;
  pause();
  pauseAll(enemyBullets);
  pauseAll(playerBullets);
  pauseAll(monsters);
  pauseAll(coins);
  pauseAll(items);
  player->pause();
  for (eng::ProgressTimer* bar : {powerBar, shieldBar, magnetBar}) bar->pause();
  // Rockets, puffs and sparks keep moving. The back key and touches still
  // reach the scene, so the panel can be closed from the keyboard.
  eng::Director::getInstance()->getEventDispatcher()->resumeEventListenersForTarget(this);
}

void GameScene::btnResumCliked() {
  pausePanel->setVisible(false);
  dimOverlay->setVisible(false);
  ResumeGame();
  if (soundOn) resumeSound();
}

void GameScene::ResumeGame() {
  TAVIKJniHelper::hideAdmob();
  paused = false;
  resume();
  resumeAll(enemyBullets);
  resumeAll(playerBullets);
  resumeAll(monsters);
  resumeAll(coins);
  resumeAll(items);
  player->resume();
  for (eng::ProgressTimer* bar : {powerBar, shieldBar, magnetBar}) bar->resume();
}

void GameScene::onBackPressed() {
  // While buying, this resumes the battle and leaves the box on the screen.
  if (paused)
    btnResumCliked();
  else
    btnPauseClicked();
}

void GameScene::overGame() {
  // A battle is lost once. Enemy bullets guard against a second defeat with the
  // 10000 hit points; two rockets in one frame have no such guard, and a second
  // call would sound the defeat again and send the score to the board twice.
  if (defeatPanel->isVisible() || gameOverPanel->isVisible() || leaving) return;
  // The coins and a new best score are stored as one.
  Settings::Transaction stored;
  Settings::userCoint.set(Coins::parse(coinLabel->getString()));
  // The scene's listeners stay paused too: no back key, no drag until a rebirth.
  pause();
  pauseAll(monsters);
  player->setVisible(false);
  dimOverlay->setVisible(true);
  if (soundOn) pauseSound();
  playSound("overGame.mp3", false);

  if (isStoryMode()) {
    defeatPanel->setVisible(true);
    popUp(defeatPanel);
    return;
  }
  gameOverPanel->setVisible(true);
  popUp(gameOverPanel);
  gameOverCoinLabel->setString(Coins::format(coinsCollected));
  const int best = Settings::hightScore.get();
  gameOverScoreLabel->setString(Coins::format(score));
  gameOverBestLabel->setString(Coins::format(std::max(score, best)));
  // Only a higher score is a new best.
  if (score > best) Settings::hightScore.set(score);
  stored.commit();
  TAVIKJniHelper::insertTop(score);
}

void GameScene::btnReBornClicked() {
  int coins = Coins::parse(coinLabel->getString());
  if (coins < kRebirthPrice) {
    // The panel stays; a purchase refreshes the counter and rebirth can be
    // pressed again.
    TAVIKJniHelper::showTopUp(0, 3);
    return;
  }
  coins -= kRebirthPrice;
  Settings::userCoint.set(coins);
  coinLabel->setString(Coins::format(coins));

  defeatPanel->setVisible(false);
  gameOverPanel->setVisible(false);
  dimOverlay->setVisible(false);
  player->setVisible(true);
  player->setBlood(200);
  hpBar->setPercentage(100);
  resume();
  player->runAction(eng::Blink::create(2.0f, 5));
  if (soundOn) resumeSound();
  resumeAll(monsters);
}

// The scenes a battle leads to are started by name; one not registered logs a
// line and the battle stays as it is.
void GameScene::btnNextMapClicked() {
  // The new map number was stored when the boss died.
  if (!SceneTable::replaceWithFade(SceneName::kChooseCharacterScene, gameLevel + 1)) return;
  leaving = true;
  playBackgroundMusic("bg0.mp3");
  victoryPanel->setVisible(false);
  dimOverlay->setVisible(false);
}

void GameScene::btnMenuClicked() {
  // Nothing is stored here: coins picked up since the last defeat, rebirth,
  // victory or purchase are dropped.
  if (!SceneTable::replaceWithFade(SceneName::kChooseGameType)) return;
  leaving = true;
  playBackgroundMusic("bg0.mp3");
}

void GameScene::winGame() {
  if (SceneTable::replaceWithFade(SceneName::kGameEnd)) leaving = true;
}
