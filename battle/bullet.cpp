/*
 * Builds bullets through the engine's reference counting and maps a character and upgrade level to
 * picture names, with the volley pictures built on the two plain name makers.
 */
#include "battle/bullet.h"

#include "shell/scene_support.h"

#include <nlohmann/json.hpp>

Bullet* Bullet::create(const std::string& file) {
  auto* bullet = new Bullet();
  bullet->initWithFile(file);
  bullet->autorelease();
  return bullet;
}

void Bullet::inspectExtra(nlohmann::ordered_json& out) const {
  TPSprite::inspectExtra(out);
  out["damage"] = damage_;
}

std::string Bullet::levelPicture(int character, int level) {
  return SceneSupport::format("Ku%d_bullet%d.png", character, level);
}

std::string Bullet::heavyPicture(int character) {
  return SceneSupport::format("Ku%d_maxDam.png", character);
}

std::string Bullet::centrePicture(int character, int level) {
  return level <= 3 ? levelPicture(character, level) : heavyPicture(character);
}

// For character 2 at level 5 the centre is Ku2_maxDam.png and the sides are Ku2_bullet2.png.
std::string Bullet::sidePicture(int character, int level) {
  if (level <= 3) return levelPicture(character, level);
  return level >= 7 ? heavyPicture(character) : levelPicture(character, level - 3);
}
