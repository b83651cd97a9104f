// The drag that steers the player, and the exhaust puffs behind it.
#include "battle/game_scene.h"
#include "battle/player.h"
#include "engine/action.h"
#include "engine/event.h"
#include "shell/tp_sprite.h"

bool GameScene::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // Only a touch that starts on the character steers it.
  touching = player->getBoundingBox().containsPoint(touch->getLocation());
  return touching;
}

void GameScene::onTouchMoved(eng::Touch* touch, eng::Event*) {
  // A panel or the buy-item box is open.
  if (dimOverlay->isVisible()) return;
  // The centre jumps onto the finger; nothing keeps it on the screen.
  player->setPosition(touch->getLocation());
}

void GameScene::scheduleAnimateAtAssPlayer(float) {
  const eng::Vec2 p = player->getPosition();
  const eng::Size s = player->getContentSize();

  auto* flame = TPSprite::create("dit.png");
  flame->setPosition(p.x, p.y - s.height / 2 - 5);
  addChild(flame, 0);

  auto* shadow = TPSprite::create("dit.png");
  shadow->setScale(0.7f);
  shadow->setPosition(p.x + 10 + s.width / 2 * 0.7f, p.y - s.height / 2 - s.height / 2 * 0.7f - 40);
  shadow->setColor(eng::Color3B::BLACK);
  shadow->setOpacity(150);
  addChild(shadow, 0);

  // Each puff shrinks away while it falls behind, then goes.
  for (TPSprite* puff : {flame, shadow}) {
    puff->runAction(eng::ScaleTo::create(0.2f, 0));
    puff->runAction(eng::Sequence::create(eng::MoveBy::create(0.2f, eng::Vec2(0, -70)),
                                          eng::RemoveSelf::create()));
  }
}
