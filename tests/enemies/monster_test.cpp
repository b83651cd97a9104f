/*
 * Checks a Monster on its own: the bar and shadow it is built with, how it stores hit points and
 * shows them on the bar, and how it leaves the scene when it dies. Only the death test needs a
 * running battle, since that one depends on actions being stepped.
 */
#include "enemies/monster.h"

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "engine/action.h"
#include "engine/progress_timer.h"
#include "engine/scene.h"

namespace {

using MonsterTest = enemytest::BattleTest;

TEST_F(MonsterTest, BuildsBarAndShadowFromItsPictureAndKind) {
  struct Case {
    int kind;
    bool boss;
    const char* picture;
    float w, h;
    float barY;  // ordinary monsters carry the bar above, bosses below
  };
  const Case cases[] = {
      {3, false, "monster3.png", kMonsterW, kMonsterH, kMonsterH + 10.0f},
      {7, false, "monster7.png", kSmallBossW, kSmallBossH, kSmallBossH + 10.0f},
      {10, true, "boss10_0.png", kBossW, kBossH, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    Monster* m = Monster::createMonster(c.kind, c.boss);
    EXPECT_EQ(m->getType(), c.kind);
    EXPECT_EQ(m->getIsBoss(), c.boss);
    EXPECT_EQ(m->getContentSize(), eng::Size(c.w, c.h));
    // A new monster has no hit points; whoever creates it has to call setMonsterBlood.
    EXPECT_EQ(m->getMonsterBlood(), 0);

    // Frame, bar, shadow: in that order, the shadow behind the monster.
    const auto& kids = m->getChildren();
    // No frame has been stepped yet, so the children are still in the order they were added, and
    // the shadow comes last despite its lower z-order.
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]->getName(), "barFrame");
    EXPECT_EQ(kids[1], m->getBloodBar());
    EXPECT_EQ(kids[0]->getPosition(), eng::Vec2(c.w / 2, c.barY));
    EXPECT_EQ(kids[1]->getPosition(), eng::Vec2(c.w / 2, c.barY));
    EXPECT_FLOAT_EQ(m->getBloodBar()->getPercentage(), 100);

    auto* shadow = dynamic_cast<eng::Sprite*>(kids[2]);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getLocalZOrder(), -1);
    EXPECT_EQ(shadow->getPosition(), eng::Vec2(c.w, 40 - c.h / 2));
    EXPECT_EQ(shadow->getContentSize(), eng::Size(c.w, c.h));
    EXPECT_EQ(shadow->getColor(), eng::Color3B::BLACK);
    EXPECT_FLOAT_EQ(shadow->getScale(), 0.6f);
    EXPECT_EQ(shadow->getOpacity(), 50);
  }
}

// Hit points are cut towards zero, so 0.5 and -0.5 both become 0. updateHP takes a percentage, not
// hit points, and may be given values outside 0 to 100.
TEST_F(MonsterTest, HitPointsTruncateAndTheBarClamps) {
  Monster* m = Monster::createMonster(3, false);
  m->setMonsterBlood(22.9f);
  EXPECT_EQ(m->getMonsterBlood(), 22);
  m->setMonsterBlood(0.5f);
  EXPECT_EQ(m->getMonsterBlood(), 0);
  m->setMonsterBlood(-0.5f);
  EXPECT_EQ(m->getMonsterBlood(), 0);

  // 25 of 29 hit points is 86.2 percent; 29 is 3 x 3 + 20 for kind 3. Below, 85 of 41 would be 207
  // percent.
  m->updateHP(25.0f / 29 * 100);
  EXPECT_NEAR(m->getBloodBar()->getPercentage(), 86.2, 0.05);
  // A small boss above its bar maximum shows a full bar.
  m->updateHP(85.0f / 41 * 100);
  EXPECT_FLOAT_EQ(m->getBloodBar()->getPercentage(), 100);
  m->updateHP(-3);
  EXPECT_FLOAT_EQ(m->getBloodBar()->getPercentage(), 0);
}

TEST_F(MonsterTest, DyingStopsItWhereItStandsAndRemovesItAfterTheExplosion) {
  battle();
  Monster* m = Monster::createMonster(2, false);
  m->setPosition(100, 500);
  scene->addChild(m, 0);
  m->runAction(eng::MoveBy::create(2, eng::Vec2(0, -300)));
  // Fires at once and then every 0.5 s, so after 20 frames, a third of a second, there is exactly
  // one shot.
  m->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::CallFuncN::create([this](eng::Node* n) { scene->monsterFire(n); }),
                            eng::DelayTime::create(0.5f))));
  frames(20);
  const size_t shots = scene->enemyBullets.size();
  const eng::Vec2 at = m->getPosition();
  EXPECT_EQ(shots, 1u);

  // Keeps the monster alive after the scene lets go of it, so its parent can still be read below.
  // The release at the end pairs with this.
  m->retain();
  m->monsterDie();
  EXPECT_EQ(m->getChildrenCount(), 0u);
  // The bar goes with the other children at the moment of death, so code that runs during the
  // explosion must not expect one.
  EXPECT_EQ(m->getBloodBar(), nullptr);
  frames(37);  // 0.62 s: the eighth frame is showing
  EXPECT_EQ(m->getPosition(), at);
  EXPECT_EQ(m->getParent(), scene);
  EXPECT_EQ(m->pictureName(), "ex8.png");
  frames(2);
  EXPECT_EQ(m->getParent(), nullptr);
  // Its fire timer went with its other actions.
  frames(60);
  EXPECT_EQ(scene->enemyBullets.size(), shots);
  m->release();
}

}  // namespace
