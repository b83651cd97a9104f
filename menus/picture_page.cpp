/*
 * Builds the two nodes of a picture page and ties the caller's action to the button's touch.
 */
#include "menus/picture_page.h"

#include "engine/scene.h"
#include "shell/button_sprite.h"
#include "shell/tp_sprite.h"

ButtonSprite* addPictureWithBackButton(eng::Scene* scene, const char* picture,
                                       std::function<void()> onBack) {
  auto* background = TPSprite::create(picture);
  background->setName("background");
  background->setPosition(240, 400);
  scene->addChild(background, -1);

  auto* back = ButtonSprite::create("back.png");
  back->setName("backButton");
  const eng::Size size = back->getContentSize();
  // With a centred anchor this leaves a 10-unit margin: a button 100 wide sits at x 420 and ends
  // at 470.
  back->setPosition(480 - size.width / 2 - 10, size.height / 2 + 10);
  back->executeTouchFunction(std::move(onBack));
  scene->addChild(back, 1);
  return back;
}
