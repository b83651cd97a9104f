#include <gtest/gtest.h>

#include <string>

#include "battle_fixture.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "shell/scene_table.h"
#include "shell/tp_sprite.h"

namespace {

class BossDefeatTest : public enemytest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    SceneTable::add(SceneName::kGameEnd, [this](int) -> eng::Scene* {
      ++endings;
      return eng::Scene::create();
    });
  }
  void TearDown() override {
    SceneTable::clear();
    BattleTest::TearDown();
  }

  // A story battle on `map` with `coins` shown, a boss and one enemy shot in flight.
  void winMap(int map, const std::string& coins) {
    battle(Settings::kStoryLine, map);
    scene->coinLabel->setString(coins);
    scene->coinsCollected = 17;
    scene->player->setPosition(100, 300);
    scene->releaseBoss(map);
    shot = Bullet::create("bullet_small1.png");
    shot->setDamage(50);
    shot->setPosition(100, 300);
    scene->addChild(shot, 0);
    scene->enemyBullets.push_back(shot);
    commits = gametest::commitsBy([&] { scene->handlewhenBossDied(); });
  }

  // `n` coins where the pilot is, taken by one item step.
  void pickUp(int n) {
    for (int i = 0; i < n; ++i) {
      auto* coin = TPSprite::create("bullet_small1.png");
      coin->setPosition(scene->player->getPosition());
      scene->addChild(coin);
      scene->coins.push_back(coin);
    }
    scene->itemStep();
  }

  int endings = 0;
  Bullet* shot = nullptr;
  uint64_t commits = 0;  // made by the boss's death
};

TEST_F(BossDefeatTest, WinningAMapBanksCoinsOpensTheNextAndShowsThePanelLater) {
  winMap(3, "120");
  const int stops = countAudio("stopMusic");
  EXPECT_EQ(Settings::userCoint.get(), 120);
  EXPECT_EQ(Settings::gameLevel.get(), 4);
  EXPECT_TRUE(Settings::mapUnlocked(4).get());
  EXPECT_FALSE(Settings::mapUnlocked(5).get());
  EXPECT_EQ(commits, 1u) << "the coins, the next map and its unlock in one commit";
  EXPECT_TRUE(scene->bossDefeated);
  EXPECT_EQ(scene->victoryCoinLabel->getString(), "17");
  // Forgotten, not removed.
  EXPECT_TRUE(scene->enemyBullets.empty());
  EXPECT_EQ(shot->getParent(), scene);

  seconds(4.9);
  EXPECT_FALSE(scene->victoryPanel->isVisible());
  EXPECT_FALSE(scene->dimOverlay->isVisible());
  EXPECT_EQ(countAudio("playEffect", "winGame.mp3"), 0);
  seconds(0.1);
  EXPECT_TRUE(scene->victoryPanel->isVisible());
  EXPECT_TRUE(scene->dimOverlay->isVisible());
  EXPECT_EQ(countAudio("stopMusic"), stops + 1);
  EXPECT_EQ(countAudio("playEffect", "winGame.mp3"), 1);
  // The pop-up: 0.7 within the first frame, then on towards 1.2, settling at 1.0.
  frames(1);
  EXPECT_NEAR(scene->victoryPanel->getScale(), 0.7 + 0.5 * (1.0 / 60 - 0.01) / 0.1, 0.001);
  seconds(0.2);
  EXPECT_FLOAT_EQ(scene->victoryPanel->getScale(), 1.0f);
  EXPECT_EQ(endings, 0);
}

// Coins picked up after the boss's death are banked when the victory panel
// shows, in one commit, and the panel counts them; from then on each coin is:
// the panel, the HUD and the save agree. Once the battle leaves, it stores
// nothing more.
TEST_F(BossDefeatTest, CoinsPickedUpAfterTheBossDiesAreStoredAndCounted) {
  SceneTable::add(SceneName::kChooseGameType,
                  [](int) -> eng::Scene* { return eng::Scene::create(); });
  winMap(3, "200");
  pickUp(14);
  EXPECT_EQ(scene->coinLabel->getString(), "214");
  EXPECT_EQ(Settings::userCoint.get(), 200) << "no commit a coin while the pilot flies off";
  EXPECT_EQ(gametest::commitsBy([&] { seconds(5); }), 1u);
  ASSERT_TRUE(scene->victoryPanel->isVisible());
  EXPECT_EQ(Settings::userCoint.get(), 214);
  EXPECT_EQ(scene->victoryCoinLabel->getString(), "31");
  pickUp(1);
  EXPECT_EQ(Settings::userCoint.get(), 215);
  EXPECT_EQ(scene->victoryCoinLabel->getString(), "32");

  scene->btnMenuClicked();
  ASSERT_TRUE(scene->isLeaving());
  pickUp(2);
  EXPECT_EQ(scene->coinLabel->getString(), "217");
  EXPECT_EQ(Settings::userCoint.get(), 215);
}

