/*
 * Measures each button's picture to place it by its centre, wires up the given callbacks and
 * returns both buttons so the caller can go on adjusting them.
 */
#include "economy/back_and_play.h"

#include <utility>

#include "shell/button_sprite.h"

BackAndPlay addBackAndPlay(eng::Node* scene, float lift, std::function<void()> onBack,
                           std::function<void()> onPlay) {
  auto* back = ButtonSprite::create("back.png");
  back->setName("backButton");
  const eng::Size backSize = back->getContentSize();
  back->setPosition(backSize.width / 2 + 10, backSize.height / 2 + lift);
  back->executeTouchFunction(std::move(onBack));
  scene->addChild(back);
  auto* play = ButtonSprite::create("btnchoi.png");
  play->setName("playButton");
  // Takes the back button's centre height, so `lift` moves both buttons.
  play->setPosition(480 - play->getContentSize().width / 2 - 20, back->getPositionY());
  play->executeTouchFunction(std::move(onPlay));
  scene->addChild(play);
  return {back, play};
}
