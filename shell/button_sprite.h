// The push button every scene builds its buttons from. It fires on touch-down,
// inside the touch handler, and then ignores presses for 0.2 s.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/tp_sprite.h"

namespace eng {
class Touch;
}

class ButtonSprite : public TPSprite {
 public:
  // Press-ready from the start.
  static ButtonSprite* create(const std::string& file);
  static ButtonSprite* createWithTexture(std::shared_ptr<eng::Texture> texture);

  const char* className() const override { return "ButtonSprite"; }
  bool isPushButton() const override { return true; }

  using TPSprite::setTexture;
  // Swaps the picture but keeps the button's size (sound on/off, buy/play).
  void setTexture(const std::string& file) override { setTextureKeepRect(file); }

  // Stores the callback (replacing any earlier one) and adds one more touch
  // listener; every listener runs the one stored callback.
  void executeTouchFunction(std::function<void()> callback);
  // What a touch on the button does, for a key that stands for it: nothing
  // while it or its panel is hidden, else the click, the 0.2 s lock and the
  // callback.
  void press();

  bool isPressReady() const { return pressReady_; }

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  ButtonSprite() = default;

 private:
  void onTouchesBegan(const std::vector<eng::Touch*>& touches);

  bool pressReady_ = true;
  std::function<void()> callback_;
};
