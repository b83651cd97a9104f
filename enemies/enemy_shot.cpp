/*
 * Creates enemy bullets and gives them their motion. A caller first gets a bullet from fire,
 * already in the scene and its enemy list, then adds flight and spin as separate actions that run
 * side by side.
 */
#include "enemies/enemy_shot.h"

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "engine/action.h"
#include "shell/eg_support.h"

namespace EnemyShot {

Bullet* fire(GameScene* scene, const std::string& picture, eng::Vec2 at, int damage) {
  auto* b = Bullet::create(picture);
  b->setPosition(at);
  b->setDamage(damage);
  scene->addChild(b, 0);
  scene->enemyBullets.push_back(b);
  return b;
}

void flyTo(Bullet* bullet, eng::Vec2 measuredFrom, eng::Vec2 target, float delay) {
  // A start point off to the side does not change the time, so shots of one group arrive together:
  // 600 units take 2 s.
  const float seconds =
      EGSupport::countDistance(measuredFrom.x, measuredFrom.y, target.x, target.y) / kSpeed;
  if (!(seconds > 0)) return;
  auto* move = eng::MoveTo::create(seconds, target);
  if (delay > 0) {
    bullet->runAction(eng::Sequence::create(eng::DelayTime::create(delay), move));
  } else {
    bullet->runAction(move);
  }
}

void spin(Bullet* bullet, float seconds, float degrees) {
  bullet->runAction(eng::RepeatForever::create(eng::RotateBy::create(seconds, degrees)));
}

void cornerSpread(GameScene* scene, const std::string& picture, eng::Vec2 at, int damage) {
  for (int j = 0; j < 3; ++j) {
    const float fj = static_cast<float>(j);
    // Starts lie 45 and 15 left and 15 right of the shooter; ends are x 0, 240 and 480.
    Bullet* b = fire(scene, picture, {at.x - 45 + 30 * fj, at.y}, damage);
    const float below = -2 * b->getContentSize().height;
    spin(b, 0.5f, 360);
    b->runAction(eng::MoveTo::create(5, eng::Vec2(240 * fj, below)));
  }
}

}  // namespace EnemyShot
