// The choice between story mode (on to the map) and free play (straight to the
// character scene with map 1).
#pragma once

#include "engine/scene.h"

class ButtonSprite;

class ChooseGameType : public eng::Scene {
 public:
  static ChooseGameType* scene();
  const char* className() const override { return "ChooseGameType"; }

  void initScene();
  void PlayWithStoryLine();
  void PlayFree();
  void back();
  virtual void onBackPressed();

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  ChooseGameType() = default;

 private:
  ButtonSprite* backButton_ = nullptr;
  ButtonSprite* storyButton_ = nullptr;
  ButtonSprite* freeButton_ = nullptr;
};
