// The desktop's board of the ten best free-play runs: score, pilot and its
// level, the date, and the run's recording. Kept in a table of its own in the
// settings database, one transaction a run; the recordings lie in "runs/"
// beside the database, and a run pushed off the board takes its file with it.
// While the settings are in memory only, so is the board.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ScoreEntry {
  long long id = 0;  // the row's id; 0 for an entry not on the board
  int score = 0;
  int pilot = 1;  // 1 the squirrel, 2 the elephant, 3 the lion
  int level = 1;
  std::string date;       // YYYY-MM-DD
  std::string recording;  // the file's name in the runs folder, or empty
};

// A day as the board keeps it: YYYY-MM-DD, with a month and a day that can be.
bool isBoardDate(const std::string& date);

class ScoreBoard {
 public:
  static constexpr int kSize = 10;
  // Hours of play are a few megabytes; a file far larger is no run of ours.
  static constexpr unsigned long long kMaxRecordingBytes = 64ull << 20;
  // The folder beside the database that holds the recordings.
  static constexpr const char* kRunsFolder = "runs";

  static ScoreBoard& shared();

  // Best first; of equal scores the earlier run first. Rows someone else
  // damaged (a pilot or a file name the game never writes) are left out.
  std::vector<ScoreEntry> entries() const;
  // Whether a run with this score enters the board: there is room, or it
  // beats the last entry (an equal score does not push an earlier run off).
  bool wouldEnter(int score) const;

  // Puts a finished run on the board with its recording, or, given the id
  // of the run's entry, raises it (a run goes on after a rebirth). The file
  // is written first, then the row and the removal of the rows pushed off
  // commit in one transaction, then their files go. Returns the entry's id,
  // or 0 when the run does not enter or cannot be stored (`error` says why).
  long long record(long long id, const ScoreEntry& entry, const std::string& recording,
                   std::string* error = nullptr);
  // The same with the recording made as it is written (hours of play need
  // not be held whole): `write` hands it in parts to the sink it is given
  // and returns false if it could not make it all; the run is then not
  // kept. Null: no recording. More than kMaxRecordingBytes is refused.
  using RecordingSink = std::function<bool(const char*, size_t)>;
  using RecordingWriter = std::function<bool(const RecordingSink&)>;
  long long record(long long id, const ScoreEntry& entry, const RecordingWriter& write,
                   std::string* error = nullptr);

  // The recording of an entry; false with `error` set when it is gone.
  bool readRecording(const ScoreEntry& entry, std::string& text, std::string* error) const;
  // The folder the recordings are in, empty while the board is in memory.
  std::string runsFolder() const;
  // The same, made if it is not there yet, for a recording under way to
  // spool into; empty while the board is in memory or it cannot be made.
  std::string runsFolderForRecording() const;
  // Removes files in the runs folder that no entry names (the game was
  // killed between a file and its row, or between a row and a file's end).
  void sweep();

  // Forgets the board kept in memory (tests).
  void clearMemory();

 private:
  // The board while the settings are in memory: rows and recordings here.
  struct Kept {
    ScoreEntry entry;
    std::string recording;
  };
  std::vector<Kept> memory_;
  long long nextMemoryId_ = 1;
};
