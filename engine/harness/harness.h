// The automation harness: runs the game frame by frame under a script of
// commands, one a line, and prints what it is asked to as JSON lines.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/parse.h"

namespace eng {

class Node;

// The host application around the game, as far as the harness reaches it.
struct HostHooks {
  // Every host call so far, oldest first, for the "host" line.
  std::function<nlohmann::ordered_json()> calls;
  // The host reports a purchase result; the harness calls it from a thread of
  // its own while the main loop runs the next frame.
  std::function<void(int, int)> purchase;
};

class Harness {
 public:
  // Exit code for a script error.
  static constexpr int kScriptError = 3;
  // One "frames" or "wait" asks for at most a day of game time: a larger count
  // is a typo, not a test, and would run for hours.
  static constexpr long long kMaxFrames = 24LL * 60 * 60 * 60;
  // Longer lines are refused rather than read into memory without end.
  static constexpr size_t kMaxLineBytes = 1u << 20;

  Harness(const HostHooks& host, std::ostream& out, std::ostream& err);
  // Waits for the host's thread to hand over what it still holds.
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs the script to its end or to "quit". Returns 0, or kScriptError after
  // printing "script:LINE: message" on err.
  int run(std::istream& script);

  enum class Result { Continue, Quit, Error };
  // One line of script (lineNo for messages).
  Result execute(const std::string& line, int lineNo);
  // Lowers the most frames one command may run (the fuzz targets keep every
  // input short).
  void setFrameLimit(long long frames) { frameLimit_ = frames; }
  // Lets the host's thread hand over every purchase still waiting, and joins it.
  // run() does this at its end.
  void finishHost();

  // The front-most visible push button of the running scene named `name` (node
  // name or picture file), or null.
  static Node* findButton(const std::string& name);

 private:
  Result fail(int lineNo, const std::string& message);
  void print(const nlohmann::ordered_json& j);
  void advance(long long frames);
  void tap(float x, float y);

  // The host's thread and the purchases it has still to hand over.
  struct HostThread;

  const HostHooks& host_;
  std::ostream& out_;
  std::ostream& err_;
  std::shared_ptr<HostThread> hostThread_;
  long long frameLimit_ = kMaxFrames;
};

}  // namespace eng
