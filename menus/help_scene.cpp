/*
 * Shows the help picture; its back button and the back key both end in back(), which starts the
 * fade home.
 */
#include "menus/help_scene.h"

#include "menus/picture_page.h"
#include "shell/button_sprite.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"

HelpScene* HelpScene::scene() {
  auto* scene = new HelpScene();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void HelpScene::initScene() {
  backButton_ = addPictureWithBackButton(this, "helfScene.jpg", [this] { back(); });

  SceneSupport::listenForBackKey(this, [this] { onBackPressed(); });
}

void HelpScene::back() {
  // Runs for the key as well, so the button on screen pulses even when nobody touched it.
  SceneSupport::pulse(backButton_);
  SceneTable::replaceWithFade(SceneName::kHomeScene);
}

void HelpScene::onBackPressed() { back(); }

void HelpScene::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["backButton"] = SceneSupport::nodeField(backButton_);
}
