// The push button every scene builds its buttons from. It fires on touch-down,
// inside the touch handler, and then ignores presses for 0.2 s.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "shell/focus_ring.h"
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

  // What a tap on the middle of the button does, for a key that presses it:
  // each of its listeners runs press() (a locked planet clicks twice).
  void tap();

  bool isPressReady() const { return pressReady_; }

  // The keys' focus (shell/focus_ring.h). A button that keys do not reach
  // (the battle's own buttons have keys of their own); the button that takes
  // the focus when its screen or panel opens; a move key that presses this
  // button instead of moving the focus; what to do when the keys bring the
  // focus here (the map scrolls its planet into view).
  void setFocusable(bool on) { focusable_ = on; }
  bool isFocusable() const { return focusable_; }
  void setFocusFirst(bool on) { focusFirst_ = on; }
  bool isFocusFirst() const { return focusFirst_; }
  // A stop aside loses to any other button that way, unless it alone lies
  // straight that way: the map's back button, fixed at the foot of the screen while the
  // planets scroll past it, would otherwise come between two of them.
  void setFocusAside(bool on) { focusAside_ = on; }
  bool isFocusAside() const { return focusAside_; }
  void setPressedByMove(FocusMove move) { pressedByMove_ = move; }
  bool isPressedByMove(FocusMove move) const { return pressedByMove_ == move; }
  // Whether any key reaches it: as a focus stop or by a move.
  bool isReachedByKeys() const { return focusable_ || pressedByMove_.has_value(); }
  void setOnFocus(std::function<void()> fn) { onFocus_ = std::move(fn); }
  void focusArrived() {
    if (onFocus_) onFocus_();
  }

  // Joins the scene's focus ring, making it if it is the first button.
  void onEnter() override;
  void onExit() override;

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  ButtonSprite() = default;

 private:
  void onTouchesBegan(const std::vector<eng::Touch*>& touches);

  bool pressReady_ = true;
  std::function<void()> callback_;
  int listeners_ = 0;
  bool focusable_ = true;
  bool focusFirst_ = false;
  bool focusAside_ = false;
  std::optional<FocusMove> pressedByMove_;
  std::function<void()> onFocus_;
  eng::RefPtr<FocusRing> ring_;
};