TEST_F(BossDefeatTest, ThePilotCentresThenFliesOffTheTop) {
  winMap(2, "0");
  seconds(0.5);
  EXPECT_EQ(scene->player->getPosition(), eng::Vec2(100, 300));
  scene->player->setPositionY(320);  // a drag while it waits: the y at the boss's death counts
  seconds(0.5);
  EXPECT_EQ(scene->player->getPosition(), eng::Vec2(100, 320));
  seconds(1);
  EXPECT_NEAR(scene->player->getPositionX(), 240, 0.01);
  EXPECT_NEAR(scene->player->getPositionY(), 300, 0.01);
  seconds(4);
  EXPECT_NEAR(scene->player->getPositionY(), 300 + 800 + kPlayerH, 0.01);
}

TEST_F(BossDefeatTest, WithoutSoundThePanelStillPops) {
  Settings::soundPermiss.set(false);
  winMap(1, "5");
  seconds(5.3);
  EXPECT_TRUE(scene->victoryPanel->isVisible());
  EXPECT_FLOAT_EQ(scene->victoryPanel->getScale(), 1.0f);
  EXPECT_EQ(countAudio("stopMusic"), 0);
  EXPECT_EQ(countAudio("playEffect"), 0);
}

TEST_F(BossDefeatTest, WinningTheLastMapLeadsToTheEnding) {
  winMap(10, "987");
  EXPECT_EQ(Settings::userCoint.get(), 987);
  // Stored as 11, which reads as the last map.
  EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("game_level", 0), 11);
  EXPECT_EQ(Settings::gameLevel.get(), 10);
  EXPECT_TRUE(Settings::mapUnlocked(11).get());
  pickUp(3);
  seconds(4.9);
  EXPECT_EQ(endings, 0);
  seconds(0.1);
  EXPECT_EQ(endings, 1);
  // The coins of the flight off are stored before the battle leaves for the ending.
  EXPECT_EQ(Settings::userCoint.get(), 990);
  EXPECT_FALSE(scene->victoryPanel->isVisible());
  EXPECT_EQ(countAudio("playEffect", "winGame.mp3"), 0);
}

TEST_F(BossDefeatTest, TheTicksKillEndsTheMapAndOldShotsPassHarmlessly) {
  battle(Settings::kStoryLine, 3);
  scene->coinLabel->setString("42");
  scene->player->setPosition(240, 220);
  scene->player->setBlood(200);
  scene->releaseBoss(3);
  Monster* boss = scene->monsters[0];
  seconds(3);  // below the top edge now
  scene->enemyBullets.clear();
  boss->setMonsterBlood(1);
  auto* bullet = Bullet::create("bullet_small1.png");
  bullet->setDamage(5);
  bullet->setPosition(boss->getPosition());
  scene->addChild(bullet, 0);
  scene->playerBullets.push_back(bullet);

  // An enemy shot on its way, right over the pilot when the boss goes.
  auto* old = Bullet::create("bullet_small1.png");
  old->setDamage(50);
  old->setPosition(240, 220);
  scene->addChild(old, 0);
  scene->enemyBullets.push_back(old);
  scene->bombActive = false;

  // The enemy fire is tested before the monsters: keep the shot away for the
  // frame of the kill.
  old->setPosition(240, 700 - 300);
  scene->update(1.0f / 60);
  EXPECT_TRUE(scene->monsters.empty());
  EXPECT_TRUE(scene->bossDefeated);
  EXPECT_EQ(Settings::userCoint.get(), 42);
  EXPECT_EQ(Settings::gameLevel.get(), 4);
  EXPECT_TRUE(scene->enemyBullets.empty());

  old->setPosition(240, 220);
  scene->update(1.0f / 60);
  EXPECT_EQ(scene->player->getBlood(), 200);
  EXPECT_EQ(old->getParent(), scene);
}

}  // namespace
