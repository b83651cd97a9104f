#include "shell/button_sprite.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/scene.h"
#include "engine/verbose.h"

ButtonSprite* ButtonSprite::create(const std::string& file) {
  auto* button = new ButtonSprite();
  button->initWithFile(file);
  button->autorelease();
  return button;
}

ButtonSprite* ButtonSprite::createWithTexture(std::shared_ptr<eng::Texture> texture) {
  auto* button = new ButtonSprite();
  button->initWithTexture(std::move(texture));
  button->autorelease();
  return button;
}

void ButtonSprite::executeTouchFunction(std::function<void()> callback) {
  callback_ = std::move(callback);
  auto* listener = eng::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<eng::Touch*>& touches, eng::Event*) {
    onTouchesBegan(touches);
  };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  ++listeners_;
}

void ButtonSprite::tap() {
  eng::RefPtr<ButtonSprite> keep(this);
  for (int i = 0; i < listeners_; ++i) press();
}

void ButtonSprite::onEnter() {
  TPSprite::onEnter();
  ring_ = eng::RefPtr<FocusRing>(FocusRing::of(getScene()));
  if (ring_) ring_->buttonEntered(this);
}

void ButtonSprite::onExit() {
  if (ring_) ring_->buttonLeft(this);
  ring_.reset();
  TPSprite::onExit();
}

void ButtonSprite::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
  if (touches.empty()) return;
  eng::Size size = getContentSize();
  float sx = getScaleX();
  float sy = getScaleY();
  eng::Vec2 anchor = getAnchorPoint();

  // The rectangle is scaled by the button's scale while the converted point is
  // already free of it, so a scaled-down button is sensitive in less than its
  // drawn size; the game's layouts expect that.
  eng::Rect hit(-size.width * sx * anchor.x, -size.height * sy * anchor.y, size.width * sx,
                size.height * sy);
  eng::Vec2 p = convertToNodeSpaceAR(touches.front()->getLocation());
  if (!hit.containsPoint(p)) return;
  press();
}

void ButtonSprite::press() {
  const float s = getScale();

  // Only the button, its parent and its grandparent count: a button sits in a
  // panel that sits in the scene, and the panels are what get hidden.
  eng::Node* parent = getParent();
  eng::Node* grandparent = parent ? parent->getParent() : nullptr;
  if (!isVisible()) return;
  if (parent && !parent->isVisible()) return;
  if (grandparent && !grandparent->isVisible()) return;

  eng::AudioEngine::getInstance()->playEffect("button.mp3", false, 1.0f, 0.0f, 1.0f);
  if (!pressReady_) return;
  pressReady_ = false;

  runAction(
      eng::Sequence::create(eng::ScaleTo::create(0.1f, s + 0.1f), eng::ScaleTo::create(0.1f, s)));
  runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                  eng::CallFunc::create([this] { pressReady_ = true; })));

  if (eng::isVerbose())
    std::fprintf(stderr, "pressed: %s\n",
                 getName().empty() ? "a button with no name" : getName().c_str());
  if (!callback_) return;
  // The callback may replace the scene, remove this button or store another
  // callback; keep both alive until it returns.
  eng::RefPtr<ButtonSprite> keep(this);
  std::function<void()> callback = callback_;
  callback();
}

void ButtonSprite::inspectExtra(nlohmann::ordered_json& out) const {
  TPSprite::inspectExtra(out);
  out["pressReady"] = pressReady_;
}
