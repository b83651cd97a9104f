// The character the player flies: its hit points and a soft shadow.
#pragma once

#include <string>

#include "shell/tp_sprite.h"

class Player : public TPSprite {
 public:
  // The picture, then its shadow from the same picture.
  static Player* createPlayer(const std::string& file);
  ~Player() override = default;

  const char* className() const override { return "Player"; }

  // A black, see-through copy of the picture, right of the centre and below
  // the bottom edge.
  void addShadow(const std::string& file);
  // 27 blinks over 3 s, as the player enters the battle.
  void playerBlink();

  void setBlood(float blood) { blood_ = blood; }
  float getBlood() const { return blood_; }

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  Player() = default;

 private:
  float blood_ = 0;
};
