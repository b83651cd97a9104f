// Geometry helpers the battle aims and places bullets with, plus an outline
// effect for sprites. Headings are degrees clockwise from straight up.
#pragma once

#include <cstdint>

#include "engine/types.h"

namespace eng {
class RenderTexture;
class Sprite;
}  // namespace eng

// The single-precision value nearest to pi.
extern const float PI;

class EGSupport {
 public:
  static float countDistance(float x1, float y1, float x2, float y2);
  // Ramanujan's first estimate of an ellipse perimeter, half the distance and b
  // as the semi-axes.
  static float countDistanceEllipse(float x1, float y1, float x2, float y2, float b);
  // 0 is up, 90 right, 180 down, -90 left; equal points give 0.
  static float getDirectionByRotate(float x1, float y1, float x2, float y2);
  // The point on the line from 1 through 2 at the distance of point 2 plus e.
  static eng::Vec2 getNewPoint(float x1, float y1, float x2, float y2, float e);
  static eng::Vec2 getPointInCircle(float cx, float cy, float r, float angle);
  // A halo of the sprite's silhouette, `size` units wide: 24 additive copies of
  // the picture around a circle. Returned autoreleased, not added anywhere.
  static eng::RenderTexture* createStroke(eng::Sprite* sprite, int size, eng::Color3B color,
                                          uint8_t opacity);
};
