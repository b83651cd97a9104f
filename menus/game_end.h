// The ending picture after the last story map. Only its back button leaves it:
// the back key does nothing here.
#pragma once

#include "engine/scene.h"

class ButtonSprite;

class GameEnd : public eng::Scene {
 public:
  static GameEnd* scene();
  const char* className() const override { return "GameEnd"; }

  void initScene();
  void back();

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  GameEnd() = default;

 private:
  ButtonSprite* backButton_ = nullptr;
};
