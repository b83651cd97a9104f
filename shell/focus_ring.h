// The keyboard's and the gamepad's way through a scene's push buttons. One
// button holds the focus and a ring drawn over everything shows which; the
// arrows, WASD, the d-pad and the left stick move it to the nearest button in
// their direction on screen, and Return, Space or the pad's A press it as a tap
// does. Every scene with a ButtonSprite gets one ring (the first button to
// enter the scene makes it), so a new page needs no code of its own; a scene
// only marks the button that comes first (else the first as the page reads),
// or a button that keys do not reach.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/types.h"

namespace eng {
class Scene;
class Texture;
}  // namespace eng

class ButtonSprite;

enum class FocusMove { Left, Right, Up, Down };

// The keys of a move, in the menus as in the battle: an arrow, WASD, the d-pad.
const std::array<eng::KeyCode, 3>& keysOfMove(FocusMove move);

class FocusRing : public eng::Node {
 public:
  static constexpr const char* kPicture = "focusRing.png";
  // Drawn over everything else of the scene.
  static constexpr int kZ = 1 << 20;

  // The scene's ring, made and added on first use; find never makes one.
  static FocusRing* of(eng::Scene* scene);
  static FocusRing* find(const eng::Scene* scene);

  ~FocusRing() override;
  const char* className() const override { return "FocusRing"; }

  // What a key or the stick does here: true if the ring used it (the scene
  // behind then does not hear the key). Public for tests.
  bool onKey(eng::KeyCode code);
  // The focused button, or null (a battle in play: the keys fly the pilot).
  ButtonSprite* focused() const;
  // The buttons that may take the focus now, in draw order.
  std::vector<ButtonSprite*> candidates() const;

  // Once a frame: drops a focus that went (hidden, under a panel that opened,
  // gone from the scene), finds the one that comes first in its place, shows
  // or hides the ring, reads the stick. True if anything drawn changed.
  bool check();

  void onEnter() override;
  void cleanup() override;
  void draw(eng::Renderer& renderer, const eng::Affine& nodeToWorld, uint8_t opacity) override;

  // ButtonSprite's side: the buttons of the scene, as they enter and leave it.
  void buttonEntered(ButtonSprite* button);
  void buttonLeft(ButtonSprite* button);

 protected:
  FocusRing();

 private:
  struct Look;  // the scene's panels and overlays, once a frame
  Look look() const;
  // Pictures over the whole frame: `node` and what it holds, its parent's
  // frame mapping into the scene's by `parentToScene`.
  void findBackdrops(const eng::Node* node, const eng::Affine& parentToScene, Look& out) const;
  std::vector<ButtonSprite*> candidatesIn(const Look& look) const;
  // Whether buttons pressed by the moves across `move` take those keys (left
  // and right on the character scene): then a button level with the focus is
  // reached by `move` along the row, found by alongRow.
  bool acrossTaken(FocusMove move, const Look& look) const;
  ButtonSprite* alongRow(const ButtonSprite* from, FocusMove move,
                         const std::vector<ButtonSprite*>& candidates) const;
  // In the scene and shown; eligible adds: not covered.
  bool reachable(const ButtonSprite* button) const;
  bool eligible(const ButtonSprite* button, const Look& look) const;
  ButtonSprite* firstOf(const std::vector<ButtonSprite*>& candidates) const;
  ButtonSprite* nearest(const ButtonSprite* from, FocusMove move,
                        const std::vector<ButtonSprite*>& candidates) const;
  // The focus made valid for what the scene shows now; true if it changed.
  bool refresh();
  void focusOn(ButtonSprite* button);
  // A move key or the stick: true if used.
  bool move(FocusMove move);
  bool pressFocused();
  // The first key after a touch only brings the ring back.
  bool comeBack();
  void showFocused();

  eng::Scene* scene_ = nullptr;         // the parent; only a handle
  std::vector<ButtonSprite*> buttons_;  // not retained: each leaves before it goes
  std::shared_ptr<eng::Texture> picture_;
  // The focus a dialog or page covered, back when it is uncovered.
  eng::RefPtr<ButtonSprite> behind_;
  bool stickAtRest_ = false;
  // The engine's change count at the last look (Director::getChangeCount).
  static constexpr uint64_t kNotLooked = ~uint64_t{0};
  uint64_t lookedAt_ = kNotLooked;
};
