/*
 * Checks what a single BossFire call makes for each boss kind: the number of shots, their pictures
 * and damage, where they start and where they end up. volley() builds a new battle, fires once and
 * returns the shots in the order they are stored, so the tests pick out a group by its index.
 * until() then steps the game to a time counted from that volley, and positions are compared with
 * points worked out here. Times passed to until() have to rise between two volleys, since it steps
 * on from the last one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle_fixture.h"

namespace {

using gametest::drawsAfter;
using gametest::nextDraw;

using enemytest::expectNear;

using enemytest::distance;

class BossFireTest : public enemytest::BattleTest {
 protected:
  // A boss of `kind` standing at `at` (no entry glide, no rhythm) and the
  // shots of one of its volleys.
  std::vector<Bullet*> volley(int kind, eng::Vec2 at, eng::Vec2 playerAt = {240, 220}) {
    // Starting over for each volley leaves enemyBullets with this volley's shots alone, so index 0
    // is its first shot. Take pointers from an earlier call as stale.
    eng::Director::getInstance()->reset();
    battle();
    // The player has to be in place before BossFire, because the aim is taken when the shots are
    // made.
    scene->player->setPosition(playerAt);
    boss = Monster::createMonster(kind, true);
    boss->setPosition(at);
    boss->setTag(GameScene::kBossTag);
    scene->addChild(boss, 0);
    scene->BossFire(boss);
    done_ = 0;
    return scene->enemyBullets;
  }

  // Steps until `t` seconds after the volley.
  void until(double t) {
    // Works from a frame number counted from the volley, so rounding does not add up over several
    // calls: until(0.45) after until(0.2) goes to frame 27 by stepping 15 more.
    const int frame = static_cast<int>(std::lround(t * 60));
    frames(frame - done_);
    done_ = frame;
  }
  Monster* boss = nullptr;
  // Frames stepped since the last volley, which sets it back to 0.
  int done_ = 0;
};

TEST_F(BossFireTest, EveryKindFiresItsOwnShotsPicturesAndDamage) {
  struct Case {
    int kind;
    // picture -> {shots, damage}
    std::map<std::string, std::pair<int, int>> shots;
  };
  // Kinds 0 and 11 lie just outside the range 1 to 10 and must fire nothing, so their expected map
  // is empty.
  const Case cases[] = {
      {1, {{"boss1_bullet.png", {3, 5}}}},
      {2, {{"bulletSmallBoss2.png", {2, 7}}, {"boss1_bullet.png", {5, 5}}}},
      {3, {{"bulletSmallBoss2.png", {3, 7}}, {"bulletSmallBoss1.png", {12, 5}}}},
      {4, {{"bulletSmallBoss2.png", {3, 7}}, {"bulletSmallBoss1.png", {9, 5}}}},
      {5, {{"bulletSmallBoss2.png", {4, 7}}, {"nbullet10.png", {16, 5}}}},
      {6, {{"boss3_bullet.png", {3, 7}}, {"nbullet-8.png", {29, 5}}}},
      {7, {{"nbullet-2.png", {4, 7}}, {"nbullet-7.png", {17, 5}}}},
      {8,
       {{"bulletSmallBoss2.png", {4, 7}}, {"nbullet-11.png", {12, 5}}, {"nbullet-7.png", {6, 5}}}},
      {9, {{"bulletSmallBoss2.png", {4, 7}}, {"boss1_bullet.png", {18, 10}}}},
      {0, {}},
      {11, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto shots = volley(c.kind, {240, 700});
    std::map<std::string, std::pair<int, int>> seen;
    for (Bullet* b : shots) {
      // A picture seen for the first time gets {0, 0}, so a damage of 0 means "not known yet".
      // Later shots with that picture must match the damage stored by the one before.
      auto& entry = seen[b->pictureName()];
      ++entry.first;
      EXPECT_TRUE(entry.second == 0 || entry.second == b->getDamage()) << b->pictureName();
      entry.second = b->getDamage();
      EXPECT_EQ(b->getParent(), scene);
      EXPECT_EQ(b->getLocalZOrder(), 0);
    }
    // Comparing whole maps also catches a picture that should not be there, not just wrong counts.
    EXPECT_EQ(seen, c.shots);
  }
}

TEST_F(BossFireTest, KindTenDrawsOneRingPicturePerVolley) {
  const char* rings[] = {"nbullet-8.png", "nbullet-11.png", "nbullet-12.png"};
  // Three draws in a row give remainders 0, 1 and 2, so each ring picture comes up once.
  for (long draw : {3L, 4L, 5L}) {
    SCOPED_TRACE(draw);
    // Set before the volley, so the ring picture has to be picked with the first value drawn after
    // this point.
    nextDraw(draw);
    const auto shots = volley(10, {240, 700});
    // Three aimed shots and a ring of 25.
    ASSERT_EQ(shots.size(), 28u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(shots[i]->pictureName(), "bulletSmallBoss2.png");
      EXPECT_EQ(shots[i]->getDamage(), 17);
    }
    for (size_t i = 3; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i]->pictureName(), rings[draw % 3]);
      EXPECT_EQ(shots[i]->getDamage(), 5);
    }
  }
}

TEST_F(BossFireTest, AimedShotsHeadForOnePointPastThePlayer) {
  struct Case {
    int kind;
    std::vector<eng::Vec2> starts;  // boss at (240, 700)
    // Degrees added to the heading so that the picture points along its flight; it depends on the
    // artwork, hence 180 for kind 6 and 90 for the others.
    float facing;
  };
  const Case cases[] = {
      {2, {{225, 700}, {250, 700}}, 90},
      {3, {{205, 700}, {230, 700}, {255, 700}}, 90},
      {4, {{205, 730}, {230, 670}, {255, 730}}, 90},
      {5, {{205, 730}, {230, 670}, {255, 670}, {280, 730}}, 90},
      {6, {{205, 730}, {230, 670}, {255, 730}}, 180},
      {9, {{205, 730}, {230, 670}, {255, 670}, {280, 730}}, 90},
      {10, {{205, 730}, {230, 670}, {255, 730}}, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The player 250 away at heading 143.13: the target is 1250 from the boss.
    const auto shots = volley(c.kind, {240, 700}, {390, 500});
    // The player is (150, -200) from the boss, a distance of 250. Five times that offset is 1250,
    // which is 1000 past the player, and gives (990, -300).
    const eng::Vec2 target(240 + 150 * 5, 700 - 200 * 5);
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_EQ(shots[i]->getPosition(), c.starts[i]) << i;
      EXPECT_NEAR(shots[i]->getRotation(), 143.1301f + c.facing, 0.01);
    }
    scene->player->setPosition(0, 0);  // aimed once, at fire time
    // The flight time comes from the boss's centre, not from each shot's own start, so all the
    // aimed shots arrive together after 1250 / 300 s, which is frame 250.
    until(1250.0 / 300);
    for (size_t i = 0; i < c.starts.size(); ++i) expectNear(shots[i]->getPosition(), target);
    EXPECT_NEAR(shots[0]->getRotation(), 143.1301f + c.facing, 0.01);
  }

  // The player on the boss's centre: no line to fly along, so they stay.
  for (int kind : {2, 5, 10}) {
    const auto shots = volley(kind, {240, 700}, {240, 700});
    const eng::Vec2 first = shots[0]->getPosition();
    until(2);
    EXPECT_EQ(shots[0]->getPosition(), first) << kind;
  }
}

TEST_F(BossFireTest, RadialShotsFlyFromTheirStartToTheirHeadingsPoint) {
  struct Case {
    int kind;
    size_t first;  // index of the group's first shot in the volley
    int shots;
    // Degrees clockwise from straight up, for shot m counted from 1. Values over 360 simply wrap:
    // kind 10's 25th shot, at 375, shares its heading with the first.
    std::function<float(int)> heading;
    eng::Vec2 centre;
    float reach;  // r + E
    std::function<eng::Vec2(int)> start;
    float scale;
    std::function<double(int)> delay;
  };
  // The boss stands off the middle of the screen so that starts and centres that follow it can be
  // told from those fixed at x 240 or y 400.
  const float bx = 200, by = 690;
  // The returned lambda holds its own copy of the point, so it stays valid after this helper has
  // returned.
  auto fixed = [](eng::Vec2 p) { return [p](int) { return p; }; };
  auto wait = [](double s) { return [s](int) { return s; }; };
  const Case cases[] = {
      {2,
       2,
       5,
       [](int m) { return 14.0f * m + 145; },
       {bx, by},
       1020,
       [&](int m) { return eng::Vec2(bx - 75 + 30.0f * m, by); },
       1,
       wait(0)},
      {3,
       3,
       12,
       [](int m) { return 30.0f * m + 145; },
       {bx, 400},
       1020,
       fixed({bx, 480}),
       1,
       wait(1)},
      {4,
       3,
       9,
       [](int m) { return 15.0f * m + 120; },
       {bx, 400},
       1020,
       fixed({bx, by - 50}),
       1,
       wait(0)},
      {5,
       4,
       8,
       [](int m) { return 45.0f * m; },
       {bx, 400},
       820,
       fixed({bx - 100, 480}),
       1.1f,
       wait(0.5)},
      {5,
       12,
       8,
       [](int m) { return 45.0f * m; },
       {bx, 400},
       1020,
       fixed({bx + 100, 480}),
       1.1f,
       wait(0.5)},
      {6,
       3,
       29,
       [](int m) { return 12.0f * m; },
       {bx, 400},
       1020,
       fixed({bx, by - 50}),
       1,
       wait(0.5)},
      {7,
       4,
       17,
       [](int m) { return 22.0f * m; },
       {bx, 400},
       1050,
       fixed({240, by}),
       1,
       [](int m) { return 0.2 * m; }},
      {8,
       4,
       12,
       [](int m) { return 30.0f * m + 145; },
       {bx, 400},
       1020,
       fixed({bx, 480}),
       1.1f,
       wait(1)},
      {10, 3, 25, [](int m) { return 15.0f * m; }, {bx, 400}, 1050, fixed({240, by}), 1, wait(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto shots = volley(c.kind, {bx, by});
    for (int m = 1; m <= c.shots; ++m) {
      SCOPED_TRACE(m);
      Bullet* s = shots[c.first + static_cast<size_t>(m) - 1];
      EXPECT_EQ(s->getDamage(), 5);
      EXPECT_FLOAT_EQ(s->getScale(), c.scale);
      EXPECT_EQ(s->getPosition(), c.start(m));
    }
    // Every shot of the group: still at its start until its delay ends, at its
    // point when the flight, timed from the boss's centre, is over.
    for (int m = 1; m <= c.shots; ++m) {
      SCOPED_TRACE(m);
      eng::Director::getInstance()->reset();
      const auto again = volley(c.kind, {bx, by});
      Bullet* s = again[c.first + static_cast<size_t>(m) - 1];
      const double rad = c.heading(m) * M_PI / 180;
      // Sine goes with x and cosine with y because headings start from up. Kind 6, m = 15: heading
      // 180 gives (200, 400 - 1020) = (200, -620), which is 1310 from the boss, so the flight
      // lasts 1310 / 300 = 4.37 s although the shot starts 50 lower.
      const eng::Vec2 point(c.centre.x + c.reach * static_cast<float>(std::sin(rad)),
                            c.centre.y + c.reach * static_cast<float>(std::cos(rad)));
      const double flight = distance({bx, by}, point) / 300;
      if (c.delay(m) > 0) {
        // The last frame before the delay ends.
        until(c.delay(m) - 1.0 / 60);
        EXPECT_EQ(s->getPosition(), c.start(m));
      }
      until(c.delay(m) + flight + 1.0 / 60);  // the flight need not end on a frame
      expectNear(s->getPosition(), point, 0.1f);
    }
  }
}

TEST_F(BossFireTest, KindTwosFanLeansFromRightOfDownToLeftOfIt) {
  const auto shots = volley(2, {240, 700});
  const float headings[] = {159, 173, 187, 201, 215};
  // Kind 2 has no delay and its centre is the boss itself, so each shot has flown its full 1020 by
  // now.
  until(1020.0 / 300);
  for (size_t m = 0; m < 5; ++m) {
    const eng::Vec2 p = shots[2 + m]->getPosition();
    // Measured from the boss, where each heading was taken.
    const double seen = std::atan2(p.x - 240, p.y - 700) * 180 / M_PI;
    // atan2 gives -180 to 180, so headings left of down come out negative: 187 is seen as -173 and
    // needs the 360 added.
    EXPECT_NEAR(seen < 0 ? seen + 360 : seen, headings[m], 0.01) << m;
  }
  // The leftmost start heads furthest to the right.
  EXPECT_GT(shots[2]->getPositionX(), shots[6]->getPositionX());
}

// The spin does not wait for the ring's 0.5 s delay: after 0.5 s the shots have made 2.5 half
// turns, 450 degrees, and are only about to leave.
TEST_F(BossFireTest, RadialShotsSpinHalfATurnEveryFifthOfASecond) {
  const auto shots = volley(6, {240, 700});
  until(0.2);
  EXPECT_NEAR(shots[3]->getRotation(), 180, 0.01);
  EXPECT_NEAR(shots[0]->getRotation(), 360, 0.01);  // aimed straight down, + 180, no spin
  until(0.5);
  EXPECT_NEAR(shots[31]->getRotation(), 450, 0.01);
}

TEST_F(BossFireTest, KindOneSpreadsToTheLowerCornersAndTheBottomCentre) {
  // The player stands well off to the side to show that this spread does not aim at him.
  const auto shots = volley(1, {240, 700}, {100, 100});
  const eng::Vec2 starts[] = {{195, 700}, {225, 700}, {255, 700}};
  for (size_t j = 0; j < 3; ++j) EXPECT_EQ(shots[j]->getPosition(), starts[j]);
  // A full turn takes 0.5 s, so a quarter of a second shows 180.
  until(0.25);
  EXPECT_NEAR(shots[0]->getRotation(), 180, 0.01);
  until(5);
  for (size_t j = 0; j < 3; ++j) {
    expectNear(shots[j]->getPosition(), {240.0f * static_cast<float>(j), -2.0f * kShotH});
  }
}

TEST_F(BossFireTest, KindEightAddsTwoCrossingFansAtTheBottomEdge) {
  const float bx = 240, by = 700;
  const auto shots = volley(8, {bx, by});
  ASSERT_EQ(shots.size(), 22u);
  struct Fan {
    eng::Vec2 from, aim;
  };
  // Shots starting left of the boss aim at the right half of the bottom edge and those starting
  // right of it at the left half, so the two fans cross.
  const Fan fans[] = {
      {{225, 700}, {320, 0}}, {{210, 700}, {400, 0}}, {{195, 700}, {480, 0}},
      {{255, 700}, {0, 0}},   {{270, 700}, {80, 0}},  {{285, 700}, {160, 0}},
  };
  double longest = 0;
  std::vector<eng::Vec2> ends;
  for (size_t g = 0; g < 6; ++g) {
    Bullet* s = shots[16 + g];
    EXPECT_EQ(s->pictureName(), "nbullet-7.png");
    EXPECT_EQ(s->getPosition(), fans[g].from);
    EXPECT_FLOAT_EQ(s->getScale(), 1.1f);
    // 300 past the aim point on the line from the boss's centre.
    const float d = distance({bx, by}, fans[g].aim);
    // Stretches the line by (d + 300) / d. For the aim point (480, 0), d is 740, so the end is 240
    // + 240 x 1040 / 740 = 577.3 across and 700 - 700 x 1040 / 740 = -283.8 up.
    const eng::Vec2 end(bx + (fans[g].aim.x - bx) * (d + 300) / d,
                        by + (fans[g].aim.y - by) * (d + 300) / d);
    ends.push_back(end);
    // The slowest flight, 1040 / 300 = 3.47 s, sets one common waiting time; shots that arrive
    // sooner stay at their ends.
    longest = std::max(longest, static_cast<double>(d + 300) / 300);
  }
  until(longest + 1.0 / 60);
  for (size_t g = 0; g < 6; ++g) expectNear(shots[16 + g]->getPosition(), ends[g], 0.1f);
}

TEST_F(BossFireTest, KindNineRainsFromDrawnColumnsWithEasedGlideAndFall) {
  // drawsAfter also leaves the generator ready to give these same values again, so nothing may
  // draw between here and the rain's own draws.
  const std::vector<long> draws = drawsAfter(21, 18);
  const auto shots = volley(9, {240, 700});
  ASSERT_EQ(shots.size(), 22u);
  std::vector<float> columns;
  for (long d : draws) columns.push_back(static_cast<float>(d % 480));
  for (size_t m = 0; m < 18; ++m) {
    EXPECT_EQ(shots[4 + m]->getPosition(), eng::Vec2(240, 700));
    EXPECT_EQ(shots[4 + m]->getDamage(), 10);
  }
  Bullet* first = shots[4];
  Bullet* last = shots[21];
  const float x1 = columns[0];

  // The first shot waits 0.2 s, glides for 0.5 s to y 600 in its column, then falls 1100 in 2 s.
  // The times below are the ends and midpoints of those steps.
  until(0.2);
  EXPECT_EQ(first->getPosition(), eng::Vec2(240, 700));
  EXPECT_NEAR(first->getRotation(), 360, 0.01);  // half a turn every 0.1 s
  until(0.45);  // halfway through the glide, quartic ease-out: 15/16 of the way
  expectNear(first->getPosition(), {240 + (x1 - 240) * 15 / 16, 700 - 100.0f * 15 / 16});
  until(0.7);
  expectNear(first->getPosition(), {x1, 600});
  until(1.7);  // halfway through the fall, quartic ease-in: 1/16 of it
  expectNear(first->getPosition(), {x1, 600 - 1100.0f / 16});
  until(2.7);
  expectNear(first->getPosition(), {x1, -500});

  // The last one waits 3.6 s and lands on its own column.
  until(3.6);
  EXPECT_EQ(last->getPosition(), eng::Vec2(240, 700));
  // 3.6 s of waiting, 0.5 s of glide and 2 s of fall.
  until(6.1);
  expectNear(last->getPosition(), {columns[17], -500});
}

}  // namespace
