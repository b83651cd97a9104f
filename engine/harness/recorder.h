// Writes a run down as a replay (see replay.h) while it is played, in the
// window or headless. Input is written at the moment it is queued, which is
// the gap between two steps it is delivered after; a purchase result at the
// moment the game takes it over: two gaps before the step it was taken over in,
// or one gap before the step after it when that came between two steps (the
// window in the background), where the harness's "purchase" has to stand for
// the game to take it over at the same moment.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/director.h"
#include "engine/harness/digest.h"
#include "engine/harness/replay.h"

namespace eng {

class Recorder : public InputObserver {
 public:
  // A digest every second of play.
  static constexpr uint64_t kDigestEvery = 60;

  Recorder() = default;
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates `path` and writes the header and the settings the run starts
  // from; false with `error` set when the file cannot be written.
  bool open(const std::string& path, const ReplayHeader& header,
            const nlohmann::ordered_json& settings, std::string& error);
  // A run recorded from the middle of a session, kept in memory: its frames
  // count from the step after this one, keys and sticks held now are written
  // as pressed at its start, and its first moment has no digest (a fade from
  // the scene before may still show it). Call during a step, then attach().
  void beginInMemory(const ReplayHeader& header, const nlohmann::ordered_json& settings);
  // The header a snapshot starts with (what the first steps told about it).
  void setHeader(const ReplayHeader& header) { header_ = header; }
  const ReplayHeader& header() const { return header_; }
  // The run so far as a whole replay that ends here, as finish() would end
  // it; the recording goes on. Between two steps only.
  std::string snapshot(StateDigest* last = nullptr);
  // Watches the director and the application's lifecycle until finish();
  // several recorders may watch at once (a --record run and a free-play
  // battle inside it).
  void attach();

  // A harness command that changes the state without being input ("set",
  // "seed"), written as it stands in the current gap.
  void noteCommand(const std::string& line);
  // The same, to every attached recorder.
  static void noteToAttached(const std::string& line);
  // A line of input at the very start of a run recorded from the middle of a
  // session, for what was so before it (a finger that had come down).
  void noteAtStart(const std::string& line) { add(0, line); }
  void lifecycle(bool background);
  void purchaseTakenOver(int a, int b);

  void stepBegins(uint64_t step) override;
  void stepEnds(uint64_t step) override;
  void touchQueued(TouchPhase phase, int id, Vec2 location) override;
  void keyQueued(KeyCode code, bool pressed) override;
  void axisQueued(PadAxis axis, float value) override;

  // Writes the last digest and the end line, closes the file and stops
  // watching. Returns the last digest. False in `ok` if writing failed.
  StateDigest finish(bool& ok);
  // Why the recording could not be written (the system's reason for the first
  // write that failed), once finish() said so.
  const std::string& failure() const { return failure_; }
  uint64_t frames() const { return gap_; }
  bool isAttached() const { return attached_; }

 private:
  struct Entry {
    uint64_t gap;
    std::string line;
  };
  void add(uint64_t gap, std::string line);
  void addDigest(uint64_t gap);
  void flush(uint64_t upTo);
  void detach();
  // Writes the entries before gap `upTo` to `to`, "frames" lines between.
  static void write(std::ostream& to, std::deque<Entry>& entries, uint64_t& written, uint64_t upTo);
  // The settings block of the header.
  static std::string settingsLines(const nlohmann::ordered_json& settings);
  // Lines for what is held down at the start of a run.
  void addHeld();
  StateDigest digestNow() const { return digestState(frameBase_); }
  // errno as words, for a write that failed.
  static std::string reason();

  std::ofstream file_;
  std::string failure_;
  std::ostringstream memory_;  // a run in memory: everything after the header block
  std::ostream* out_ = &file_;
  bool inMemory_ = false;
  ReplayHeader header_;
  std::string settings_;   // in memory: the header's settings block
  bool based_ = true;      // the step the run counts from is known
  uint64_t stepBase_ = 0;  // the director's steps before the run's first
  uint64_t frameBase_ = 0;
  std::string path_;
  bool attached_ = false;
  bool finished_ = false;
  uint64_t gap_ = 0;  // steps begun so far: the gap input goes into now
  bool inStep_ = false;
  uint64_t writtenGap_ = 0;  // the gap the file has reached
  std::deque<Entry> pending_;
  std::vector<std::string> names_;  // of the last "digest names" line
};

}  // namespace eng
