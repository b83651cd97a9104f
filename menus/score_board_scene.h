// The desktop's score board: the ten best free-play runs, best first, each
// with its pilot and level, its date and a button that plays its recording
// back. A new player sees a word on how runs get here. The back key and the
// back button return to the home scene.
#pragma once

#include <vector>

#include "shell/eg_scene.h"
#include "shell/score_board.h"

class ButtonSprite;

class ScoreBoardScene : public EGScene {
 public:
  static ScoreBoardScene* scene();
  const char* className() const override { return "ScoreBoardScene"; }

  void initScene();
  void onBackPressed() override;
  void back();
  // Plays the recording of the entry in row `row` (from 1).
  void watch(int row);

  // The layout: rows from the top down, the columns' x (repeated in
  // assets/ui/layout.txt, which the background is drawn from).
  static constexpr float kFirstRowY = 635;
  static constexpr float kRowStep = 56;
  static constexpr float kRankX = 32;
  static constexpr float kPilotX = 78;
  static constexpr float kLevelX = 138;
  static constexpr float kScoreRight = 262;
  static constexpr float kDateX = 336;
  static constexpr float kWatchX = 440;

  void inspectFields(nlohmann::ordered_json& fields) const override;

 protected:
  ScoreBoardScene() = default;

 private:
  std::vector<ScoreEntry> entries_;
  ButtonSprite* backButton_ = nullptr;
};
