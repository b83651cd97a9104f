// The seven formation paths of the story-mode waves. The monsters of a wave
// stand 80 apart; a sideways or cross sweep ends with its last monster on the
// far edge.
#include "enemies/scripts.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Travel by the displacement, then back to the start point.
constexpr int kThereAndBack = 2;

Formation line(int n, eng::Vec2 first, eng::Vec2 step, eng::Vec2 travel) {
  Formation f;
  f.startPoints.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float fi = static_cast<float>(i);
    f.startPoints.emplace_back(first.x + step.x * fi, first.y + step.y * fi);
  }
  f.targets.push_back(travel);
  f.kind = kThereAndBack;
  return f;
}

// The integer half of the draw's remainder by 800: 0..399 above `floor`.
float heightFrom(long r, int floor) { return static_cast<float>((r % 800) / 2 + floor); }

// The sideways length of a sweep: the whole row crosses and its last one stops on the edge.
float sweep(int n) { return static_cast<float>(80 * n + 400); }

}  // namespace

Formation Scripts::moveDown(int n) {
  n = std::clamp(n, 0, 5);
  const long r = lrand48();
  const float x = static_cast<float>(r % (480 - 80 * n));
  return line(n, {x, 850}, {80, 0}, {0, -850});
}

Formation Scripts::moveLeft(int n) {
  n = std::clamp(n, 0, 6);
  const float y = heightFrom(lrand48(), 300);
  return line(n, {480, y}, {80, 0}, {-sweep(n), 0});
}

Formation Scripts::moveRight(int n) {
  n = std::clamp(n, 0, 6);
  const float y = heightFrom(lrand48(), 300);
  return line(n, {0, y}, {-80, 0}, {sweep(n), 0});
}

Formation Scripts::moveCrossLeftDown(int n) {
  n = std::clamp(n, 0, 5);
  const float y = heightFrom(lrand48(), 400);
  return line(n, {480, y}, {80, 25}, {-sweep(n), -300});
}

Formation Scripts::moveCrossRightDown(int n) {
  n = std::clamp(n, 0, 5);
  const float y = heightFrom(lrand48(), 400);
  return line(n, {0, y}, {-80, 25}, {sweep(n), -300});
}

Formation Scripts::moveCrossRightUp(int n) {
  n = std::clamp(n, 0, 5);
  const float y = heightFrom(lrand48(), 0);
  return line(n, {0, y}, {-80, -25}, {sweep(n), 400});
}

Formation Scripts::moveCrossLeftUp(int n) {
  n = std::clamp(n, 0, 5);
  const float y = heightFrom(lrand48(), 0);
  return line(n, {480, y}, {80, -25}, {-sweep(n), 400});
}
