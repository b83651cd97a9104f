// The formation paths of story-mode waves: where each monster of a wave starts
// and how far it travels before it turns back.
#pragma once

#include <vector>

#include "engine/types.h"

// What every path gives: one start point per monster, in monster order; the
// travel, a list that holds one displacement shared by the whole wave; and the
// kind of trip (2: travel by the displacement, then return to the start point).
struct Formation {
  std::vector<eng::Vec2> startPoints;
  std::vector<eng::Vec2> targets;
  int kind = 0;
};

class Scripts {
 public:
  // Each clamps n to its cap and makes one lrand48() draw of its own.
  static Formation moveDown(int n);
  static Formation moveLeft(int n);
  static Formation moveRight(int n);
  static Formation moveCrossLeftDown(int n);
  static Formation moveCrossRightDown(int n);
  static Formation moveCrossRightUp(int n);
  static Formation moveCrossLeftUp(int n);
};
