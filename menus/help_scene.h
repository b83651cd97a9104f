// The help page: one picture and a way back to the home scene.
#pragma once

#include "engine/scene.h"

class ButtonSprite;

class HelpScene : public eng::Scene {
 public:
  static HelpScene* scene();
  const char* className() const override { return "HelpScene"; }

  void initScene();
  void back();
  virtual void onBackPressed();

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  HelpScene() = default;

 private:
  ButtonSprite* backButton_ = nullptr;
};
