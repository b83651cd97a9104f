/*
 * Lets the player pick how to play and stores the pick for the screens that follow. scene() makes
 * the object and runs initScene, which places three buttons and ties their presses, and the back
 * key, to the methods below. PlayWithStoryLine and PlayFree both start the fade first and write
 * Settings::gameType after it, while back() leaves the stored type alone.
 */
#include "menus/choose_game_type.h"

#include "engine/action.h"
#include "shell/button_sprite.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

ChooseGameType* ChooseGameType::scene() {
  auto* scene = new ChooseGameType();
  scene->initScene();
  scene->autorelease();
  return scene;
}

void ChooseGameType::initScene() {
  TAVIKJniHelper::hideAdmob();

  auto* background = TPSprite::create("nen_chonkieu.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background);

  freeButton_ = ButtonSprite::create("kieutudo.png");
  freeButton_->setName("freeButton");
  // The slide below adds 590 and takes back 50, so the centre goes from -300 to 290 to 240, the
  // middle of the 480 wide screen.
  freeButton_->setPosition(-300, 300);
  freeButton_->executeTouchFunction([this] { PlayFree(); });
  addChild(freeButton_);

  storyButton_ = ButtonSprite::create("kieuthuong.png");
  storyButton_->setName("storyButton");
  storyButton_->setPosition(780, 580);
  storyButton_->executeTouchFunction([this] { PlayWithStoryLine(); });
  // A new player's road goes through the story.
  storyButton_->setFocusFirst(true);
  addChild(storyButton_);

  // They slide in past their place and settle back; they can be pressed on the way.
  freeButton_->runAction(eng::Sequence::create(eng::MoveBy::create(1.0f, eng::Vec2(590, 0)),
                                               eng::MoveBy::create(0.4f, eng::Vec2(-50, 0))));
  // The mirror of the slide above: 780, 190, 240. A start x and its two moves must change
  // together, or the button no longer rests in the middle.
  storyButton_->runAction(eng::Sequence::create(eng::MoveBy::create(1.0f, eng::Vec2(-590, 0)),
                                                eng::MoveBy::create(0.4f, eng::Vec2(50, 0))));

  backButton_ = ButtonSprite::create("back.png");
  backButton_->setName("backButton");
  float w = backButton_->getContentSize().width;
  // The width serves for both axes: a button 60 wide is centred at (440, 40), which leaves 10 to
  // the right edge.
  backButton_->setPosition(480 - w / 2 - 10, w / 2 + 10);
  backButton_->executeTouchFunction([this] { back(); });
  addChild(backButton_);

  SceneSupport::listenForBackKey(this, [this] { onBackPressed(); });
}

void ChooseGameType::PlayWithStoryLine() {
  // The map screen is built before the type is stored.
  SceneTable::replaceWithFade(SceneName::kChooseMapScene);
  Settings::gameType.set(Settings::kStoryLine);
}

void ChooseGameType::PlayFree() {
  SceneTable::replaceWithFade(SceneName::kChooseCharacterScene, 1);
  Settings::gameType.set(Settings::kPlayFree);
}

void ChooseGameType::back() {
  SceneSupport::pulse(backButton_);
  SceneTable::replaceWithFade(SceneName::kHomeScene);
}

void ChooseGameType::onBackPressed() { back(); }

void ChooseGameType::inspectFields(nlohmann::ordered_json& fields) const {
  eng::Scene::inspectFields(fields);
  fields["backButton"] = SceneSupport::nodeField(backButton_);
  fields["storyButton"] = SceneSupport::nodeField(storyButton_);
  fields["freeButton"] = SceneSupport::nodeField(freeButton_);
}
