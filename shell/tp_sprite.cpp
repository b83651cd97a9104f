/*
 * A sprite with an integer type added, which inspection output shows as well.
 */
#include "shell/tp_sprite.h"

#include <nlohmann/json.hpp>

// The result of the init is not looked at, so a sprite comes back either way.
TPSprite* TPSprite::create(const std::string& file) {
  auto* sprite = new TPSprite();
  sprite->initWithFile(file);
  sprite->autorelease();
  return sprite;
}

TPSprite* TPSprite::createWithTexture(std::shared_ptr<eng::Texture> texture) {
  auto* sprite = new TPSprite();
  sprite->initWithTexture(std::move(texture));
  sprite->autorelease();
  return sprite;
}

bool TPSprite::initWithTexture(std::shared_ptr<eng::Texture> texture) {
  eng::Sprite::initWithTexture(std::move(texture));
  return true;
}

bool TPSprite::initWithTexture(std::shared_ptr<eng::Texture> texture, const eng::Rect& rect) {
  eng::Sprite::initWithTexture(std::move(texture), rect);
  return true;
}

void TPSprite::inspectExtra(nlohmann::ordered_json& out) const {
  // The base class writes first, so "type" follows its fields in the ordered output.
  eng::Sprite::inspectExtra(out);
  out["type"] = type_;
}
