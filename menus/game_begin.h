// The loading scene: splash, a bar filling over 4 s, the first-run settings and
// the sound preloads, then a fade to the home scene.
#pragma once

#include "engine/scene.h"

class GameBegin : public eng::Scene {
 public:
  static GameBegin* scene();
  const char* className() const override { return "GameBegin"; }
  void initScene();

  // The bar and the move on take the same time, so the bar is full as the fade begins.
  static constexpr float kLoadSeconds = 4.0f;

 protected:
  GameBegin() = default;
};
