// The volleys of the ten boss kinds: an aimed group (all but kind 1), then the
// kind's own group, then, for kind 8 only, two lower fans.
#include <cstdlib>
#include <functional>

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "enemies/enemy_shot.h"
#include "enemies/monster.h"
#include "engine/action.h"
#include "shell/eg_support.h"

namespace {

using eng::Vec2;

struct Aimed {
  int shots;
  const char* picture;
  int damage;
  float facing;  // added to the heading towards the player
  // Shots with these numbers start 30 below the boss, the others 30 above;
  // with none listed, all start level with it.
  bool staggered;
  int lowFirst, lowLast;
};

// By kind 2..10.
const Aimed kAimed[] = {
    {2, "bulletSmallBoss2.png", 7, 90, false, 0, 0},
    {3, "bulletSmallBoss2.png", 7, 90, false, 0, 0},
    {3, "bulletSmallBoss2.png", 7, 90, true, 2, 2},
    {4, "bulletSmallBoss2.png", 7, 90, true, 2, 3},
    {3, "boss3_bullet.png", 7, 180, true, 2, 2},
    {4, "nbullet-2.png", 7, 90, true, 2, 3},
    {4, "bulletSmallBoss2.png", 7, 90, true, 2, 3},
    {4, "bulletSmallBoss2.png", 7, 90, true, 2, 3},
    {3, "bulletSmallBoss2.png", 17, 90, true, 2, 2},
};

// A ring or fan of shots, each flying from its own start point S(m) to the
// point r + E from O at heading θ(m), timed from the boss's centre.
struct Radial {
  int shots;
  std::function<float(int m)> heading;
  Vec2 centre;
  float radius;
  float extra;
  std::function<Vec2(int m)> start;
  const char* picture;
  float scale;
  std::function<float(int m)> delay;
};

constexpr int kRadialDamage = 5;

}  // namespace

