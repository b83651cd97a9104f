#include "menus/help_scene.h"

#include "shell/button_sprite.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/tp_sprite.h"

HelpScene* HelpScene::scene() {
  auto* scene = new HelpScene();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void HelpScene::initScene() {
  auto* background = TPSprite::create("helfScene.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background, -1);

  backButton_ = ButtonSprite::create("back.png");
  backButton_->setName("backButton");
  eng::Size size = backButton_->getContentSize();
  backButton_->setPosition(480 - size.width / 2 - 10, size.height / 2 + 10);
  backButton_->executeTouchFunction([this] { back(); });
  addChild(backButton_, 1);

  SceneSupport::listenForBackKey(this, [this] { onBackPressed(); });
}

void HelpScene::back() {
  SceneSupport::pulse(backButton_);
  SceneTable::replaceWithFade(SceneName::kHomeScene);
}

void HelpScene::onBackPressed() { back(); }

void HelpScene::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["backButton"] = SceneSupport::nodeField(backButton_);
}
