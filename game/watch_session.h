// A recording played back in the window, in real time, with the watch bar
// over it: pause, 2x, 4x and back. The game runs the recording's own input
// with its own settings in memory (the player's saves stay open and
// untouched) and its own random state; the player's mouse, keys and window
// moments go to the bar. When the game goes another way than the recording
// (another version of it), the frame stays with a note. Back returns to the
// score board, or, for --replay in a window, ends the run.
#pragma once

#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/harness/replay.h"
#include "engine/harness/replay_player.h"
#include "engine/runner/runner.h"
#include "engine/settings_store.h"

class ButtonSprite;
class WatchBar;

class WatchSession : public eng::InputSource, public eng::InputRedirect {
 public:
  // The session running now, or null.
  static WatchSession* current();

  // From the board: the game as it is now gives way to the recording at the
  // start of the next step; back comes back to the board. `text` is a whole
  // replay this build accepted.
  static void startFromBoard(std::string text, const eng::ReplayHeader& header);
  // --replay in the window: the runner has started the recording's game.
  static std::unique_ptr<eng::WindowReplay> startStandalone(std::string text);

  ~WatchSession() override;
  // Ends a session from the board at once (the game ends while it plays).
  static void shutdown();

  void beforeStep() override;
  void touch(eng::TouchPhase phase, int id, eng::Vec2 location) override;
  void key(eng::KeyCode code, bool pressed) override;
  void lifecycle(bool background) override;

  // The bar's controls.
  void togglePause();
  void setSpeed(int speed);  // 1, 2 or 4; the lit button again goes back to 1
  void back();

  bool paused() const { return paused_; }
  int speed() const { return speed_; }
  const eng::ReplayPlayer* player() const { return player_.get(); }

 private:
  enum class Phase { Starting, Playing, Leaving };
  WatchSession(std::string text, const eng::ReplayHeader& header, bool standalone);
  void begin();
  void leave();
  void showState();

  std::string text_;
  eng::ReplayHeader header_;
  bool standalone_;
  Phase phase_ = Phase::Starting;
  std::unique_ptr<eng::ReplayPlayer> player_;
  eng::HostHooks host_;
  // What the game had before: given back on leaving.
  eng::InputSource* before_ = nullptr;
  std::string randomBefore_;
  std::unique_ptr<eng::SettingsStore> standIn_;
  WatchBar* bar_ = nullptr;  // the director's overlay holds it
  bool paused_ = false;
  int speed_ = 1;
  bool shownStopped_ = false;
};
