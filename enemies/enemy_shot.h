// What every enemy shot shares: it joins the battle layer and the enemy list
// together, and flies straight at 300 units a second.
#pragma once

#include <string>

#include "engine/types.h"

class Bullet;
class GameScene;

namespace EnemyShot {

constexpr float kSpeed = 300;

// A new enemy bullet of `picture` at `at`, added to the scene at z 0 and to
// its enemyBullets.
Bullet* fire(GameScene* scene, const std::string& picture, eng::Vec2 at, int damage);

// After `delay`, a linear move to `target`, timed by the distance from
// `measuredFrom` (the shooter's centre) to the target. A flight of no length
// leaves the bullet where it is.
void flyTo(Bullet* bullet, eng::Vec2 measuredFrom, eng::Vec2 target, float delay = 0);

// Turns `degrees` every `seconds`, forever.
void spin(Bullet* bullet, float seconds, float degrees);

// Three spinning shots from beside `at` to the two lower corners and the bottom
// centre, just below the screen, in 5 s; not aimed.
void cornerSpread(GameScene* scene, const std::string& picture, eng::Vec2 at, int damage);

}  // namespace EnemyShot
