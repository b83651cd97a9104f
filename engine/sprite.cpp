/*
 * Draws a rectangle cut from a texture as a single quad. Files load through the shared
 * TextureCache and, except in setTextureKeepRect, a new texture ends in setTextureRect, which
 * copies the rectangle's size into the content size. draw takes corner positions from the content
 * size and texture coordinates from the rectangle, so a content size changed afterwards stretches
 * the picture. A failed load leaves a null texture, which draw skips.
 */
#include "engine/sprite.h"

#include <utility>

#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {
// All of the picture, or nothing when there is none.
Rect wholeOf(const Texture* texture) {
  return texture ? Rect(0, 0, static_cast<float>(texture->width()),
                        static_cast<float>(texture->height()))
                 : Rect();
}
}  // namespace

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create(const std::string& file) {
  Sprite* s = new Sprite();
  s->initWithFile(file);
  s->autorelease();
  return s;
}

Sprite* Sprite::create() {
  Sprite* s = new Sprite();
  s->autorelease();
  return s;
}

Sprite* Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
  Sprite* s = new Sprite();
  s->initWithTexture(std::move(texture));
  s->autorelease();
  return s;
}

bool Sprite::initWithFile(const std::string& file) {
  const bool ok = initWithTexture(TextureCache::getInstance()->addImage(file));
  picture_ = file;  // the name asked for, even when it could not be loaded
  return ok;
}

bool Sprite::initWithTexture(std::shared_ptr<Texture> texture) {
  // Measured before the move, which leaves `texture` null for any later read.
  const Rect whole = wholeOf(texture.get());
  return initWithTexture(std::move(texture), whole);
}

bool Sprite::initWithTexture(std::shared_ptr<Texture> texture, const Rect& rect) {
  texture_ = std::move(texture);
  picture_ = texture_ ? texture_->path() : std::string();
  setTextureRect(texture_ ? rect : Rect());
  return texture_ != nullptr;
}

void Sprite::setTexture(const std::string& file) {
  setTexture(TextureCache::getInstance()->addImage(file));
  // Replaces the path stored by the overload, which is empty after a failed load, with the name
  // asked for.
  picture_ = file;
}

// draw divides the kept rectangle by the new picture's size, so 32 pixels from x 0 span half of a
// 64 wide picture.
void Sprite::setTextureKeepRect(const std::string& file) {
  picture_ = file;
  texture_ = TextureCache::getInstance()->addImage(file);
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  picture_ = texture_ ? texture_->path() : std::string();
  setTextureRect(wholeOf(texture_.get()));
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const Affine& m, uint8_t opacity) {
  if (!texture_ || opacity == 0) return;
  const float tw = static_cast<float>(texture_->width());
  const float th = static_cast<float>(texture_->height());
  if (tw <= 0 || th <= 0) return;
  const float w = contentSize_.width, h = contentSize_.height;
  if (w == 0 || h == 0) return;
  // Pixels to fractions of the texture: x 64 and width 32 in a 256 wide one give u0 = 0.25 and u1
  // = 0.375.
  float u0 = rect_.origin.x / tw, u1 = (rect_.origin.x + rect_.size.width) / tw;
  float v0 = rect_.origin.y / th, v1 = (rect_.origin.y + rect_.size.height) / th;  // v0 top
  // Flipping swaps coordinates only; the corners stay where they are.
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(v0, v1);
  const Color4B c(color_.r, color_.g, color_.b, opacity);
  // Corners of (0,0)-(w,h) through m: origin, then the two edge vectors.
  const float ox = m.tx, oy = m.ty;
  const float xx = m.a * w, xy = m.b * w, yx = m.c * h, yy = m.d * h;
  // v1, the rectangle's bottom edge unless flipped, goes to the corners at local y = 0.
  const Vertex q[4] = {
      {ox, oy, c, u0, v1},
      {ox + xx, oy + xy, c, u1, v1},
      {ox + xx + yx, oy + xy + yy, c, u1, v0},
      {ox + yx, oy + yy, c, u0, v0},
  };
  renderer.drawQuads(texture_.get(), q, 1, blend_);
}

}  // namespace eng
