#include "shell/eg_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EGSupportTest, PiIsTheSinglePrecisionPi) {
  EXPECT_EQ(PI, 3.14159274f);
  EXPECT_EQ(static_cast<double>(PI), 3.1415927410125732);
}

struct DistanceCase {
  float x1, y1, x2, y2, expected;
};

TEST(EGSupportTest, CountDistance) {
  const DistanceCase cases[] = {
      {0, 0, 3, 4, 5},         {3, 4, 0, 0, 5},  // swapped
      {7.5f, -2, 7.5f, -2, 0}, {-1, -1, 2, 3, 5}, {0, 0, 1, 1, 1.41421354f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EGSupport::countDistance(c.x1, c.y1, c.x2, c.y2), c.expected)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(EGSupportTest, CountDistanceEllipse) {
  struct Case {
    float x1, y1, x2, y2, b, expected;
  };
  const Case cases[] = {
      // b equal to a: the circle of radius a, 2 * PI * a, with PI widened to double.
      {0, 0, 6, 8, 5, 31.4159279f},
      // The root in double gives the last bit a single-precision root would miss.
      {0, 0, 1, 0, 1, 4.84421062f},
      {0, 0, 1, 0, 2, 8.5775032f},
      // Degenerate: a point, b = 0.
      {2, 2, 2, 2, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EGSupport::countDistanceEllipse(c.x1, c.y1, c.x2, c.y2, c.b), c.expected)
        << c.x2 << "," << c.y2 << " b=" << c.b;
  }
}

TEST(EGSupportTest, GetDirectionByRotate) {
  const DistanceCase cases[] = {
      {0, 0, 0, 10, 0},
      {0, 0, 10, 0, 90},
      {0, 0, 0, -10, 180},
      {0, 0, -10, 0, -90},
      {5, 5, 5, 5, 0},  // equal points
      {0, 0, 10, 10, 45},
      // Divided by the single-precision PI in double: differs in the last bit
      // from both an all-float and an M_PI version.
      {0, 0, -20, 8, -68.1985855f},
      {20, 20, 0, 15, -104.03624f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EGSupport::getDirectionByRotate(c.x1, c.y1, c.x2, c.y2), c.expected)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(EGSupportTest, GetNewPoint) {
  struct Case {
    float x1, y1, x2, y2, e, ex, ey;
  };
  const Case cases[] = {
      {0, 0, 3, 4, 5, 6, 8},        {0, 0, 3, 4, 0, 3, 4},
      {0, 0, 3, 4, -5, 0, 0},        // e = -d gives point 1
      {1, 1, 4, 5, -2.5f, 2.5f, 3},  // short of point 2
      {2, 3, 2, 3, 100, 2, 3},       // equal points: point 1 whatever e is
      {2, 3, 2, 3, -7, 2, 3},
  };
  for (const auto& c : cases) {
    eng::Vec2 p = EGSupport::getNewPoint(c.x1, c.y1, c.x2, c.y2, c.e);
    EXPECT_EQ(p.x, c.ex) << "e=" << c.e;
    EXPECT_EQ(p.y, c.ey) << "e=" << c.e;
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
  }
}

TEST(EGSupportTest, GetPointInCircle) {
  struct Case {
    float cx, cy, r, angle, ex, ey;
  };
  const Case cases[] = {
      {100, 100, 50, 90, 150, 100},
      {100, 100, 50, 0, 100, 150},
      {100, 100, 50, 180, 99.9999924f, 50},
      {100, 100, 50, -90, 50, 100},
      {100, 100, 0, 33, 100, 100},
      // The angle turned to radians in single precision: sin(-PI) is not 0.
      {100, 100, 50, -180, 100.000008f, 50},
      {100, 100, 50, -177, 97.383194f, 50.0685234f},
  };
  for (const auto& c : cases) {
    eng::Vec2 p = EGSupport::getPointInCircle(c.cx, c.cy, c.r, c.angle);
    EXPECT_EQ(p.x, c.ex) << "angle " << c.angle;
    EXPECT_EQ(p.y, c.ey) << "angle " << c.angle;
  }
}

}  // namespace
