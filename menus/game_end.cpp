#include "menus/game_end.h"

#include "shell/button_sprite.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/tp_sprite.h"

GameEnd* GameEnd::scene() {
  auto* scene = new GameEnd();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void GameEnd::initScene() {
  auto* background = TPSprite::create("ketthucgame.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background, -1);

  backButton_ = ButtonSprite::create("back.png");
  backButton_->setName("backButton");
  eng::Size size = backButton_->getContentSize();
  backButton_->setPosition(480 - size.width / 2 - 10, size.height / 2 + 10);
  backButton_->executeTouchFunction([this] { back(); });
  addChild(backButton_, 1);
}

// The button's own press animation is the only pulse here.
void GameEnd::back() { SceneTable::replaceWithFade(SceneName::kChooseGameType); }

void GameEnd::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["backButton"] = SceneSupport::nodeField(backButton_);
}
