// A battle built from the stored settings with scratch pictures of known sizes,
// its own timers stopped so that a test drives waves, fire and bosses by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../shell/game_test_support.h"
#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/director.h"
#include "engine/progress_timer.h"
#include "shell/settings_keys.h"

namespace enemytest {

// Both coordinates of `actual` within `tolerance` of `expected`.
inline void expectNear(eng::Vec2 actual, eng::Vec2 expected, float tolerance = 0.05f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

class BattleTest : public gametest::GameTest {
 protected:
  // Picture sizes the tests compute positions from.
  static constexpr int kPlayerW = 60, kPlayerH = 80;
  static constexpr int kMonsterW = 50, kMonsterH = 40;
  static constexpr int kSmallBossW = 100, kSmallBossH = 90;
  static constexpr int kBossW = 200, kBossH = 160;
  static constexpr int kShotH = 30;

  void SetUp() override {
    GameTest::SetUp();
    picture("Ku_bottom1.png", kPlayerW, kPlayerH);
    for (int k = 1; k <= 5; ++k) picture(Monster::pictureFor(k, false), kMonsterW, kMonsterH);
    for (int k = 6; k <= 8; ++k) picture(Monster::pictureFor(k, false), kSmallBossW, kSmallBossH);
    for (int k = 1; k <= 10; ++k) picture(Monster::pictureFor(k, true), kBossW, kBossH);
    for (const char* shot :
         {"bullet_small1.png", "bullet_small2.png", "bulletSmallBoss1.png", "bulletSmallBoss2.png",
          "boss1_bullet.png", "boss3_bullet.png", "nbullet-2.png", "nbullet-7.png", "nbullet-8.png",
          "nbullet10.png", "nbullet-11.png", "nbullet-12.png"}) {
      picture(shot, 20, kShotH);
    }
    picture("canhbao_bg.png", 300, 100);
  }

  // A running battle of `type` on `map`; none of its timers run.
  GameScene* battle(const std::string& type = Settings::kStoryLine, int map = 1) {
    Settings::gameType.set(type);
    Settings::gameLevel.set(map);
    scene = GameScene::scene();
    scene->unscheduleAllCallbacks();
    scene->unscheduleUpdate();
    eng::Director::getInstance()->runWithScene(scene);
    scene->player->stopAllActions();
    scene->player->setVisible(true);
    return scene;
  }

  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

  // Monsters added to the scene after `before` of them.
  std::vector<Monster*> newMonsters(size_t before) const {
    return {scene->monsters.begin() + static_cast<long>(before), scene->monsters.end()};
  }
  std::vector<Bullet*> newShots(size_t before) const {
    return {scene->enemyBullets.begin() + static_cast<long>(before), scene->enemyBullets.end()};
  }

  GameScene* scene = nullptr;
};

}  // namespace enemytest
