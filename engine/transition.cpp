/*
 * A scene that fades through black from one scene to another. visit shows the outgoing scene until
 * half the duration has passed and the incoming one after that, under a black sheet; update counts
 * the time and finally asks the director to run the incoming scene.
 */
#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/renderer.h"

namespace eng {

TransitionFade* TransitionFade::create(float duration, Scene* next) {
  auto* t = new TransitionFade();
  t->duration_ = std::max(0.0, secondsFromFloat(duration));
  t->in_ = RefPtr<Scene>(next ? next : Scene::create());
  t->autorelease();
  return t;
}

TransitionFade::~TransitionFade() = default;

void TransitionFade::onEnter() {
  Scene::onEnter();
  // The check keeps a scene that is already running from being entered twice.
  if (in_ && !in_->isRunning()) in_->onEnter();
  scheduleUpdate();
}

void TransitionFade::onExit() {
  if (out_ && out_->isRunning()) out_->onExit();
  if (in_ && in_->isRunning()) in_->onExit();
  Scene::onExit();
}

void TransitionFade::cleanup() {
  if (out_) out_->cleanup();
  if (in_) in_->cleanup();
  Scene::cleanup();
  out_.reset();
  in_.reset();
}

RefPtr<Scene> TransitionFade::takeInScene() { return std::move(in_); }

void TransitionFade::update(float dt) {
  if (finished_) return;
  elapsed_ += static_cast<double>(dt);
  if (!spanReached(elapsed_, duration_)) return;
  finished_ = true;
  Director* d = Director::getInstance();
  // Skipped when this transition is no longer the running scene; finished_ is set first, so the
  // request is made at most once.
  if (d->getRunningScene() == this && in_) d->replaceScene(in_.get());
}

void TransitionFade::visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity) {
  // A zero duration counts as complete, which also avoids dividing by zero.
  const double p = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
  Scene* shown = p < 0.5 ? out_.get() : in_.get();
  if (shown) shown->visit(renderer, parentToWorld, parentOpacity);
  // Black over the frame: opaque at the middle, clear at both ends.
  const double dark = p < 0.5 ? p * 2.0 : (1.0 - p) * 2.0;
  // With a duration of 1 s, 0.25 s gives p = 0.25, dark = 0.5 and alpha 128; p = 0.5 gives 255.
  const auto alpha = static_cast<uint8_t>(std::lround(std::clamp(dark, 0.0, 1.0) * 255.0));
  if (alpha == 0) return;
  const Size s = Director::getInstance()->getVisibleSize();
  const Color4B black(0, 0, 0, alpha);
  const Vec2 c[4] = {parentToWorld.apply({0, 0}), parentToWorld.apply({s.width, 0}),
                     parentToWorld.apply({s.width, s.height}), parentToWorld.apply({0, s.height})};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  Vertex v[6];
  for (int i = 0; i < 6; ++i) v[i] = Vertex{c[order[i]].x, c[order[i]].y, black, 0, 0};
  renderer.drawTriangles(nullptr, v, 6, BlendMode::Normal);
}

}  // namespace eng
