/*
 * Shows the ending picture and fades to the choice of game type when its back button is pressed.
 */
#include "menus/game_end.h"

#include "menus/picture_page.h"
#include "shell/button_sprite.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"

GameEnd* GameEnd::scene() {
  auto* scene = new GameEnd();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void GameEnd::initScene() {
  // The helper returns the back button; the pointer is kept just so that inspectFields can report
  // it.
  backButton_ = addPictureWithBackButton(this, "ketthucgame.jpg", [this] { back(); });
}

// The button's own press animation is the only pulse here.
void GameEnd::back() { SceneTable::replaceWithFade(SceneName::kChooseGameType); }

void GameEnd::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["backButton"] = SceneSupport::nodeField(backButton_);
}
