// A running battle over scratch pictures of known sizes, with helpers that put
// monsters and bullets exactly where a test wants them.
#pragma once

#include "../shell/game_test_support.h"
#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/monster.h"
#include "engine/progress_timer.h"
#include "engine/ref.h"
#include "engine/settings_store.h"

namespace battletest {

class BattleTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (int n = 1; n <= 10; ++n) picture("nen" + std::to_string(n) + ".jpg", 480, 800);
    picture("win0.png", 400, 500);
    picture("Ku_bottom1.png", 100, 110);
    picture("Ku_bottom3.png", 90, 90);
    picture("Ku1_bullet1.png", 16, 34);
    picture("Ku1_maxDam.png", 24, 40);
    picture("monster3.png", 60, 50);
    picture("boss1_0.png", 200, 160);
    picture("dit.png", 20, 30);
    picture("ex1.png", 40, 40);
    picture("btntamdung.png", 60, 60);
  }

  void TearDown() override {
    kept_.clear();
    GameTest::TearDown();
  }

  // Starts a battle of that game type and lets one frame pass.
  GameScene* start(const std::string& gameType = "StoryLine") {
    eng::SettingsStore::getInstance()->setStringForKey("game_type", gameType);
    scene_ = GameScene::scene();
    eng::Director::getInstance()->runWithScene(scene_);
    frames(1);
    return scene_;
  }

  // A battle whose tick is the only thing that runs: no timers, the player
  // standing at `at`.
  GameScene* startQuiet(eng::Vec2 at = eng::Vec2(240, 220),
                        const std::string& gameType = "StoryLine") {
    start(gameType);
    for (const char* key : {GameScene::kFireTimer, GameScene::kItemTimer, GameScene::kExhaustTimer,
                            GameScene::kWaveTimer, GameScene::kBossTimer, GameScene::kScoreTimer})
      scene_->unschedule(key);
    scene_->player->stopAllActions();
    scene_->player->setVisible(true);
    scene_->player->setPosition(at);
    return scene_;
  }

  Monster* monster(eng::Vec2 at, float blood, int kind = 3, bool boss = false) {
    Monster* m = Monster::createMonster(kind, boss);
    if (boss) m->setTag(GameScene::kBossTag);
    m->setPosition(at);
    m->updateHP(99);
    m->setMonsterBlood(blood);
    scene_->addChild(m);
    scene_->monsters.push_back(m);
    kept_.emplace_back(m);
    return m;
  }

  Bullet* enemyBullet(eng::Vec2 at, int damage) { return bullet(at, damage, scene_->enemyBullets); }
  Bullet* playerBullet(eng::Vec2 at, int damage) {
    return bullet(at, damage, scene_->playerBullets);
  }

  // A still bullet on the scene and on `list`.
  Bullet* bullet(eng::Vec2 at, int damage, std::vector<Bullet*>& list) {
    Bullet* b = Bullet::create("Ku1_bullet1.png");
    b->setDamage(damage);
    b->setPosition(at);
    scene_->addChild(b);
    list.push_back(b);
    kept_.emplace_back(b);
    return b;
  }

  bool inScene(const eng::Node* n) const { return n->getParent() == scene_; }
  float hpPercent() const { return scene_->hpBar->getPercentage(); }
  static float barPercent(const Monster* m) { return m->getBloodBar()->getPercentage(); }

  GameScene* scene_ = nullptr;
  // What the helpers made stays readable after the battle drops it.
  std::vector<eng::RefPtr<eng::Node>> kept_;
};

}  // namespace battletest
