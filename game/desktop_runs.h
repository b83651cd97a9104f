// The game's side of the desktop host's runs: free-play battles recorded as
// they are played, and a board entry's recording watched in the window.
#pragma once

#include "shell/desktop_host.h"

class GameRuns : public DesktopRuns {
 public:
  static GameRuns& shared();

  void keep(const ScoreEntry& entry) override;
  bool watch(const ScoreEntry& entry, std::string& notePicture) override;
  bool watching() const override;

  // A --record run: what it writes is the player's own input, which a
  // recording watched would take over, so none is watched meanwhile.
  void setSessionRecorded(bool on) { sessionRecorded_ = on; }

 private:
  bool sessionRecorded_ = false;
};
