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

  // The pictures of a character's volley at an upgrade level (1..7): up to
  // level 3 every shot is that level's own; from 4 the centre shot is the
  // heavy one and the sides take level - 3, until at 7 they are heavy too.
  // The battle fires them and the character scene previews them.
  static std::string centrePicture(int character, int level);
  static std::string sidePicture(int character, int level);
  // "Ku%d_bullet%d.png" and "Ku%d_maxDam.png".
  static std::string levelPicture(int character, int level);
  static std::string heavyPicture(int character);

  void setDamage(int damage) { damage_ = damage; }
  int getDamage() const { return damage_; }

  void inspectExtra(nlohmann::ordered_json& out) const override;

 protected:
  Bullet() = default;

 private:
  int damage_ = 0;
};
