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
#include <functional>
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/director.h"
#include "engine/harness/digest.h"
#include "engine/harness/replay.h"

namespace eng {

// A file with no name, open for reading and writing, closed with its owner.
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  // In `folder` (a real folder, never through a link) or, without one or
  // where the file system has no nameless files, the temporary folder.
  bool open(const std::string& folder);
  bool isOpen() const { return fd_ >= 0; }
  bool append(const char* data, size_t size);
  // Its first `size` bytes handed to `to` a part at a time; false if one
  // could not be read or `to` said false.
  bool copyTo(size_t size, const std::function<bool(const char*, size_t)>& to) const;

 private:
  int fd_ = -1;
};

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
  // A run recorded from the middle of a session, written to no file of its
  // own: its frames count from the step after this one, keys and sticks held
  // now are written as pressed at its start, and its first moment has no
  // digest (a fade from the scene before may still show it). Hours of play
  // would not fit in memory, so what is written goes to a nameless file in
  // `scratchFolder` (or the system's temporary folder), which nothing can
  // find and which is gone with the recorder or a killed process; memory
  // only if neither takes it. Call during a step, then attach().
  void beginMidSession(const ReplayHeader& header, const nlohmann::ordered_json& settings,
                       const std::string& scratchFolder = "");
  // The header a snapshot starts with (what the first steps told about it).
  void setHeader(const ReplayHeader& header) { header_ = header; }
  const ReplayHeader& header() const { return header_; }
  // The run so far as a whole replay that ends here, as finish() would end
  // it; the recording goes on. Between two steps only. Empty once part of
  // it was lost (the scratch file could not be written or read back).
  std::string snapshot(StateDigest* last = nullptr);
  // The same replay handed to `to` in parts (the scratch file's a block at a
  // time), never held whole; false when a snapshot would be empty (nothing
  // handed), or when a part could not be read or `to` said false.
  using Sink = std::function<bool(const char*, size_t)>;
  bool snapshotTo(const Sink& to, StateDigest* last = nullptr);
  // No part of the run was lost: a snapshot can be made.
  bool intact() const { return !lost_; }
  // Mid-session: the bytes a snapshot would hold after its header, and how
  // many of them are held in memory rather than in the scratch file.
  uint64_t bodyBytes() { return spooled_ + bodyBytesInMemory(); }
  uint64_t bodyBytesInMemory() { return static_cast<uint64_t>(memory_.tellp()); }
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
  // Moves the body written so far to the scratch file once it is worth a write.
  void spool();
  // errno as words, for a write that failed.
  static std::string reason();

  std::ofstream file_;
  std::string failure_;
  // A run recorded mid-session: everything after the header block, the part
  // not yet moved to the scratch file.
  std::ostringstream memory_;
  ScratchFile scratch_;
  uint64_t spooled_ = 0;  // bytes in the scratch file
  bool lost_ = false;     // a part of the body could not be kept
  std::ostream* out_ = &file_;
  bool midSession_ = false;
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
