// The story map: a tall strip of ten planets scrolled with a finger. An open
// planet leads to the character scene with its map number; a locked one only
// wobbles. Locks are read once, when the scene is built.
#pragma once

#include <array>
#include <vector>

#include "engine/scene.h"
#include "engine/types.h"
#include "shell/settings_keys.h"

class ButtonSprite;
namespace eng {
class Touch;
}

class ChooseMapScene : public eng::Scene {
 public:
  static constexpr int kMaps = Settings::kMaps;

  static ChooseMapScene* scene();
  const char* className() const override { return "ChooseMapScene"; }

  void initScene();
  void PlanetClicked(eng::Node* node);
  void disableClick(eng::Node* node);
  void back();
  virtual void onBackPressed();

  // The lowest map that is open and not won yet: the keys' first planet.
  static int nextMapToPlay();
  // Scrolls the map so that the planet shows whole (for the keys' focus).
  void keepInView(eng::Node* planet);

  bool onTouchBegan(eng::Touch* touch);
  void onTouchMove(eng::Touch* touch);
  void onTouchEnd(eng::Touch* touch);

  eng::Node* getMap() const { return map_; }
  float getMapHeight() const { return mapHeight_; }

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  ChooseMapScene() = default;

 private:
  ButtonSprite* backButton_ = nullptr;
  // Holds the two strips and the planets; moved to scroll.
  eng::Node* map_ = nullptr;
  float mapHeight_ = 0;
  std::array<eng::Vec2, kMaps> planetPoints_{};
  std::vector<eng::Vec2> planetList_;
};
