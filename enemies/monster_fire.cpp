// Fire of wave monsters and small bosses, and the small bosses' patrol. The
// player's position is read once, when the shot leaves: shots never home in.
#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/enemy_shot.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "shell/eg_support.h"

void GameScene::monsterFire(eng::Node* node) {
  auto* m = dynamic_cast<Monster*>(node);
  if (!m || !player) return;
  const int k = m->getType();
  const eng::Vec2 at = m->getPosition();
  Bullet* b =
      EnemyShot::fire(this, k == 1 || k == 2 ? "bullet_small1.png" : "bullet_small2.png", at, k);
  const eng::Vec2 aim = player->getPosition();
  EnemyShot::flyTo(b, at, EGSupport::getNewPoint(at.x, at.y, aim.x, aim.y, 800));
  EnemyShot::spin(b, 0.2f, 180);
}

void GameScene::smallBossFire(eng::Node* node) {
  auto* m = dynamic_cast<Monster*>(node);
  if (!m || !player) return;
  const int k = m->getType();
  const eng::Vec2 at = m->getPosition();
  const eng::Vec2 aim = player->getPosition();

  // Aimed: both shots of kinds 7 and 8 head for one target taken from the
  // centre, so they converge a little.
  const int aimed = k == 6 ? 1 : 2;
  const float facing = EGSupport::getDirectionByRotate(at.x, at.y, aim.x, aim.y) + 90;
  const eng::Vec2 target = EGSupport::getNewPoint(at.x, at.y, aim.x, aim.y, 1000);
  for (int i = 1; i <= aimed; ++i) {
    const eng::Vec2 from = k == 6 ? at : eng::Vec2(at.x - 40 + 25 * static_cast<float>(i), at.y);
    Bullet* b = EnemyShot::fire(this, "bulletSmallBoss2.png", from, k);
    b->setRotation(facing);
    EnemyShot::flyTo(b, at, target);
  }

  EnemyShot::cornerSpread(this, "bulletSmallBoss1.png", at, k - 1);
}

void GameScene::smallBossMove(eng::Node* node) {
  // A diamond below the station whose side corners touch the screen edges.
  const float w = node->getContentSize().width;
  node->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::MoveBy::create(4, eng::Vec2(w / 2 - 240, -133)),
                            eng::MoveBy::create(4, eng::Vec2(240 - w / 2, -133)),
                            eng::MoveBy::create(4, eng::Vec2(240 - w / 2, 133)),
                            eng::MoveBy::create(4, eng::Vec2(w / 2 - 240, 133)))));
}
