#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle_fixture.h"

namespace {

using gametest::nextDraw;
using BossEntryTest = enemytest::BattleTest;

using enemytest::expectNear;

TEST_F(BossEntryTest, ABossEntersFromAboveThenPatrolsBetweenTheEdges) {
  for (int kind : {1, 4, 10}) {
    SCOPED_TRACE(kind);
    eng::Director::getInstance()->reset();
    battle();
    scene->releaseBoss(kind);
    ASSERT_EQ(scene->monsters.size(), 1u);
    Monster* boss = scene->monsters[0];
    EXPECT_TRUE(boss->getIsBoss());
    EXPECT_EQ(boss->getType(), kind);
    EXPECT_EQ(boss->getTag(), GameScene::kBossTag);
    EXPECT_EQ(boss->getParent(), scene);
    EXPECT_EQ(boss->getLocalZOrder(), 0);
    EXPECT_EQ(boss->getPosition(), eng::Vec2(240, 900));
    EXPECT_EQ(boss->getMonsterBlood(), 300 * kind + 1000);
    EXPECT_FLOAT_EQ(boss->getBloodBar()->getPercentage(), 99);

    // Its bar and frame stay hidden while it glides down past the HUD's bar,
    // and show once it stands at its place; hits in between still count.
    const eng::Node* frame = boss->getChildByName("barFrame");
    ASSERT_NE(frame, nullptr);
    auto barShown = [&] { return boss->getBloodBar()->isVisible() && frame->isVisible(); };
    EXPECT_FALSE(boss->getBloodBar()->isVisible());
    EXPECT_FALSE(frame->isVisible());

    // Picture 200 x 160: the glide ends 20 below the top edge, then the patrol
    // runs 4 s left to x = 100, 8 s right to x = 380, 4 s back to the centre.
    seconds(1.5);
    expectNear(boss->getPosition(), {240, 800}, 0.01f);
    boss->updateHP(40);
    EXPECT_FALSE(barShown());
    seconds(1.5);
    expectNear(boss->getPosition(), {240, 700}, 0.01f);
    EXPECT_TRUE(barShown());
    EXPECT_FLOAT_EQ(boss->getBloodBar()->getPercentage(), 40);
    for (float x : {100.0f, 380.0f, 240.0f}) {
      seconds(x == 380 ? 8 : 4);
      expectNear(boss->getPosition(), {x, 700}, 0.01f);
      EXPECT_TRUE(barShown());
    }
  }
}

TEST_F(BossEntryTest, EachKindFiresToItsOwnRhythm) {
  struct Case {
    int kind;
    std::vector<double> calls;  // seconds after the release, over two cycles
  };
  const Case cases[] = {
      {1, {0, 0.9, 1.8}},
      {2, {0.3, 0.6, 0.9, 1.2, 3.0, 3.3, 3.6, 3.9}},
      {3, {0.3, 0.6, 0.9, 1.2, 3.0, 3.3, 3.6, 3.9}},
      {4, {0.15, 0.3, 0.45, 0.6, 0.75, 2.9, 3.05, 3.2, 3.35, 3.5}},
      {5, {0.5, 1.0, 1.5, 2.0, 4.5, 5.0, 5.5, 6.0}},
      {6, {0, 1.5, 3.0}},
      {7, {0, 1.5, 3.0}},
      {8, {1.5, 3.0, 4.5, 6.0, 10.0, 11.5, 13.0, 14.5}},
      {9, {0, 4.0, 8.0}},
      {10, {0.2, 0.4, 0.6, 2.8, 3.0, 3.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    eng::Director::getInstance()->reset();
    battle();
    scene->releaseBoss(c.kind);
    // Each volley lands in one frame; the first step of an action already
    // counts one frame of time.
    std::vector<int> volleys;
    const int until = static_cast<int>(std::lround(c.calls.back() * 60)) + 1;
    for (int frame = 1; frame <= until; ++frame) {
      const size_t before = scene->enemyBullets.size();
      frames(1);
      if (scene->enemyBullets.size() > before) volleys.push_back(frame);
    }
    std::vector<int> expected;
    for (double t : c.calls) expected.push_back(std::max(1, static_cast<int>(std::lround(t * 60))));
    EXPECT_EQ(volleys, expected);
  }
}

TEST_F(BossEntryTest, FreePlayReleasesARandomKindOnlyWhenTheGateIsOpen) {
  battle(Settings::kPlayFree);
  EXPECT_TRUE(scene->canReleaseBoss);
  nextDraw(13);
  scene->ScheduleBoss(0);
  ASSERT_EQ(scene->monsters.size(), 1u);
  EXPECT_EQ(scene->monsters[0]->getType(), 4);
  EXPECT_FALSE(scene->canReleaseBoss);

  // Closed: no boss and no draw.
  srand48(5);
  const long next = lrand48();
  srand48(5);
  scene->ScheduleBoss(0);
  EXPECT_EQ(scene->monsters.size(), 1u);
  EXPECT_EQ(lrand48(), next);

  for (long draw : {9L, 10L}) {
    scene->canReleaseBoss = true;
    nextDraw(draw);
    scene->ScheduleBoss(0);
    EXPECT_EQ(scene->monsters.back()->getType(), static_cast<int>(draw % 10) + 1);
  }
  EXPECT_EQ(scene->monsters.size(), 3u);
}

TEST_F(BossEntryTest, TheWarningBannerCrossesBlinksAndIsGoneAfterFiveSeconds) {
  battle();
  scene->warning();
  EXPECT_EQ(countAudio("playEffect", "warning.mp3"), 1);
  auto* banner = scene->getChildByName("warningBanner");
  ASSERT_NE(banner, nullptr);
  banner->retain();
  EXPECT_EQ(banner->getLocalZOrder(), 0);
  EXPECT_EQ(banner->getPosition(), eng::Vec2(480 + 150, 532));  // 300 wide

  frames(119);
  EXPECT_TRUE(banner->isVisible());
  // Four blinks in the second it rests in the centre, from 2 s on.
  int changes = 0;
  bool shown = true;
  for (int f = 0; f <= 60; ++f) {
    frames(1);
    expectNear(banner->getPosition(), {240, 532}, 0.01f);
    if (banner->isVisible() != shown) ++changes;
    shown = banner->isVisible();
  }
  EXPECT_EQ(changes, 8);
  EXPECT_TRUE(banner->isVisible());
  frames(119);  // 4 s 59/60
  EXPECT_EQ(banner->getParent(), scene);
  frames(1);
  EXPECT_EQ(banner->getParent(), nullptr);
  expectNear(banner->getPosition(), {-150, 532}, 0.01f);
  banner->release();
}

TEST_F(BossEntryTest, StoryWarnsOneFiringBeforeReleasingTheMapsBoss) {
  battle(Settings::kStoryLine, 4);
  scene->waveCount = 36;  // the map's 37th firing is the last wave
  scene->ScheduleMonster(0);
  EXPECT_EQ(countAudio("playEffect", "warning.mp3"), 1);
  EXPECT_NE(scene->getChildByName("warningBanner"), nullptr);
  const size_t waves = scene->monsters.size();
  EXPECT_GE(waves, 2u);

  scene->ScheduleMonster(0);
  ASSERT_EQ(scene->monsters.size(), waves + 1);
  Monster* boss = scene->monsters.back();
  EXPECT_TRUE(boss->getIsBoss());
  EXPECT_EQ(boss->getType(), 4);
  EXPECT_EQ(boss->getMonsterBlood(), 2200);
  EXPECT_EQ(countAudio("playEffect", "warning.mp3"), 1);
}

}  // namespace
