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
  // Watches the director, the application's lifecycle and the purchases
  // handed to it through `purchaseWatcher` until finish().
  void attach();

  // A harness command that changes the state without being input ("set",
  // "seed"), written as it stands in the current gap.
  void noteCommand(const std::string& line);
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

 private:
  struct Entry {
    uint64_t gap;
    std::string line;
  };
  void add(uint64_t gap, std::string line);
  void addDigest(uint64_t gap);
  void flush(uint64_t upTo);
  // errno as words, for a write that failed.
  static std::string reason();

  std::ofstream out_;
  std::string failure_;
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
