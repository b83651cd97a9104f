/*
 * Plane geometry in single precision, and an outline drawn by stamping a sprite. Roots, sines and
 * cosines are taken in double and only the result is narrowed. Sine goes with x and cosine with y,
 * so a heading from getDirectionByRotate can be passed straight to getPointInCircle. createStroke
 * uses the caller's own sprite as its brush, then puts back the properties it changed.
 */
#include "shell/eg_support.h"

#include <cmath>

#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/texture.h"

const float PI = 3.14159274f;

namespace {
// pi / 180 in single precision, as the outline's angle steps use it.
constexpr float kDegToRad = 0.017453292f;
}  // namespace

float EGSupport::countDistance(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1;
  float dy = y2 - y1;
  float s = dx * dx + dy * dy;
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

float EGSupport::countDistanceEllipse(float x1, float y1, float x2, float y2, float b) {
  // With points 6 apart and b = 3, a is 3, p is 18 and q is 144, giving 6 * PI, the circumference
  // of a circle of radius 3.
  float a = countDistance(x1, y1, x2, y2) / 2;
  double p = static_cast<double>(3 * (a + b));
  float q = (3 * a + b) * (a + 3 * b);
  return static_cast<float>(static_cast<double>(PI) * (p - std::sqrt(static_cast<double>(q))));
}

float EGSupport::getDirectionByRotate(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1;
  float dy = y2 - y1;
  // x difference first: 0 is straight up and angles grow clockwise.
  double deg =
      std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * 180 / static_cast<double>(PI);
  return static_cast<float>(deg);
}

eng::Vec2 EGSupport::getNewPoint(float x1, float y1, float x2, float y2, float e) {
  float d = countDistance(x1, y1, x2, y2);
  // Equal points set no direction and would divide by zero; e is ignored.
  if (d == 0) return {x1, y1};
  // From (0, 0) through (3, 4) with e = 5, d is 5 and k is 2, giving (6, 8). A negative e stops
  // short of point 2.
  float k = (d + e) / d;
  return {x1 + (x2 - x1) * k, y1 + (y2 - y1) * k};
}

eng::Vec2 EGSupport::getPointInCircle(float cx, float cy, float r, float angle) {
  float t = PI * angle / 180;
  float s = static_cast<float>(std::sin(static_cast<double>(t)));
  float c = static_cast<float>(std::cos(static_cast<double>(t)));
  return {cx + r * s, cy + r * c};
}

eng::RenderTexture* EGSupport::createStroke(eng::Sprite* sprite, int size, eng::Color3B color,
                                            uint8_t opacity) {
  eng::Size tex;
  if (auto t = sprite->getTexture()) tex = t->getContentSize();
  float fsize = static_cast<float>(size);
  auto* rt = eng::RenderTexture::create(static_cast<int>(tex.width + 2 * fsize),
                                        static_cast<int>(tex.height + 2 * fsize));

  eng::Vec2 oldPosition = sprite->getPosition();
  eng::Color3B oldColor = sprite->getColor();
  uint8_t oldOpacity = sprite->getOpacity();
  bool oldVisible = sprite->isVisible();

  sprite->setColor(color);
  sprite->setOpacity(opacity);
  sprite->setVisible(true);
  eng::BlendMode oldBlend = sprite->getBlendFunc();
  sprite->setBlendFunc(eng::BlendMode::Additive);

  eng::Vec2 anchor = sprite->getAnchorPoint();
  // Places the anchor so that an unscaled picture starts at (size, size), leaving room for the
  // shifted copies on every side.
  eng::Vec2 base(tex.width * anchor.x + fsize, tex.height * anchor.y + fsize);

  rt->begin();
  for (int i = 0; i < 360; i += 15) {
    double t = static_cast<double>(static_cast<float>(i) * kDegToRad);
    double x = static_cast<double>(base.x) + std::sin(t) * size;
    double y = static_cast<double>(base.y) + std::cos(t) * size;
    sprite->setPosition(static_cast<float>(x), static_cast<float>(y));
    rt->drawNode(sprite);
  }
  rt->end();

  sprite->setPosition(oldPosition);
  sprite->setColor(oldColor);
  sprite->setBlendFunc(oldBlend);
  sprite->setVisible(oldVisible);
  sprite->setOpacity(oldOpacity);

  eng::Size cs = sprite->getContentSize();
  // The middle of the sprite's content box in its own coordinates, so the halo lines up as the
  // sprite's child.
  rt->setPosition(cs.width / 2, cs.height / 2);
  return rt;
}
