/*
 * Checks the formations that the Scripts paths build from a row length and one random draw. The
 * draw is fixed beforehand with nextDraw, or known from drawsAfter, so start points and
 * displacement can be compared exactly.
 */
#include "enemies/scripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "battle_fixture.h"

namespace {

using gametest::nextDraw;

// The other tests rest on this helper. 0 and 2147483647 are the two ends of what lrand48 can
// return.
TEST(NextDraw, SetsTheNextValueOfTheGenerator) {
  for (long r : {0L, 1L, 799L, 1234L, 2147483647L}) {
    nextDraw(r);
    EXPECT_EQ(lrand48(), r);
  }
}

struct PathCase {
  const char* name;
  Formation (*path)(int);
  int n;
  // The value the path will get from its one call to lrand48.
  long draw;
  std::vector<eng::Vec2> starts;
  eng::Vec2 travel;
};

// Sideways paths travel 480 + 80 x (n - 1), so that the last monster, which starts furthest out,
// just reaches the far edge: with n = 3 it goes from 640 to 0. Slanted rows step 25 in height per
// monster, away from the direction of travel.
TEST(Scripts, EveryPathPlacesItsRowAndSharesOneDisplacement) {
  const PathCase cases[] = {
      // x-base = r mod (480 - 80n): 1000 mod 160 = 40.
      {"moveDown",
       &Scripts::moveDown,
       4,
       1000,
       {{40, 850}, {120, 850}, {200, 850}, {280, 850}},
       {0, -850}},
      // y-base = (1234 mod 800) div 2 + 300 = 517; the last one ends on x = 0.
      {"moveLeft", &Scripts::moveLeft, 3, 1234, {{480, 517}, {560, 517}, {640, 517}}, {-640, 0}},
      {"moveRight", &Scripts::moveRight, 2, 1599, {{0, 699}, {-80, 699}}, {560, 0}},
      // 801 mod 800 = 1, whose integer half is 0.
      {"moveCrossLeftDown",
       &Scripts::moveCrossLeftDown,
       3,
       801,
       {{480, 400}, {560, 425}, {640, 450}},
       {-640, -300}},
      {"moveCrossRightDown",
       &Scripts::moveCrossRightDown,
       2,
       40,
       {{0, 420}, {-80, 445}},
       {560, -300}},
      {"moveCrossRightUp",
       &Scripts::moveCrossRightUp,
       3,
       799,
       {{0, 399}, {-80, 374}, {-160, 349}},
       {640, 400}},
      {"moveCrossLeftUp", &Scripts::moveCrossLeftUp, 2, 2, {{480, 1}, {560, -24}}, {-560, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nextDraw(c.draw);
    const Formation f = c.path(c.n);
    EXPECT_EQ(f.startPoints, c.starts);
    // One target serves the whole row, so the monsters keep their spacing as they move.
    ASSERT_EQ(f.targets.size(), 1u);
    EXPECT_EQ(f.targets[0], c.travel);
    EXPECT_EQ(f.kind, 2);
  }
}

TEST(Scripts, EachPathDrawsOnceAndClampsTheWaveToItsCap) {
  struct Cap {
    const char* name;
    Formation (*path)(int);
    int cap;
  };
  const Cap caps[] = {
      {"moveDown", &Scripts::moveDown, 5},
      {"moveLeft", &Scripts::moveLeft, 6},
      {"moveRight", &Scripts::moveRight, 6},
      {"moveCrossLeftDown", &Scripts::moveCrossLeftDown, 5},
      {"moveCrossRightDown", &Scripts::moveCrossRightDown, 5},
      {"moveCrossRightUp", &Scripts::moveCrossRightUp, 5},
      {"moveCrossLeftUp", &Scripts::moveCrossLeftUp, 5},
  };
  for (const auto& c : caps) {
    SCOPED_TRACE(c.name);
    // The path should use up the first value; finding the second one next shows that it drew
    // exactly once.
    const std::vector<long> draws = gametest::drawsAfter(7, 2);
    // 9 is above every cap in the table.
    const Formation f = c.path(9);
    EXPECT_EQ(f.startPoints.size(), static_cast<size_t>(c.cap));
    // The displacement is the capped row's: the last monster still ends on the edge.
    const eng::Vec2 last = f.startPoints.back() + f.targets[0];
    // moveDown has no sideways travel, so it has no edge to end on. For moveLeft, six monsters put
    // the last at 480 + 80 x 5 = 880, and the travel is -880.
    if (f.targets[0].x != 0) {
      EXPECT_FLOAT_EQ(last.x, f.targets[0].x < 0 ? 0.0f : 480.0f);
    }
    EXPECT_EQ(lrand48(), draws[1]);
  }
  // moveDown's widest row still fits: 480 - 80 x 5 leaves 0..79 for the base.
  nextDraw(79);
  EXPECT_EQ(Scripts::moveDown(5).startPoints.back(), eng::Vec2(399, 850));
  nextDraw(80);
  EXPECT_EQ(Scripts::moveDown(5).startPoints.front(), eng::Vec2(0, 850));
}

}  // namespace
