// The last stop before a battle: packs of bombs and lasers for coins. Building
// it fixes the map the coming battle plays.
#pragma once

#include "shell/eg_scene.h"

class ButtonSprite;
namespace eng {
class Label;
}

class ShopScene : public EGScene {
 public:
  struct Pack {
    int baseY;  // the buy button's bottom edge
    int price;
    int bombs;   // "numberOfItemLeft"
    int lasers;  // "numberOfItemRight"
  };
  static constexpr int kPacks = 4;
  // The pack of buy-button tag 1..4, or null.
  static const Pack* pack(int tag);

  static ShopScene* scene(int mapNumber);
  const char* className() const override { return "ShopScene"; }

  void initScene(int mapNumber);
  void btnBuyClicked(eng::Node* button);
  void back();
  void btnPlayClicked();
  void onBackPressed() override;
  // A completed purchase: the scene base adds it to the stored balance, which
  // is all the shop needs (it shows no balance).

  int getMapNumber() const { return mapNumber_; }

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  ShopScene() = default;

 private:
  int mapNumber_ = 0;
  ButtonSprite* backButton_ = nullptr;
  ButtonSprite* playButton_ = nullptr;
  eng::Label* lastLasersLabel_ = nullptr;
  eng::Label* lastBombsLabel_ = nullptr;
};
