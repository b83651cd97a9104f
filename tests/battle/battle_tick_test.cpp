/*
 * Checks what one battle tick does to the background, the bullets, the monsters and the player's
 * blood, mostly at the exact edge of each rule. startQuiet() takes the battle's timers away, so
 * the pieces on the field are those the test placed. Calling update() runs the tick alone, while
 * frames() also lets actions such as sparks, blinks and explosions play. The tick walks its lists
 * from last to first, so the order in which bullets and monsters are added decides which is
 * handled first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "battle_fixture.h"
#include "engine/action.h"

namespace {

using battletest::BattleTest;
using eng::Vec2;

using TickTest = BattleTest;

TEST_F(TickTest, BackgroundTilesLeaveNoGapAndComeBackEvery600Frames) {
  GameScene* s = startQuiet();
  // startQuiet let one tick pass.
  for (TPSprite* t : {s->background1, s->background2, s->background3})
    t->setPositionY(t->getPositionY() + 4);
  // Three tiles of 800 make a loop of 2400, and at 4 a frame that takes 600 frames. Running 1200
  // goes round twice, so an error left by the first round would show in the second.
  for (int frame = 1; frame <= 1200; ++frame) {
    s->update(1.0f / 60);
    const float ys[] = {s->background1->getPositionY(), s->background2->getPositionY(),
                        s->background3->getPositionY()};
    // Every row of the screen lies on some tile.
    for (float row = 0; row < 800; row += 4) {
      bool covered = false;
      // The top end is left out because that row belongs to the next tile up. Steps of 4 suit the
      // tiles, which move by 4 as well.
      for (float y : ys) covered = covered || (row >= y && row < y + 800);
      ASSERT_TRUE(covered) << "frame " << frame << " row " << row;
    }
    for (TPSprite* t : {s->background1, s->background2, s->background3})
      ASSERT_EQ(t->getPositionX(), 0);
    if (frame % 600 == 0) {
      // Exact comparison works here because the positions are whole numbers, which a float holds
      // without rounding.
      EXPECT_EQ(ys[0], 0) << frame;
      EXPECT_EQ(ys[1], 800) << frame;
      EXPECT_EQ(ys[2], 1600) << frame;
    }
  }
}

// The first two bullets hit in the same tick and add up: 200 - 30 - 50 = 120, which is 60 percent
// of the bar. The third, a tenth of a point further out than the first, flies on.
TEST_F(TickTest, EnemyBulletsHurtThePlayerAndFlashTheScreen) {
  GameScene* s = startQuiet(Vec2(240, 220));
  // Player 100 wide: reach is 100 / 3.5 = 28.57.
  Bullet* a = enemyBullet(Vec2(240 + 28.5f, 220), 30);
  Bullet* b = enemyBullet(Vec2(240, 220 - 20), 50);
  Bullet* miss = enemyBullet(Vec2(240 + 28.6f, 220), 70);
  frames(1);
  EXPECT_EQ(s->player->getBlood(), 120);
  EXPECT_FLOAT_EQ(hpPercent(), 60);
  EXPECT_FALSE(inScene(a));
  EXPECT_FALSE(inScene(b));
  ASSERT_EQ(s->enemyBullets.size(), 1u);
  // Bullets that hit must leave the list as well as the scene, or the next tick would count them
  // again.
  EXPECT_EQ(s->enemyBullets[0], miss);
  // Full red from the next frame, two blinks, then clear again.
  frames(1);
  EXPECT_EQ(s->damageFlash->getOpacity(), 255);
  EXPECT_GT(s->damageFlash->getNumberOfRunningActions(), 0u);
  frames(20);
  EXPECT_EQ(s->damageFlash->getOpacity(), 0);
  EXPECT_EQ(s->damageFlash->getNumberOfRunningActions(), 0u);
}

TEST_F(TickTest, TheBlowThatEndsTheBattleLeavesOnlyTheGuardForLaterHits) {
  GameScene* s = startQuiet();
  s->player->setBlood(40);
  // Walked last to first: 25 leaves 15, then 15 ends it, then 30 only lowers
  // the guard.
  enemyBullet(Vec2(240, 220), 30);
  enemyBullet(Vec2(245, 220), 15);
  enemyBullet(Vec2(235, 220), 25);
  s->update(1.0f / 60);
  // Ending the battle sets the blood to 10000, so bullets still to be handled in the same tick
  // cannot bring it to zero and end the battle a second time. Here 30 comes off that guard and
  // leaves 9970.
  EXPECT_EQ(s->player->getBlood(), 10000 - 30);
  EXPECT_TRUE(s->enemyBullets.empty());

  enemyBullet(Vec2(240, 220), 300);
  // update() is called by hand, so the tick runs although the battle is over, and the guard has to
  // hold in later ticks too: 10000 - 330 = 9670.
  s->update(1.0f / 60);
  EXPECT_EQ(s->player->getBlood(), 10000 - 330);
}

// Each damage of 500 is more than the player's 200, so a single hit through the shield would show.
// The shield stops the harm but not the bullet, which stays on the field.
TEST_F(TickTest, EnemyBulletsLeaveTheFieldAtItsEdgesAndPassTheShield) {
  GameScene* s = startQuiet(Vec2(240, 400));
  s->shieldActive = true;
  struct Case {
    Vec2 at;
    bool kept;
  };
  // The field reaches 50 beyond the 480 by 800 screen. The edges differ: x = -50 is still inside,
  // while x = 530, y = -50 and y = 850 are already out.
  const Case cases[] = {
      {{240, 400}, true},  // on the player, shielded
      {{-50, 300}, true},    {{-50.5f, 300}, false}, {{529.5f, 300}, true}, {{530, 300}, false},
      {{100, -49.5f}, true}, {{100, -50}, false},    {{100, 849.5f}, true}, {{100, 850}, false},
  };
  std::vector<Bullet*> made;
  for (const auto& c : cases) made.push_back(enemyBullet(c.at, 500));
  s->update(1.0f / 60);
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(inScene(made[i]), cases[i].kept) << cases[i].at.x << "," << cases[i].at.y;
    // Scene and list are checked apart, since a bullet gone from just one of them would be drawn
    // without effect or be handled without being seen.
    const bool listed =
        std::find(s->enemyBullets.begin(), s->enemyBullets.end(), made[i]) != s->enemyBullets.end();
    EXPECT_EQ(listed, cases[i].kept);
  }
  EXPECT_EQ(s->player->getBlood(), 200);
}

TEST_F(TickTest, TheSpecialsClearEveryEnemyBullet) {
  for (int special = 0; special < 2; ++special) {
    GameScene* s = startQuiet();
    (special == 0 ? s->bombActive : s->laserActive) = true;
    Bullet* far = enemyBullet(Vec2(50, 700), 10);
    Bullet* near = enemyBullet(Vec2(240, 220), 10);
    s->update(1.0f / 60);
    EXPECT_TRUE(s->enemyBullets.empty());
    EXPECT_FALSE(inScene(far));
    EXPECT_FALSE(inScene(near));
    // The near bullet lies right on the player, so full blood shows that it was cleared before it
    // could hit.
    EXPECT_EQ(s->player->getBlood(), 200);
  }
}

TEST_F(TickTest, PlayerBulletsGoOnceOffTheSidesOrAboveTheTop) {
  // The player stands far below the screen, away from the bullets under test.
  GameScene* s = startQuiet(Vec2(240, -500));
  struct Case {
    Vec2 at;
    bool kept;
  };
  // The bullet picture is 34 tall: gone above 834.
  const Case cases[] = {{{480, 400}, true},    {{480.5f, 400}, false}, {{0, 400}, true},
                        {{-0.5f, 400}, false}, {{100, 834}, true},     {{100, 834.5f}, false},
                        {{100, -300}, true}};
  std::vector<Bullet*> made;
  for (const auto& c : cases) made.push_back(playerBullet(c.at, 1));
  s->update(1.0f / 60);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(inScene(made[i]), cases[i].kept) << cases[i].at.x << "," << cases[i].at.y;
  // The four kept are the two exactly on the sides, the one at 834 and the one at -300: there is
  // no limit at the bottom.
  EXPECT_EQ(s->playerBullets.size(), 4u);
}

// Both hits count in the same tick: 29 - 4 - 5 = 20. The bullet at 270 is exactly 30 away and
// still hits; the one at 270.5 does not.
TEST_F(TickTest, BulletsAddUpOnOneMonsterAndTurnIntoSparks) {
  GameScene* s = startQuiet(Vec2(240, 100));
  // Kind 3: 29 at most, 60 wide, so reach 30. A stored 29.9 reads as 29.
  Monster* m = monster(Vec2(240, 500), 29.9f);
  Bullet* b1 = playerBullet(Vec2(240, 500), 4);
  Bullet* b2 = playerBullet(Vec2(270, 500), 5);
  Bullet* out = playerBullet(Vec2(270.5f, 500), 6);
  s->update(1.0f / 60);
  EXPECT_EQ(m->getMonsterBlood(), 20);
  EXPECT_FLOAT_EQ(barPercent(m), 20.0f / 29 * 100);
  ASSERT_EQ(s->playerBullets.size(), 1u);
  EXPECT_EQ(s->playerBullets[0], out);
  // A bullet that hits leaves the list at once, so it cannot hit twice, but stays in the scene as
  // a spark until its action ends.
  for (Bullet* b : {b1, b2}) {
    EXPECT_TRUE(inScene(b));
    EXPECT_EQ(b->pictureName(), "ex1.png");
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
  }
  // The spark grows for 0.07 s and goes.
  frames(6);
  EXPECT_FALSE(inScene(b1));
  EXPECT_FALSE(inScene(b2));
  EXPECT_EQ(countAudio("playEffect", "monsterDie.mp3"), 0);
}

TEST_F(TickTest, AKillingBulletIsSpentOnTheOneMonster) {
  GameScene* s = startQuiet(Vec2(240, 100));
  Monster* back = monster(Vec2(240, 500), 5);
  Monster* front = monster(Vec2(250, 500), 5);  // later in the list: tested first
  Bullet* first = playerBullet(Vec2(245, 500), 3);
  Bullet* second = playerBullet(Vec2(245, 500), 3);
  s->update(1.0f / 60);
  // `second` (last) leaves front at 2, `first` kills it; back is untouched.
  ASSERT_EQ(s->monsters.size(), 1u);
  EXPECT_EQ(s->monsters[0], back);
  // Both bullets are within reach of both monsters, so a bullet that went on to the next monster
  // would lower this 5.
  EXPECT_EQ(back->getMonsterBlood(), 5);
  EXPECT_TRUE(s->playerBullets.empty());
  EXPECT_FALSE(inScene(first)) << "a killing bullet is removed, not a spark";
  EXPECT_EQ(second->pictureName(), "ex1.png");
  EXPECT_EQ(countAudio("playEffect", "monsterDie.mp3"), 1);
  // The death routine: bar and shadow gone, the explosion plays where it stood.
  EXPECT_TRUE(inScene(front));
  EXPECT_EQ(front->getChildrenCount(), 0u);
  EXPECT_EQ(front->getPosition(), Vec2(250, 500));
  frames(40);
  EXPECT_FALSE(inScene(front));
}

// The two specials differ at zero: the bomb kills when its 4 brings the blood to 0, the laser only
// when its 2 brings it below. So 4 dies under the bomb, while 2 lives on at 0 under the laser.
TEST_F(TickTest, TheBombAndTheLaserWearMonstersDown) {
  struct Case {
    const char* what;
    bool bomb;
    Vec2 at;
    float blood;
    int after;  // -1: dies this frame
  };
  // Player at (240, 220), 100 x 110: its top edge 275, its column 190..290.
  // Monster kind 3 is 60 x 50.
  const Case cases[] = {
      {"bomb takes 4", true, {100, 500}, 10, 6},
      {"bomb, 5 left", true, {100, 500}, 5, 1},
      {"bomb, 4 dies", true, {100, 500}, 4, -1},
      {"bomb, above the top edge", true, {100, 800}, 4, 4},
      {"laser takes 2", false, {240, 500}, 10, 8},
      {"laser, 2 goes to 0", false, {240, 500}, 2, 0},
      {"laser, 1 dies", false, {240, 500}, 1, -1},
      {"laser, right edge touching the column", false, {160, 500}, 10, 8},
      {"laser, left of the column", false, {159.5f, 500}, 10, 10},
      {"laser, left edge touching the column", false, {320, 500}, 10, 8},
      {"laser, right of the column", false, {320.5f, 500}, 10, 10},
      {"laser, top edge level with the player's", false, {240, 250}, 10, 8},
      {"laser, top edge below the player's", false, {240, 249.5f}, 10, 10},
      {"laser, above the top edge", false, {240, 800}, 10, 10},
  };
  for (const auto& c : cases) {
    GameScene* s = startQuiet(Vec2(240, 220));
    (c.bomb ? s->bombActive : s->laserActive) = true;
    Monster* m = monster(c.at, c.blood);
    // A bullet on the monster does nothing while a special runs.
    playerBullet(c.at, 100);
    s->update(1.0f / 60);
    if (c.after < 0) {
      EXPECT_TRUE(s->monsters.empty()) << c.what;
      EXPECT_EQ(m->getChildrenCount(), 0u) << c.what;
    } else {
      ASSERT_EQ(s->monsters.size(), 1u) << c.what;
      EXPECT_EQ(m->getMonsterBlood(), c.after) << c.what;
      // The helper sets the bar and the blood separately, so they agree only after a hit has
      // updated the bar.
      if (c.after != c.blood) {
        EXPECT_FLOAT_EQ(barPercent(m), c.after / 29.0f * 100) << c.what;
      }
    }
    EXPECT_EQ(s->playerBullets.size(), 1u) << c.what;
  }
}

// The first tick takes 2 to 0, which the laser lets live; the second takes it below zero.
TEST_F(TickTest, ALaserMonsterAtZeroDiesTheNextFrame) {
  GameScene* s = startQuiet(Vec2(240, 220));
  s->laserActive = true;
  monster(Vec2(240, 500), 2);
  s->update(1.0f / 60);
  ASSERT_EQ(s->monsters.size(), 1u);
  EXPECT_EQ(s->monsters[0]->getMonsterBlood(), 0);
  s->update(1.0f / 60);
  EXPECT_TRUE(s->monsters.empty());
}

TEST_F(TickTest, ABossHitDrawsOnceForItsCoinAndItsBarCountsFromItsKind) {
  // Over a run of seeds both ways of the draw come up: a hit draws once, and on
  // an odd draw the coin drop draws its own.
  int drops = 0;
  for (long seed = 1; seed <= 12; ++seed) {
    GameScene* s = startQuiet(Vec2(240, 100), "PlayFree");
    Monster* boss = monster(Vec2(240, 500), 1300, 1, true);
    playerBullet(Vec2(240, 500), 30);
    playerBullet(Vec2(250, 500), 20);
    // Seeded after the set-up, so that the draws made while the battle starts do not shift the
    // sequence.
    srand48(seed);
    s->update(1.0f / 60);
    EXPECT_EQ(boss->getMonsterBlood(), 1250);
    EXPECT_FLOAT_EQ(barPercent(boss), 1250.0f / 1300 * 100);
    // The next number in the sequence shows how many draws the tick used: the replay below arrives
    // at the same one only if it drew as often.
    const long next = lrand48();

    // The same draws replayed: the hit's, then the drop's own when it is odd.
    srand48(seed);
    size_t coins = 0;
    for (int hit = 0; hit < 2; ++hit) {
      // An even draw ends the matter after one number. An odd one costs a second draw, and if that
      // leaves 1 when divided by 3 a coin falls, which takes three more.
      if (lrand48() % 2 != 1) continue;
      ++drops;
      if (lrand48() % 3 != 1) continue;
      ++coins;
      for (int i = 0; i < 3; ++i) lrand48();
    }
    EXPECT_EQ(s->coins.size(), coins) << seed;
    EXPECT_EQ(next, lrand48()) << seed;
  }
  EXPECT_GT(drops, 0);
  // Twelve seeds with two hits each give 24 draws; staying strictly between 0 and 24 shows that
  // both outcomes came up.
  EXPECT_LT(drops, 24);
}

TEST_F(TickTest, AFreePlayBossDeathOnlyFreesTheNextBoss) {
  struct Case {
    const char* what;
    bool bomb;
  };
  for (const Case& c : {Case{"bullet", false}, Case{"bomb", true}}) {
    GameScene* s = startQuiet(Vec2(240, 100), "PlayFree");
    // Starts out false, so only the boss's death can turn it true.
    s->canReleaseBoss = false;
    s->bombActive = c.bomb;
    // 3 blood is within both blows, the bullet's 5 and the bomb's 4.
    Monster* boss = monster(Vec2(240, 500), 3, 2, true);
    if (!c.bomb) playerBullet(Vec2(240, 500), 5);
    s->update(1.0f / 60);
    EXPECT_TRUE(s->monsters.empty()) << c.what;
    EXPECT_TRUE(s->canReleaseBoss) << c.what;
    EXPECT_FLOAT_EQ(boss->getScale(), 3.0f) << c.what;
    EXPECT_FALSE(s->bossDefeated) << c.what;
    EXPECT_EQ(countAudio("playEffect", "monsterDie.mp3"), c.bomb ? 2 : 1) << c.what;
  }
}

// The limit itself counts as above: at 800 the monster is spared and the bullet stays a bullet, so
// the same bullet can hit half a point lower, where 10 - 5 = 5.
TEST_F(TickTest, AMonsterAboveTheTopEdgeCannotBeHit) {
  GameScene* s = startQuiet(Vec2(240, 100));
  Monster* m = monster(Vec2(240, 800), 10);
  Bullet* b = playerBullet(Vec2(240, 800), 5);
  s->update(1.0f / 60);
  EXPECT_EQ(m->getMonsterBlood(), 10);
  EXPECT_EQ(b->pictureName(), "Ku1_bullet1.png");
  m->setPositionY(799.5f);
  s->update(1.0f / 60);
  EXPECT_EQ(m->getMonsterBlood(), 5);
}

}  // namespace
