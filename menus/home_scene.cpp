/*
 * Builds the title screen around the play button and passes presses on to other scenes or to the
 * host. initScene lays out the buttons and picks the sound button's picture from
 * Settings::soundPermiss, the stored switch that configSound later flips. The back key is wired
 * apart from the buttons, in registryBackPressed.
 */
#include "menus/home_scene.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "shell/button_sprite.h"
#include "shell/scene_table.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "shell/tp_sprite.h"

HomeScene* HomeScene::scene() {
  auto* scene = new HomeScene();
  scene->initScene();
  // initScene does not listen for the back key, so a home scene made without this call would not
  // react to it.
  scene->registryBackPressed();
  scene->autorelease();
  return scene;
}

void HomeScene::initScene() {
  // ChooseGameType hides the ad again when it is built, so the ad follows the scene being set up.
  TAVIKJniHelper::showAdmob();

  auto* background = TPSprite::create("home.jpg");
  background->setName("background");
  background->setPosition(240, 400);
  addChild(background, -1);

  playButton_ = ButtonSprite::create("play.png");
  playButton_->setName("playButton");
  playButton_->setPosition(240, 130);
  playButton_->executeTouchFunction([this] { playGame(); });
  playButton_->setFocusFirst(true);
  addChild(playButton_, 1);
  eng::Vec2 play = playButton_->getPosition();
  float playH = playButton_->getContentSize().height;

  otherGameButton_ = ButtonSprite::create("otherGame.png");
  otherGameButton_->setName("otherGameButton");
  eng::Size other = otherGameButton_->getContentSize();
  // This row and the sound and help row lie equally far above and below the play button. With a
  // play button 100 high and this one 60 high, this row is at 130 + 50 + 30 - 20 = 190 and the
  // other at 130 - 50 - 30 + 20 = 70.
  otherGameButton_->setPosition(other.width / 2 + 5, play.y + playH / 2 + other.height / 2 - 20);
  otherGameButton_->executeTouchFunction([this] { moreGame(); });
  addChild(otherGameButton_, 1);

  topButton_ = ButtonSprite::create("top.png");
  topButton_->setName("topButton");
  topButton_->setPosition(480 - topButton_->getContentSize().width / 2 - 5,
                          otherGameButton_->getPositionY());
  topButton_->executeTouchFunction([this] { Rate(); });
  addChild(topButton_, 1);

  if (Settings::soundPermiss.get()) {
    auto* audio = eng::AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(1.0f);
    audio->playBackgroundMusic("bg0.mp3", true);
    soundButton_ = ButtonSprite::create("soundOn.png");
  } else {
    soundButton_ = ButtonSprite::create("soundOff.png");
  }
  soundButton_->setName("soundButton");
  // The x uses this button's own width, but the y uses the other-games button's height, which
  // keeps the two rows even around the play button.
  soundButton_->setPosition(soundButton_->getContentSize().width / 2 + 5,
                            play.y - playH / 2 - other.height / 2 + 20);
  soundButton_->executeTouchFunction([this] { configSound(); });
  addChild(soundButton_, 1);

  helpButton_ = ButtonSprite::create("helf.png");
  helpButton_->setName("helpButton");
  helpButton_->setPosition(480 - helpButton_->getContentSize().width / 2 - 5,
                           soundButton_->getPositionY());
  helpButton_->executeTouchFunction([this] { help(); });
  addChild(helpButton_, 1);
}

void HomeScene::registryBackPressed() {
  listenForKeyRelease([this](eng::KeyCode key, eng::Event* event) { onBackPressed(key, event); });
}

// The listener passes on whichever key was released, so the check here keeps other keys from
// opening the dialog.
void HomeScene::onBackPressed(eng::KeyCode key, eng::Event*) {
  // Only the host's dialog may quit the game.
  if (key == eng::KeyCode::KEY_BACK) TAVIKJniHelper::showDialog();
}

void HomeScene::playSound(const std::string&) {}

void HomeScene::playGame() { SceneTable::replaceWithFade(SceneName::kChooseGameType); }

void HomeScene::help() { SceneTable::replaceWithFade(SceneName::kHelpScene); }

void HomeScene::moreGame() { TAVIKJniHelper::moreGame(); }

void HomeScene::Rate() { TAVIKJniHelper::showTop(); }

void HomeScene::configSound() {
  // Read once, before anything changes, so the volume, the picture and the stored value agree: a
  // press while it is true sets volume 0, shows soundOff.png and stores false. The pictures are
  // the same two that initScene chooses from.
  bool on = Settings::soundPermiss.get();
  if (on) {
    eng::AudioEngine::getInstance()->setBackgroundMusicVolume(0.0f);
    soundButton_->setTexture("soundOff.png");
  } else {
    eng::AudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
    soundButton_->setTexture("soundOn.png");
  }
  Settings::soundPermiss.set(!on);
}

void HomeScene::inspectFields(nlohmann::ordered_json& fields) const {
  EGScene::inspectFields(fields);
  fields["topButton"] = nodeField(topButton_);
  fields["playButton"] = nodeField(playButton_);
  fields["soundButton"] = nodeField(soundButton_);
  fields["otherGameButton"] = nodeField(otherGameButton_);
  fields["helpButton"] = nodeField(helpButton_);
}
