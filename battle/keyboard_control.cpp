// The keyboard and the gamepad in the battle, beside the drag: arrows, WASD, the
// d-pad or the left stick move the player at a steady speed; B and L (the pad's
// A and X) press the bomb and laser buttons, P (Start) the pause button. The back
// key (Escape, the pad's B) is the scene's own. While a panel shows, its
// buttons have the keys' focus (shell/focus_ring.h), which takes the pad's A.
#include <algorithm>
#include <cmath>

#include "battle/game_scene.h"
#include "battle/player.h"
#include "engine/director.h"
#include "engine/event.h"
#include "shell/button_sprite.h"
#include "shell/focus_ring.h"

namespace {

// Units a frame: the width of the field in a second.
constexpr float kSpeed = 8.0f;
// A stick at rest is seldom quite at 0.
constexpr float kStickDeadZone = 0.3f;

float held(FocusMove move) {
  eng::Director* d = eng::Director::getInstance();
  const auto& keys = keysOfMove(move);
  return std::any_of(keys.begin(), keys.end(), [d](eng::KeyCode c) { return d->isKeyPressed(c); })
             ? 1.0f
             : 0.0f;
}

}  // namespace

void GameScene::initKeyboardControl() {
  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](eng::KeyCode code, eng::Event*) { onControlKey(code); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                             this);
}

void GameScene::onControlKey(eng::KeyCode code) {
  using K = eng::KeyCode;
  // As the finger presses them: on the way down.
  if (code == K::KEY_B || code == K::KEY_PAD_A)
    bombButton->press();
  else if (code == K::KEY_L || code == K::KEY_PAD_X)
    laserButton->press();
  else if (code == K::KEY_P || code == K::KEY_PAD_START)
    pauseButton->press();
}

void GameScene::keyboardStep() {
  float dx = held(FocusMove::Right) - held(FocusMove::Left);
  float dy = held(FocusMove::Up) - held(FocusMove::Down);
  eng::Director* d = eng::Director::getInstance();
  const float sx = d->getAxis(eng::PadAxis::LEFT_X), sy = d->getAxis(eng::PadAxis::LEFT_Y);
  if (std::hypot(sx, sy) > kStickDeadZone) {
    dx += sx;
    dy += sy;
  }
  const float len = std::hypot(dx, dy);
  // Still, or a panel or the buy-item box is open (as for the drag). The box
  // may stay after the back key resumed the battle: the keys are its
  // buttons' until it closes.
  if (len < 1e-3f || dimOverlay->isVisible() || buyItemBox->isVisible()) return;
  const eng::Size s = player->getContentSize();
  const eng::Vec2 p = player->getPosition();
  // The same speed in every direction. The keys take the ship no further out
  // of view than it is (it flies in from below the edge).
  auto step = [](float at, float by, float lo, float hi) {
    const float to = at + by;
    if (by < 0) return std::max(to, std::min(at, lo));
    return std::min(to, std::max(at, hi));
  };
  player->setPosition(step(p.x, dx / len * kSpeed, s.width / 2, 480 - s.width / 2),
                      step(p.y, dy / len * kSpeed, s.height / 2, 800 - s.height / 2));
}
