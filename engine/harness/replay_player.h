// Plays a replay as the running game's input source, one step at a time, so
// that a window can show it by the clock (or two or four times faster) while
// the player's own hands are off the game. It reads what a recording writes
// and nothing else: a replay is data, and the harness's other commands (a
// screenshot to any file, dumps) are refused.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/harness/harness.h"

namespace eng {

// Applies the "set" lines of a replay's header block to the settings store
// now, as the recorded run started from them; false if one is bad.
bool applyReplaySettings(const std::string& text, const HostHooks& host);

class ReplayPlayer : public InputSource {
 public:
  enum class State { Playing, Ended, Differs, Broken };

  // `text` is a whole replay that scanReplay accepted and whose header block
  // (the header line and its settings) was applied by whoever started the
  // game; the player passes over it. Purchases go to `host.purchase`.
  ReplayPlayer(std::string text, const HostHooks& host);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // Queues what the recording delivered before the coming step. Once the
  // replay has ended, or gone another way than its recording, the director is
  // held so that its last frame stays on the screen.
  void beforeStep() override;

  State state() const { return state_; }
  bool stopped() const { return state_ != State::Playing; }
  // Why it stopped short: "frame 4920: nodes.Player differs from the
  // recording", or a bad line. Empty while it plays or after its end.
  const std::string& message() const { return message_; }
  // The replay's own frames played so far.
  uint64_t frame() const { return Director::getInstance()->getSteps(); }
  // The state's digest when it ended (16 hex digits), else empty.
  const std::string& finalDigest() const { return digest_; }
  // As the headless --replay exits: 0 at the end, 4 when it went another
  // way, 5 for a line no recording writes.
  int exitCode() const;

 private:
  // The next line, or false at the end of the text.
  bool nextLine(std::string& line);
  void stop(State state, const std::string& message);
  // One line; false when the player must wait for steps or has stopped.
  bool play(const std::string& line);

  std::string text_;
  size_t pos_ = 0;
  int lineNo_ = 0;
  bool inHeader_ = true;
  uint64_t wait_ = 0;  // steps still to run before the next line
  HostHooks host_;
  std::ostringstream out_, err_;  // what the harness would have printed
  std::unique_ptr<Harness> harness_;
  State state_ = State::Playing;
  std::string message_;
  std::string digest_;
};

}  // namespace eng
