/*
 * Checks the player and bullet sprites on their own, outside a battle: their starting values, the
 * shadow child the player is built with, and the blink. Pictures of chosen sizes are made first,
 * because the shadow's place is reckoned from them. Only the blink needs a running scene, as it
 * plays out frame by frame.
 */
#include <gtest/gtest.h>

#include "../shell/game_test_support.h"
#include "battle/bullet.h"
#include "battle/player.h"
#include "engine/scene.h"

namespace {

using PlayerTest = gametest::GameTest;

TEST_F(PlayerTest, StartsWithNoHitPointsAndBulletsWithNoDamage) {
  picture("p.bmp", 100, 60);
  auto* player = Player::createPlayer("p.bmp");
  EXPECT_EQ(player->getBlood(), 0.0f);
  EXPECT_EQ(player->getType(), 0);
  player->setBlood(200);
  EXPECT_EQ(player->getBlood(), 200.0f);

  // No such picture was made; the bullet is still created, with an empty size.
  auto* bullet = Bullet::create("missing.png");
  EXPECT_EQ(bullet->getDamage(), 0);
  EXPECT_EQ(bullet->getType(), 0);
  EXPECT_EQ(bullet->getContentSize(), eng::Size(0, 0));
  bullet->setDamage(35);

  nlohmann::ordered_json extra;
  player->inspectExtra(extra);
  bullet->inspectExtra(extra);
  EXPECT_EQ(extra["blood"], 200.0);
  EXPECT_EQ(extra["damage"], 35);
}

TEST_F(PlayerTest, ShadowSitsRightOfTheCentreAndBelowTheBottomEdge) {
  struct Case {
    int w, h;
    float playerScale;  // when the shadow is built
    float x, y;
  };
  const Case cases[] = {
      // w 100 at scale 1: centre 50, shadow at 60 + 0.35 ws, -0.35 hs.
      {100, 60, 1, 95, -21},
      {40, 20, 1, 44, -7},
      // The character's own width counts scaled.
      {100, 60, 2, 145, -21},
  };
  for (const auto& c : cases) {
    picture("p.bmp", c.w, c.h);
    // The picture is redrawn under the same name, so the texture cached at the last size has to go
    // first.
    eng::TextureCache::getInstance()->removeAll();
    auto* player = Player::createPlayer("p.bmp");
    // createPlayer has already added a shadow at scale 1, so it is dropped and built again after
    // the scaling. At scale 2 the half width is 100 and x is 100 + 10 + 35 = 145.
    if (c.playerScale != 1) {
      player->removeAllChildren();
      player->setScale(c.playerScale);
      player->addShadow("p.bmp");
    }
    ASSERT_EQ(player->getChildrenCount(), 1u);
    auto* shadow = dynamic_cast<eng::Sprite*>(player->getChildren()[0]);
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow->getPositionX(), c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(shadow->getPositionY(), c.y) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(shadow->getScale(), 0.7f);
    EXPECT_EQ(shadow->getColor(), eng::Color3B::BLACK);
    EXPECT_EQ(shadow->getOpacity(), 100);
    EXPECT_EQ(shadow->getLocalZOrder(), 0);
    EXPECT_EQ(shadow->pictureName(), "p.bmp");
  }
}

TEST_F(PlayerTest, BlinksTwentySevenTimesOverThreeSeconds) {
  picture("p.bmp", 10, 10);
  auto* scene = eng::Scene::create();
  eng::Director::getInstance()->runWithScene(scene);
  auto* player = Player::createPlayer("p.bmp");
  scene->addChild(player);
  frames(1);
  player->playerBlink();
  int hides = 0;
  bool wasVisible = player->isVisible();
  // 180 frames are 3 s. A hide counts on the change from shown to hidden; at about 6.7 frames a
  // blink, one look per frame is enough.
  for (int i = 0; i < 180; ++i) {
    frames(1);
    if (wasVisible && !player->isVisible()) ++hides;
    wasVisible = player->isVisible();
  }
  EXPECT_EQ(hides, 27);
  EXPECT_TRUE(player->isVisible());
  EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
}

}  // namespace
