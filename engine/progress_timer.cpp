/*
 * Shows part of a sprite's picture as one textured quad, sized by a percentage. The setters clamp
 * what they store, so shownRect() can turn midpoint, change rate and percentage into a rectangle
 * within 0..1. draw() then uses that rectangle twice, once to cut the texture coordinates and once
 * to place the corners in the node's own units, so the picture is cropped rather than squeezed.
 * The sprite is never drawn itself; it supplies texture, texture rectangle, size, colour, opacity
 * and blending.
 */
#include "engine/progress_timer.h"

#include <nlohmann/json.hpp>

#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {
float clampf(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;  // also NaN
  return v > hi ? hi : v;
}
}  // namespace

ProgressTimer::ProgressTimer() { anchor_ = Vec2(0.5f, 0.5f); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  // The new object's one reference goes to the pool, so a caller must retain it or add it to a
  // parent before the next drain.
  ProgressTimer* p = new ProgressTimer();
  p->setSprite(sprite);
  p->autorelease();
  return p;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  sprite_ = RefPtr<Sprite>(sprite);
  // The size is copied here once, while draw() reads the sprite's current size.
  setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(Vec2 m) { midpoint_ = Vec2(clampf(m.x, 0, 1), clampf(m.y, 0, 1)); }

void ProgressTimer::setBarChangeRate(Vec2 r) { rate_ = Vec2(clampf(r.x, 0, 1), clampf(r.y, 0, 1)); }

void ProgressTimer::setPercentage(float p) { percent_ = clampf(p, 0, 100); }

Rect ProgressTimer::shownRect() const {
  const float t = percent_ / 100.0f;
  // An axis with rate 0 keeps its full extent, one with rate 1 follows the percentage. With
  // midpoint (0, 0.5), rate (1, 0) and 25 percent, ax is 0.25 and ay is 1, giving x 0..0.25 and y
  // 0..1.
  const float ax = (1 - rate_.x) + rate_.x * t;
  const float ay = (1 - rate_.y) + rate_.y * t;
  const float minX = midpoint_.x - ax * midpoint_.x;
  const float maxX = midpoint_.x + ax * (1 - midpoint_.x);
  const float minY = midpoint_.y - ay * midpoint_.y;
  const float maxY = midpoint_.y + ay * (1 - midpoint_.y);
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

void ProgressTimer::inspectExtra(nlohmann::ordered_json& out) const {
  out["percent"] = shortestDouble(percent_);
}

void ProgressTimer::draw(Renderer& renderer, const Affine& m, uint8_t opacity) {
  Sprite* sp = sprite_.get();
  if (!sp || opacity == 0) return;
  Texture* tex = sp->getTexture().get();
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
  const Rect shown = shownRect();
  if (shown.size.width <= 0 || shown.size.height <= 0) return;
  const Size size = sp->getContentSize();
  const Rect& tr = sp->getTextureRect();
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  const float nx0 = shown.getMinX(), nx1 = shown.getMaxX();
  const float ny0 = shown.getMinY(), ny1 = shown.getMaxY();
  // Normalised y runs up, picture rows run down.
  const float u0 = (tr.origin.x + nx0 * tr.size.width) / tw;
  const float u1 = (tr.origin.x + nx1 * tr.size.width) / tw;
  const float vBottom = (tr.origin.y + (1 - ny0) * tr.size.height) / th;
  const float vTop = (tr.origin.y + (1 - ny1) * tr.size.height) / th;
  const Color3B bc = sp->getColor();
  // Tints and opacities multiply on a 0..255 scale: 255 leaves the other factor unchanged, 128
  // with 128 gives 64.
  const Color4B c(static_cast<uint8_t>(color_.r * bc.r / 255),
                  static_cast<uint8_t>(color_.g * bc.g / 255),
                  static_cast<uint8_t>(color_.b * bc.b / 255),
                  static_cast<uint8_t>(opacity * sp->getOpacity() / 255));
  const float x0 = nx0 * size.width, x1 = nx1 * size.width;
  const float y0 = ny0 * size.height, y1 = ny1 * size.height;
  const Vec2 bl = m.apply({x0, y0}), br = m.apply({x1, y0});
  const Vec2 trc = m.apply({x1, y1}), tl = m.apply({x0, y1});
  const Vertex q[4] = {
      {bl.x, bl.y, c, u0, vBottom},
      {br.x, br.y, c, u1, vBottom},
      {trc.x, trc.y, c, u1, vTop},
      {tl.x, tl.y, c, u0, vTop},
  };
  renderer.drawQuads(tex, q, 1, sp->getBlendFunc());
}

}  // namespace eng
