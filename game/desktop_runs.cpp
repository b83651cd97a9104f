/*
 * Passes a battle's score to the recorder, and checks a board entry's recording before a watch
 * session may take the window: it must be readable, scan cleanly and match this program, version
 * and scene table. Each refusal names the picture that tells the player why.
 */
#include "game/desktop_runs.h"

#include "engine/harness/replay.h"
#include "game/run_recording.h"
#include "game/watch_session.h"
#include "shell/scene_table.h"

GameRuns& GameRuns::shared() {
  static GameRuns runs;
  return runs;
}

void GameRuns::keep(const ScoreEntry& entry) { RunRecording::shared().keep(entry); }

bool GameRuns::watch(const ScoreEntry& entry, std::string& notePicture) {
  if (sessionRecorded_) {
    notePicture = "watchRecording.png";
    return false;
  }
  std::string text, error;
  if (!ScoreBoard::shared().readRecording(entry, text, &error)) {
    notePicture = "watchMissing.png";
    return false;
  }
  const eng::ReplayScan scan = eng::scanReplay(text.data(), text.size());
  if (!scan.ok) {
    notePicture = "watchMissing.png";
    return false;
  }
  // Another version plays another game: its recording would go astray at once.
  if (scan.header.program != "pelvaro" || scan.header.version != PELVARO_VERSION ||
      (!scan.header.start.empty() && !SceneTable::has(scan.header.start))) {
    notePicture = "watchOld.png";
    return false;
  }
  // An empty start scene has passed the check above, because the session then begins at
  // kGameBegin.
  WatchSession::startFromBoard(std::move(text), scan.header);
  return true;
}

bool GameRuns::watching() const { return WatchSession::current() != nullptr; }
