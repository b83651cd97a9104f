// Every free-play battle recorded as it is played, as the replay --record
// would write of it: from the settings and the random generator's state just
// before the battle was built, with the fade it came in with. What is recorded
// goes to a nameless scratch file beside the board's (hours of play would not
// fit in memory). A game over that enters the score board keeps the recording
// so far beside the database; leaving the battle drops it.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/harness/recorder.h"
#include "engine/ref.h"
#include "shell/score_board.h"

namespace eng {
class Scene;
}

class RunRecording {
 public:
  static RunRecording& shared();

  // Around the battle's factory: the settings and the generator's state
  // before it is built (its set-up draws already), then the battle.
  void beforeBattle();
  void battleBuilt(eng::Scene* battle);

  // The battle ended as `entry`: once this step is over, the recording so
  // far goes onto the board with it (or raises the entry this battle has
  // already, after a rebirth).
  void keep(const ScoreEntry& entry);
  // The game took a purchase result over: it goes into the recording.
  void purchaseTakenOver(int a, int b);

  // Stops recording (a recording is watched, the run ends).
  void stop();
  bool recording() const { return tape_ != nullptr; }

 private:
  class Tape;
  void stepBegins();
  void stepEnds();

  bool armed_ = false;
  eng::ReplayHeader header_;
  nlohmann::ordered_json settings_;
  std::unique_ptr<Tape> tape_;
  eng::RefPtr<eng::Scene> battle_;
  bool first_ = true;
  bool keepPending_ = false;
  ScoreEntry pending_;
  long long entryId_ = 0;
  bool cut_ = false;  // the battle goes on, too long to record any more
};
