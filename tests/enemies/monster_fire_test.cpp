#include <gtest/gtest.h>

#include <cmath>

#include "battle_fixture.h"
#include "shell/eg_support.h"

namespace {

using MonsterFireTest = enemytest::BattleTest;

using enemytest::expectNear;

TEST_F(MonsterFireTest, WaveShotsTakeTheKindsPictureAndDamageAndFlyPastThePlayer) {
  battle();
  scene->player->setPosition(240, 220);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    Monster* m = Monster::createMonster(k, false);
    m->setPosition(240, 520);  // 300 above the player
    scene->addChild(m, 0);
    const size_t before = scene->enemyBullets.size();
    scene->monsterFire(m);
    const auto shots = newShots(before);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->pictureName(), k <= 2 ? "bullet_small1.png" : "bullet_small2.png");
    EXPECT_EQ(shots[0]->getDamage(), k);
    EXPECT_EQ(shots[0]->getParent(), scene);
    EXPECT_EQ(shots[0]->getLocalZOrder(), 0);
    EXPECT_EQ(shots[0]->getPosition(), eng::Vec2(240, 520));
  }

  // 800 past the player, 1100 in all, at 300 a second: 3.67 s down the line.
  // The player moving away after the shot changes nothing.
  Bullet* shot = scene->enemyBullets.back();
  scene->player->setPosition(40, 600);
  seconds(1.5);
  expectNear(shot->getPosition(), {240, 520 - 450});
  EXPECT_NEAR(std::fmod(shot->getRotation(), 360.0f), 270, 0.01);  // 7.5 half turns
  seconds(1.1);
  EXPECT_NEAR(std::fmod(shot->getRotation(), 360.0f), 180, 0.01);
  seconds(1100.0 / 300 - 2.6);
  expectNear(shot->getPosition(), {240, -580});
  seconds(1);
  expectNear(shot->getPosition(), {240, -580});
}

TEST_F(MonsterFireTest, AShotFromThePlayersOwnSpotStaysPut) {
  battle();
  scene->player->setPosition(200, 300);
  for (bool small : {true, false}) {
    Monster* m = Monster::createMonster(small ? 2 : 7, false);
    m->setPosition(200, 300);
    scene->addChild(m, 0);
    const size_t before = scene->enemyBullets.size();
    small ? scene->monsterFire(m) : scene->smallBossFire(m);
    const auto shots = newShots(before);
    ASSERT_FALSE(shots.empty());
    seconds(2);
    // Aimed shots with no line to fly along stay where they were made.
    if (small) {
      EXPECT_EQ(shots[0]->getPosition(), eng::Vec2(200, 300));
    } else {
      EXPECT_EQ(shots[0]->getPosition(), eng::Vec2(185, 300));
      EXPECT_EQ(shots[1]->getPosition(), eng::Vec2(210, 300));
    }
  }
}

TEST_F(MonsterFireTest, SmallBossesFireAimedShotsThenTheSpread) {
  struct Case {
    int kind;
    std::vector<eng::Vec2> aimedFrom;
  };
  const Case cases[] = {
      {6, {{240, 600}}},
      {7, {{225, 600}, {250, 600}}},
      {8, {{225, 600}, {250, 600}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    eng::Director::getInstance()->reset();
    battle();
    scene->player->setPosition(390, 400);  // 250 away, heading 143.13
    Monster* m = Monster::createMonster(c.kind, false);
    m->setPosition(240, 600);
    scene->addChild(m, 0);
    scene->smallBossFire(m);
    const auto& shots = scene->enemyBullets;
    ASSERT_EQ(shots.size(), c.aimedFrom.size() + 3);

    // Aimed: 1000 past the player on the line from the centre, 1250 away.
    const eng::Vec2 target(240 + 150 * 5, 600 - 200 * 5);
    for (size_t i = 0; i < c.aimedFrom.size(); ++i) {
      EXPECT_EQ(shots[i]->pictureName(), "bulletSmallBoss2.png");
      EXPECT_EQ(shots[i]->getDamage(), c.kind);
      EXPECT_EQ(shots[i]->getPosition(), c.aimedFrom[i]);
      EXPECT_NEAR(shots[i]->getRotation(), 143.130f + 90, 0.01);
    }
    // Spread: the kind minus one, from three points across the monster.
    for (size_t j = 0; j < 3; ++j) {
      const Bullet* b = shots[c.aimedFrom.size() + j];
      EXPECT_EQ(b->pictureName(), "bulletSmallBoss1.png");
      EXPECT_EQ(b->getDamage(), c.kind - 1);
      EXPECT_EQ(b->getPosition(), eng::Vec2(195 + 30.0f * static_cast<float>(j), 600));
    }

    seconds(1250.0 / 300);
    for (size_t i = 0; i < c.aimedFrom.size(); ++i) expectNear(shots[i]->getPosition(), target);
    EXPECT_NEAR(shots[0]->getRotation(), 143.130f + 90, 0.01);  // no spin
    seconds(5 - 1250.0 / 300);
    // The lower corners and the bottom centre, two shot heights below the screen.
    for (size_t j = 0; j < 3; ++j) {
      const Bullet* b = shots[c.aimedFrom.size() + j];
      expectNear(b->getPosition(), {240.0f * static_cast<float>(j), -2.0f * kShotH});
      EXPECT_NEAR(std::fmod(b->getRotation(), 360.0f), 0, 0.01);  // ten full turns
    }
  }
}

TEST_F(MonsterFireTest, SmallBossPatrolsADiamondTouchingBothEdges) {
  battle();
  Monster* m = Monster::createMonster(7, false);
  m->setPosition(240, 600);
  scene->addChild(m, 0);
  scene->smallBossMove(m);
  // Width 100: from x = 50 to x = 430, 133 and 266 below the station.
  const eng::Vec2 corners[] = {{50, 467}, {240, 334}, {430, 467}, {240, 600}, {50, 467}};
  for (const auto& corner : corners) {
    seconds(4);
    expectNear(m->getPosition(), corner, 0.01f);
  }
}

}  // namespace
