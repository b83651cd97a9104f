// The title screen: play, other games, leaderboard, sound switch and help; the
// back key asks the host for its quit dialog.
#pragma once

#include "engine/event.h"
#include "shell/eg_scene.h"

class ButtonSprite;

class HomeScene : public EGScene {
 public:
  static HomeScene* scene();
  const char* className() const override { return "HomeScene"; }

  void initScene();
  void registryBackPressed();
  void onBackPressed(eng::KeyCode key, eng::Event* event);
  using EGScene::onBackPressed;

  // The home scene plays no effects of its own; button clicks still sound.
  using EGScene::playSound;
  void playSound(const std::string& file) override;

  void playGame();
  void moreGame();
  void Rate();
  void configSound();
  void help();

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  HomeScene() = default;

 private:
  ButtonSprite* topButton_ = nullptr;
  ButtonSprite* playButton_ = nullptr;
  ButtonSprite* soundButton_ = nullptr;
  ButtonSprite* otherGameButton_ = nullptr;
  ButtonSprite* helpButton_ = nullptr;
};
