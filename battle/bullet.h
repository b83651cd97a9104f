// Any shot, the player's or an enemy's, with the hit points it takes.
#pragma once

#include <string>

#include "shell/tp_sprite.h"

class Bullet : public TPSprite {
 public:
  // A missing picture gives an empty bullet, never null.
  static Bullet* create(const std::string& file);
  ~Bullet() override = default;

  const char* className() const override { return "Bullet"; }

  void setDamage(int damage) { damage_ = damage; }
  int getDamage() const { return damage_; }

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  Bullet() = default;

 private:
  int damage_ = 0;
};
