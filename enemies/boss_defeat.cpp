// What the story boss's death does: coins banked, the next map opened, enemy
// fire made harmless, the pilot's exit, and 5 s later the victory panel or,
// after the last map, the ending.
#include "battle/battle_lists.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "shell/coins.h"
#include "shell/settings_keys.h"

void GameScene::handlewhenBossDied() {
  // Stored at once, as one: the progress survives leaving before the panel
  // shows, and a kill never leaves the coins banked with the next map locked.
  {
    Settings::Transaction win;
    bankVictoryCoins();
    Settings::gameLevel.set(gameLevel + 1);
    Settings::mapUnlocked(gameLevel + 1).set(true);
  }

  // Off the list, not off the screen: they fly on but can no longer hit.
  enemyBullets.clear();
  bossDefeated = true;

  player->stopAllActions();
  const float y = player->getPositionY();
  const float h = player->getContentSize().height;
  player->runAction(eng::Sequence::create(eng::DelayTime::create(1),
                                          eng::MoveTo::create(1, eng::Vec2(240, y)),
                                          eng::MoveBy::create(4, eng::Vec2(0, 800 + h))));

  auto outcome = [this] {
    // The coins picked up while the pilot flew off, banked once here rather
    // than a commit a coin in the tick; the panel shows the same count.
    bankVictoryCoins();
    if (gameLevel == Settings::kMaps) {
      winGame();
      return;
    }
    victoryPanel->setVisible(true);
    dimOverlay->setVisible(true);
    BattleLists::popUp(victoryPanel);
    if (soundOn) {
      eng::AudioEngine::getInstance()->stopBackgroundMusic();
      playSound("winGame.mp3", false);
    }
  };
  runAction(eng::Sequence::create(eng::DelayTime::create(5), eng::CallFunc::create(outcome)));
}

void GameScene::bankVictoryCoins() {
  victoryCoinLabel->setString(Coins::format(coinsCollected));
  if (!leaving) Settings::userCoint.set(Coins::parse(coinLabel->getString()));
}
