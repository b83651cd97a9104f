#include "battle/bullet.h"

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
