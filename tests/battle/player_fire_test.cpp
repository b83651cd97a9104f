/*
 * Checks what the player's gun puts into the battle's bullet list: pictures, damage, start, tilt,
 * flight and timing. Most tests start a quiet battle, set the character, level and fire mode
 * straight on the scene, and call the volley step by hand so that just one volley appears. The
 * last test lets the battle's own timer fire instead. Shots are told apart by their index in the
 * list, so the order in which a volley adds them is part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle_fixture.h"

namespace {

using battletest::BattleTest;
using eng::Vec2;

class FireTest : public BattleTest {
 protected:
  // A quiet battle with character K at level L standing at (200, 300).
  GameScene* armed(int K, int L) {
    // The scene is already built when these fields change; the volley reads them when it fires.
    GameScene* s = startQuiet(Vec2(200, 300));
    s->character = K;
    s->characterLevel = L;
    return s;
  }
};

std::string levelShot(int K, int L) {
  return "Ku" + std::to_string(K) + "_bullet" + std::to_string(L) + ".png";
}
std::string heavyShot(int K) { return "Ku" + std::to_string(K) + "_maxDam.png"; }

TEST_F(FireTest, TheOrdinaryVolleyFollowsCharacterAndLevel) {
  struct Case {
    int K, L;
    std::string centre, side;
    int centreDamage;
  };
  std::vector<Case> cases;
  // Every cell of the damage table: the centre does L + K, the sides one less.
  for (int K = 1; K <= 3; ++K) {
    // Levels 1 to 3 use the level's own shot throughout. From 4 the centre is the heavy shot and
    // the sides start again from shot 1, until at 7 they are heavy too. Character 2 at level 5
    // fires Ku2_maxDam.png with Ku2_bullet2.png beside it, for 7 and 6 damage.
    for (int L = 1; L <= 7; ++L) {
      const std::string centre = L <= 3 ? levelShot(K, L) : heavyShot(K);
      const std::string side = L <= 3   ? levelShot(K, L)
                               : L == 7 ? heavyShot(K)
                                        : levelShot(K, L - 3);
      cases.push_back({K, L, centre, side, L + K});
    }
  }
  // The corners of the table, written out.
  EXPECT_EQ(cases[0].centreDamage, 2);
  // Seven levels per character, so index 3 + 7 is character 2 at level 4: 4 + 2 = 6.
  EXPECT_EQ(cases[3 + 7].centreDamage, 6);
  EXPECT_EQ(cases[20].centreDamage, 10);

  for (const auto& c : cases) {
    // Pictures of their own width for each, so the side shots' start shows
    // which picture the centre used.
    picture(c.centre, 10 + c.K * 7 + c.L, 30);
    // Skipped when both are the same file, or the width of 12 would replace the one the start
    // positions are reckoned from.
    if (c.side != c.centre) picture(c.side, 12, 30);
    eng::TextureCache::getInstance()->removeAll();
    GameScene* s = armed(c.K, c.L);
    s->ScheduleBulletPlayer(0);
    ASSERT_EQ(s->playerBullets.size(), 3u) << c.K << "/" << c.L;
    const Bullet* centre = s->playerBullets[0];
    const Bullet* left = s->playerBullets[1];
    const Bullet* right = s->playerBullets[2];
    // For character 2 at level 4 this is 28, so the sides start at x 186 and 214.
    const float w = static_cast<float>(10 + c.K * 7 + c.L);
    const std::string at = std::to_string(c.K) + "/" + std::to_string(c.L);
    EXPECT_EQ(centre->pictureName(), c.centre) << at;
    EXPECT_EQ(left->pictureName(), c.side) << at;
    EXPECT_EQ(right->pictureName(), c.side) << at;
    EXPECT_EQ(centre->getDamage(), c.centreDamage) << at;
    EXPECT_EQ(left->getDamage(), c.centreDamage - 1) << at;
    EXPECT_EQ(right->getDamage(), c.centreDamage - 1) << at;
    EXPECT_EQ(centre->getPosition(), Vec2(200, 300)) << at;
    EXPECT_EQ(left->getPosition(), Vec2(200 - w / 2, 280)) << at;
    EXPECT_EQ(right->getPosition(), Vec2(200 + w / 2, 280)) << at;
    EXPECT_EQ(centre->getRotation(), 0) << at;
    // The left tilt is kept as 357, not as -3.
    EXPECT_EQ(left->getRotation(), 357) << at;
    EXPECT_EQ(right->getRotation(), 3) << at;
  }
}

TEST_F(FireTest, EveryShotTakesEightTenthsOfASecondToTheTop) {
  GameScene* s = armed(1, 1);
  s->unscheduleUpdate();  // keep the tick from dropping them at the top
  s->ScheduleBulletPlayer(0);
  // Moved between the volleys: the first three shots keep their course from 300 while the next
  // three start at 780. The time is fixed, so a shot from lower down flies faster.
  s->player->setPosition(200, 780);
  s->ScheduleBulletPlayer(0);
  ASSERT_EQ(s->playerBullets.size(), 6u);
  frames(24);
  // Half-way after 0.4 s, from low or high alike; the sides drift 50 outward.
  const Bullet* const* b = s->playerBullets.data();
  // 300 + 300 = 600 for the low shot and 780 + 60 = 840 for the high one.
  EXPECT_FLOAT_EQ(b[0]->getPositionY(), 300 + (900 - 300) / 2.0f);
  EXPECT_FLOAT_EQ(b[3]->getPositionY(), 780 + (900 - 780) / 2.0f);
  // The 8 is half the width of the centre picture, where a side shot starts; 25 is half of its
  // drift.
  EXPECT_FLOAT_EQ(b[1]->getPositionX(), 200 - 8 - 25);
  EXPECT_FLOAT_EQ(b[2]->getPositionX(), 200 + 8 + 25);
  frames(24);
  for (const Bullet* bullet : s->playerBullets) EXPECT_FLOAT_EQ(bullet->getPositionY(), 900);
  EXPECT_FLOAT_EQ(b[0]->getPositionX(), 200);
  EXPECT_FLOAT_EQ(b[1]->getPositionX(), 200 - 8 - 50);
}

TEST_F(FireTest, ThePowerVolleyIsSevenShots) {
  for (int K = 1; K <= 3; ++K) {
    picture(heavyShot(K), 24, 40);
    eng::TextureCache::getInstance()->removeAll();
    GameScene* s = armed(K, 5);
    // Mode 0 is the power volley. Level 5 has no part in the expected values: the pictures and
    // damage below depend on the character alone.
    s->normalFire = 0;
    s->ScheduleBulletPlayer(0);
    struct Shot {
      std::string picture;
      Vec2 at;
      float tilt;
      int damage;
    };
    // The 12 is half the heavy picture's width of 24. For character 2 the three heavy shots do 17
    // each, and the outer ones tilt by 5 degrees where the ordinary sides tilt by 3.
    const Shot shots[] = {
        {heavyShot(K), {200 - 12, 300}, 0, K + 15},
        {heavyShot(K), {200, 350}, 0, K + 15},
        {heavyShot(K), {200 + 12, 300}, 0, K + 15},
        {levelShot(K, 1), {200 - 34, 280}, 355, K + 10},
        {levelShot(K, 1), {200 + 34, 280}, 5, K + 7},
        {levelShot(K, 2), {200 - 48, 280}, 355, K + 10},
        {levelShot(K, 2), {200 + 48, 280}, 5, K + 7},
    };
    ASSERT_EQ(s->playerBullets.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
      const Bullet* b = s->playerBullets[i];
      EXPECT_EQ(b->pictureName(), shots[i].picture) << K << " shot " << i;
      EXPECT_EQ(b->getPosition(), shots[i].at) << K << " shot " << i;
      EXPECT_EQ(b->getRotation(), shots[i].tilt) << K << " shot " << i;
      EXPECT_EQ(b->getDamage(), shots[i].damage) << K << " shot " << i;
      // Shots belong to the scene, not to the player, so moving the ship does not carry them
      // along.
      EXPECT_EQ(b->getParent(), s);
      EXPECT_EQ(b->getLocalZOrder(), 0);
    }
  }
}

TEST_F(FireTest, NoShotAfterTheBossOrDuringTheLaserOrForAnUnknownMode) {
  struct Case {
    const char* what;
    bool bossDefeated, laser;
    int normalFire;
  };
  // Mode 1 is the ordinary volley and 0 the power one. The laser silences both, and any other
  // number, here 2, fires nothing.
  const Case cases[] = {{"boss defeated", true, false, 1},
                        {"laser", false, true, 1},
                        {"laser during the power-up", false, true, 0},
                        {"neither ordinary nor power", false, false, 2}};
  for (const auto& c : cases) {
    GameScene* s = armed(1, 1);
    s->bossDefeated = c.bossDefeated;
    s->laserActive = c.laser;
    s->normalFire = c.normalFire;
    s->ScheduleBulletPlayer(0);
    EXPECT_TRUE(s->playerBullets.empty()) << c.what;
  }
}

TEST_F(FireTest, AVolleyEveryOneHundredAndTwentiethOfASecondFromTheStart) {
  GameScene* s = start();
  // With the tick running, shots of the first volley would reach the top after 48 frames and be
  // dropped before the count. The firing timer is separate and goes on.
  s->unscheduleUpdate();
  // start() ran one frame; 0.12 s is 7.2 frames, so by frame 60 eight volleys.
  frames(59);
  // The eighth volley is due at 57.6 frames and the ninth at 64.8.
  EXPECT_EQ(s->playerBullets.size(), 8u * 3);
}

}  // namespace
