/*
 * Checks the wave scheduler by calling ScheduleMonster by hand: how many waves come before the
 * boss, which random values a wave uses and in what order, and how often its monsters shoot.
 * Seeding the generator first lets a test work out the same formation, times and kind for itself
 * and compare them with the scene. The order of draws is therefore part of what is fixed here, and
 * an extra or moved draw in the scheduler breaks these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "battle_fixture.h"
#include "enemies/scripts.h"

namespace {

using gametest::drawsAfter;
using gametest::nextDraw;
using WavesTest = enemytest::BattleTest;

TEST_F(WavesTest, AMapIsItsWavesThenTheBossThenNothing) {
  struct Case {
    int map;
    // The call, counted from 1, that brings the boss; the calls before it each bring a wave.
    int bossFiring;
  };
  for (const Case c : {Case{1, 32}, Case{10, 50}}) {
    SCOPED_TRACE(c.map);
    eng::Director::getInstance()->reset();
    battle(Settings::kStoryLine, c.map);
    // Only the increase is checked, so music started before this point does not matter.
    const int bg3 = countAudio("playMusic", "bg3.mp3");
    for (int firing = 1; firing <= c.bossFiring + 3; ++firing) {
      const size_t before = scene->monsters.size();
      // A fresh seed for every call. The generator is left about to return nextValue, so reading
      // it back after an idle call proves that nothing was drawn.
      const long nextValue = drawsAfter(firing * 31 + c.map, 1)[0];
      scene->ScheduleMonster(1.0f / 60);
      // The counter goes up on every call, including the idle ones after the boss.
      EXPECT_EQ(scene->waveCount, firing);
      const auto added = newMonsters(before);
      if (firing < c.bossFiring) {
        EXPECT_GE(added.size(), 2u) << firing;
        EXPECT_LE(added.size(), 4u) << firing;
        EXPECT_FALSE(scene->bossAppeared);
      } else if (firing == c.bossFiring) {
        EXPECT_TRUE(scene->bossAppeared);
        EXPECT_EQ(countAudio("playMusic", "bg3.mp3"), bg3 + 1);
      } else {
        // Idle: nothing spawns and nothing is drawn.
        EXPECT_TRUE(added.empty()) << firing;
        EXPECT_EQ(lrand48(), nextValue) << firing;
      }
      if (firing < c.bossFiring) {
        EXPECT_EQ(countAudio("playMusic", "bg3.mp3"), bg3) << firing;
      }
    }
  }
}

TEST_F(WavesTest, DrawsSizePathTimesAndKindInOrder) {
  // The order matters: the second draw modulo 7 is an index into this table.
  Formation (*const paths[])(int) = {
      &Scripts::moveDown,          &Scripts::moveLeft,           &Scripts::moveRight,
      &Scripts::moveCrossLeftDown, &Scripts::moveCrossRightDown, &Scripts::moveCrossRightUp,
      &Scripts::moveCrossLeftUp,
  };
  for (long seed : {1L, 2L, 3L, 5L, 8L, 13L}) {
    SCOPED_TRACE(seed);
    eng::Director::getInstance()->reset();
    battle();
    // In order: row size, path, the path's own draw, time out, time back and monster kind.
    const std::vector<long> d = drawsAfter(seed, 6);
    scene->ScheduleMonster(0);

    const int n = static_cast<int>(d[0] % 3) + 2;
    // Gives the path the value it had inside the scheduler. This comes after ScheduleMonster,
    // whose own draws are finished by now.
    nextDraw(d[2]);
    const Formation expected = paths[d[1] % 7](n);
    // Whole seconds, 4 to 11 on the way out and 3 to 6 on the way back, so both legs end on a
    // frame.
    const float t1 = static_cast<float>(d[3] % 8 + 4), t2 = static_cast<float>(d[4] % 4 + 3);
    const int kind = static_cast<int>(d[5] % 5) + 1;

    EXPECT_EQ(scene->waveScript.startPoints, expected.startPoints);
    EXPECT_EQ(scene->waveScript.targets, expected.targets);
    EXPECT_EQ(scene->waveScript.kind, 2);
    EXPECT_EQ(scene->waveStartPoints, expected.startPoints);
    EXPECT_EQ(scene->waveTargets, expected.targets);
    ASSERT_EQ(scene->monsters.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      Monster* m = scene->monsters[static_cast<size_t>(i)];
      EXPECT_EQ(m->getType(), kind);
      EXPECT_FALSE(m->getIsBoss());
      EXPECT_NE(m->getTag(), GameScene::kBossTag);
      EXPECT_EQ(m->getParent(), scene);
      EXPECT_EQ(m->getLocalZOrder(), 0);
      EXPECT_EQ(m->getPosition(), expected.startPoints[static_cast<size_t>(i)]);
      // From 23 for kind 1 up to 35 for kind 5.
      EXPECT_EQ(m->getMonsterBlood(), 3 * kind + 20);
      EXPECT_FLOAT_EQ(m->getBloodBar()->getPercentage(), 99);
    }

    // Out by the shared displacement in t1, back to its own start in t2.
    Monster* last = scene->monsters.back();
    const eng::Vec2 start = expected.startPoints.back();
    seconds(t1);
    EXPECT_NEAR(last->getPositionX(), start.x + expected.targets[0].x, 0.01);
    EXPECT_NEAR(last->getPositionY(), start.y + expected.targets[0].y, 0.01);
    seconds(t2);
    EXPECT_NEAR(last->getPositionX(), start.x, 0.01);
    EXPECT_NEAR(last->getPositionY(), start.y, 0.01);
  }
}

TEST_F(WavesTest, WaveMonstersFireAtSpawnThenAtTheMapsPace) {
  struct Case {
    int map;
    double delay;
  };
  for (const Case c :
       {Case{1, 3.5}, Case{2, 3.0}, Case{3, 2.2}, Case{5, 2.2}, Case{6, 1.5}, Case{10, 1.5}}) {
    SCOPED_TRACE(c.map);
    eng::Director::getInstance()->reset();
    battle(Settings::kStoryLine, c.map);
    srand48(4);
    scene->ScheduleMonster(0);
    const size_t n = scene->monsters.size();
    frames(1);
    EXPECT_EQ(scene->enemyBullets.size(), n);
    // Rounded rather than cut, because a product such as 2.2 x 60 need not come out as exactly
    // 132.
    const int period = static_cast<int>(std::lround(c.delay * 60));
    // Together with the frame before, this stops one short of the period. For map 1 that is frame
    // 209 of 210, and the next frame must bring the second round of shots.
    frames(period - 2);
    EXPECT_EQ(scene->enemyBullets.size(), n);
    frames(1);
    EXPECT_EQ(scene->enemyBullets.size(), 2 * n);
  }
}

}  // namespace