void GameScene::BossFire(eng::Node* node) {
  auto* boss = dynamic_cast<Monster*>(node);
  if (!boss || !player) return;
  const int k = boss->getType();
  if (k < 1 || k > 10) return;
  const Vec2 b = boss->getPosition();
  const float bx = b.x, by = b.y;
  const Vec2 p = player->getPosition();

  if (k == 1) {
    EnemyShot::cornerSpread(this, "boss1_bullet.png", b, 5);
    return;
  }

  // Aimed group: every shot heads for one point 1000 past the player on the
  // line from the boss's centre, so side shots converge a little.
  const Aimed& a = kAimed[k - 2];
  const float heading = EGSupport::getDirectionByRotate(bx, by, p.x, p.y);
  const Vec2 target = EGSupport::getNewPoint(bx, by, p.x, p.y, 1000);
  const float left = a.shots == 2 ? 40.0f : 60.0f;
  for (int i = 1; i <= a.shots; ++i) {
    float y = by;
    if (a.staggered) y = i >= a.lowFirst && i <= a.lowLast ? by - 30 : by + 30;
    Bullet* s =
        EnemyShot::fire(this, a.picture, {bx - left + 25 * static_cast<float>(i), y}, a.damage);
    s->setRotation(heading + a.facing);
    EnemyShot::flyTo(s, b, target);
  }

  auto radial = [&](const Radial& r) {
    for (int m = 1; m <= r.shots; ++m) {
      const Vec2 q = EGSupport::getPointInCircle(r.centre.x, r.centre.y, r.radius, r.heading(m));
      const Vec2 t = EGSupport::getNewPoint(r.centre.x, r.centre.y, q.x, q.y, r.extra);
      Bullet* s = EnemyShot::fire(this, r.picture, r.start(m), kRadialDamage);
      if (r.scale != 1) s->setScale(r.scale);
      EnemyShot::spin(s, 0.2f, 180);
      EnemyShot::flyTo(s, b, t, r.delay ? r.delay(m) : 0);
    }
  };
  auto fm = [](int m) { return static_cast<float>(m); };
  auto wait = [](float seconds) { return [seconds](int) { return seconds; }; };
  auto at = [](Vec2 point) { return [point](int) { return point; }; };
  const Vec2 mid(bx, 400);

  switch (k) {
    case 2:  // a downward fan, its leftmost shot heading furthest right
      radial({5,
              [&](int m) { return 14 * fm(m) + 145; },
              b,
              20,
              1000,
              [&](int m) { return Vec2(bx - 75 + 30 * fm(m), by); },
              "boss1_bullet.png",
              1,
              {}});
      break;
    case 3:  // a full ring that opens in mid-screen
      radial({12, [&](int m) { return 30 * fm(m) + 145; }, mid, 20, 1000, at({bx, 480}),
              "bulletSmallBoss1.png", 1, wait(1.0f)});
      break;
    case 4:
      radial({9,
              [&](int m) { return 15 * fm(m) + 120; },
              mid,
              20,
              1000,
              at({bx, by - 50}),
              "bulletSmallBoss1.png",
              1,
              {}});
      break;
    case 5:  // two rings side by side, the first one shorter
      radial({8, [&](int m) { return 45 * fm(m); }, mid, 20, 800, at({bx - 100, 480}),
              "nbullet10.png", 1.1f, wait(0.5f)});
      radial({8, [&](int m) { return 45 * fm(m); }, mid, 20, 1000, at({bx + 100, 480}),
              "nbullet10.png", 1.1f, wait(0.5f)});
      break;
    case 6:
      radial({29, [&](int m) { return 12 * fm(m); }, mid, 20, 1000, at({bx, by - 50}),
              "nbullet-8.png", 1, wait(0.5f)});
      break;
    case 7:  // a spiral: each shot leaves 0.2 s after the one before
      radial({17, [&](int m) { return 22 * fm(m); }, mid, 50, 1000, at({240, by}), "nbullet-7.png",
              1, [&](int m) { return 0.2f * fm(m); }});
      break;
    case 8: {
      radial({12, [&](int m) { return 30 * fm(m) + 145; }, mid, 20, 1000, at({bx, 480}),
              "nbullet-11.png", 1.1f, wait(1.0f)});
      // Two fans at the bottom edge, the right one first; each crosses over
      // from the other side of the boss.
      for (int side = 0; side < 2; ++side) {
        for (int g = 1; g <= 3; ++g) {
          const float fg = static_cast<float>(g);
          const Vec2 aim = side == 0 ? Vec2(240 + 80 * fg, 0) : Vec2(80 * fg - 80, 0);
          const Vec2 from = side == 0 ? Vec2(bx - 15 * fg, by) : Vec2(bx + 15 * fg, by);
          const Vec2 t = EGSupport::getNewPoint(bx, by, aim.x, aim.y, 300);
          Bullet* s = EnemyShot::fire(this, "nbullet-7.png", from, kRadialDamage);
          s->setScale(1.1f);
          EnemyShot::spin(s, 0.2f, 180);
          EnemyShot::flyTo(s, b, t);
        }
      }
      break;
    }
    case 9:
      // Rain: one after another the shots glide out to a drawn column, then drop.
      for (int m = 1; m <= 18; ++m) {
        Bullet* s = EnemyShot::fire(this, "boss1_bullet.png", b, 10);
        EnemyShot::spin(s, 0.1f, 180);
        const float x = static_cast<float>(lrand48() % 480);
        s->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f * fm(m)),
            eng::EaseQuarticActionOut::create(eng::MoveTo::create(0.5f, Vec2(x, by - 100))),
            eng::EaseQuarticActionIn::create(eng::MoveBy::create(2, Vec2(0, -1100)))));
      }
      break;
    case 10: {
      // One look per volley for the whole ring.
      static const char* const kRings[] = {"nbullet-8.png", "nbullet-11.png", "nbullet-12.png"};
      const char* picture = kRings[lrand48() % 3];
      radial({25, [&](int m) { return 15 * fm(m); }, mid, 50, 1000, at({240, by}), picture, 1, {}});
      break;
    }
    default:
      break;
  }
}
