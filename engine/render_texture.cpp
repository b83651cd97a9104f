/*
 * Lets nodes be drawn into a texture that a child sprite then shows. begin() pushes the texture as
 * the renderer's target and end() pops it; drawing_ holds the renderer in between and is null
 * otherwise, which is how the other methods tell whether a pair is open. Where no target can be
 * pushed, clear() writes to the texture's surface instead.
 */
#include "engine/render_texture.h"

#include <SDL.h>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {
constexpr int kMaxTargetSide = 4096;
}

RenderTexture* RenderTexture::create(int w, int h, Renderer* renderer) {
  RenderTexture* rt = new RenderTexture();
  rt->renderer_ = renderer;
  const bool sane = w > 0 && h > 0 && w <= kMaxTargetSide && h <= kMaxTargetSide;
  if (sane) {
    Renderer* r = rt->rendererNow();
    rt->texture_ = r ? r->createTargetTexture(w, h) : nullptr;
    // No renderer (yet): a plain transparent picture; clear() still works on it.
    if (!rt->texture_) rt->texture_ = std::make_shared<Texture>(w, h, std::string());
    // An unusable texture is dropped, so later methods need only test for null.
    if (!rt->texture_->valid()) rt->texture_.reset();
  }
  rt->setContentSize(sane ? Size(static_cast<float>(w), static_cast<float>(h)) : Size());
  rt->setAnchorPoint(Vec2(0.5f, 0.5f));
  rt->sprite_ = Sprite::createWithTexture(rt->texture_);
  rt->sprite_->setPosition(rt->getContentSize().width / 2, rt->getContentSize().height / 2);
  rt->addChild(rt->sprite_);
  rt->autorelease();
  return rt;
}

// Closes a pair left open, while texture_ still exists, so the renderer does not keep a destroyed
// target.
RenderTexture::~RenderTexture() { end(); }

Renderer* RenderTexture::rendererNow() const {
  if (renderer_) return renderer_;
  Director* d = Director::getInstance();
  return d ? d->getRenderer() : nullptr;
}

void RenderTexture::begin() {
  if (drawing_ || !texture_) return;
  Renderer* r = rendererNow();
  // Set only after a successful push, so end() pops exactly what was pushed; a second begin()
  // inside a pair does nothing.
  if (r && r->pushTarget(texture_.get())) drawing_ = r;
}

void RenderTexture::beginWithClear(Color4B c) {
  begin();
  clear(c);
}

void RenderTexture::end() {
  if (!drawing_) return;
  drawing_->popTarget();
  drawing_ = nullptr;
}

void RenderTexture::clear(Color4B c) {
  if (!texture_) return;
  if (drawing_) {
    drawing_->clear(c);
    return;
  }
  // Outside a pair, one is opened just for this fill and closed again.
  begin();
  if (drawing_) {
    drawing_->clear(c);
    end();
    return;
  }
  // No renderer: fill the pixels themselves.
  SDL_Surface* s = texture_->surface();
  if (!s) return;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  texture_->pixelsChanged();
}

void RenderTexture::drawNode(Node* node) {
  if (!drawing_ || !node) return;
  // Starting from identity and full opacity leaves out this node's own transform and opacity.
  node->visit(*drawing_, Affine::identity(), 255);
}

bool RenderTexture::readPixels(std::vector<uint32_t>& rgba, int& w, int& h) const {
  SDL_Surface* s = texture_ ? texture_->surface() : nullptr;
  if (!s) return false;
  w = s->w;
  h = s->h;
  // Widening before the multiplication keeps the product out of int arithmetic.
  rgba.resize(static_cast<size_t>(w) * h);
  // The surface is RGBA32 (bytes r, g, b, a); hand out 0xRRGGBBAA words.
  return SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA8888,
                           rgba.data(), w * 4) == 0;
}

}  // namespace eng
