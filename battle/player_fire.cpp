// The player's automatic fire: the ordinary and the power volley.
#include <string>

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "engine/action.h"

void GameScene::ScheduleBulletPlayer(float) {
  // No fire once the story boss is dead, nor while the laser replaces it.
  if (bossDefeated || laserActive) return;
  const int K = character, L = characterLevel;
  const eng::Vec2 p = player->getPosition();

  if (normalFire == 1) {
    auto side = [&] { return Bullet::create(Bullet::sidePicture(K, L)); };
    Bullet* centre = launchPlayerBullet(Bullet::create(Bullet::centrePicture(K, L)), L + K, p, 0,
                                        eng::Vec2(p.x, 900));
    const float w = centre->getContentSize().width;
    const eng::Vec2 left(p.x - w / 2, p.y - 20), right(p.x + w / 2, p.y - 20);
    launchPlayerBullet(side(), L + K - 1, left, 357, eng::Vec2(left.x - 50, 900));
    launchPlayerBullet(side(), L + K - 1, right, 3, eng::Vec2(right.x + 50, 900));
  } else if (normalFire == 0) {
    // Three straight heavy shots, then two pairs of angled ones; the left ones
    // hit harder than the right.
    for (int i = 0; i < 3; ++i) {
      Bullet* b = Bullet::create(Bullet::heavyPicture(K));
      const float w = b->getContentSize().width;
      const eng::Vec2 start = i == 0   ? eng::Vec2(p.x - w / 2, p.y)
                              : i == 1 ? eng::Vec2(p.x, p.y + 50)
                                       : eng::Vec2(p.x + w / 2, p.y);
      launchPlayerBullet(b, K + 15, start, 0, eng::Vec2(start.x, 900));
    }
    for (int j = 1; j <= 2; ++j) {
      const float offset = 14.0f * static_cast<float>(j) + 20;
      const eng::Vec2 left(p.x - offset, p.y - 20), right(p.x + offset, p.y - 20);
      launchPlayerBullet(Bullet::create(Bullet::levelPicture(K, j)), K + 10, left, 355,
                         eng::Vec2(left.x - 50, 900));
      launchPlayerBullet(Bullet::create(Bullet::levelPicture(K, j)), K + 7, right, 5,
                         eng::Vec2(right.x + 50, 900));
    }
  }
}

Bullet* GameScene::launchPlayerBullet(Bullet* b, int damage, eng::Vec2 start, float tilt,
                                      eng::Vec2 end) {
  b->setDamage(damage);
  b->setPosition(start);
  b->setRotation(tilt);
  addChild(b, 0);
  playerBullets.push_back(b);
  // Always 0.8 s to y 900, wherever the player stands.
  b->runAction(eng::MoveTo::create(0.8f, end));
  return b;
}
