/*
 * Builds the player's sprite with its shadow as a child node, so moving the player carries both.
 */
#include "battle/player.h"

#include <nlohmann/json.hpp>

#include "engine/action.h"

Player* Player::createPlayer(const std::string& file) {
  auto* player = new Player();
  player->initWithFile(file);
  player->autorelease();
  // Comes after initWithFile because the offset is worked out from the player's own content size.
  player->addShadow(file);
  return player;
}

void Player::addShadow(const std::string& file) {
  const float shadowScale = 0.7f;
  auto* shadow = eng::Sprite::create(file);
  shadow->setName("shadow");
  eng::Size own = getContentSize();
  eng::Size pic = shadow->getContentSize();
  shadow->setScale(shadowScale);
  // For a picture 100 wide at scale 1, x is 50 + 10 + 35 = 95, putting the shadow's left edge 10
  // past the centre.
  shadow->setPosition(own.width * getScale() / 2 + 10 + pic.width * shadowScale / 2,
                      -(pic.height / 2) * shadowScale);
  shadow->setColor(eng::Color3B::BLACK);
  shadow->setOpacity(100);
  addChild(shadow);
}

void Player::playerBlink() { runAction(eng::Blink::create(3.0f, 27)); }

void Player::inspectExtra(nlohmann::ordered_json& out) const {
  TPSprite::inspectExtra(out);
  out["blood"] = blood_;
}
