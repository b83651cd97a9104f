// The automation harness: runs the game frame by frame under a script of
// commands, one a line, and prints what it is asked to as JSON lines.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/parse.h"

namespace eng {

class InputSource;
class Node;
class Recorder;
class SdlInput;
class SdlView;
class VirtualPad;

// The host application around the game, as far as the harness reaches it.
struct HostHooks {
  // Every host call so far, oldest first, for the "host" line.
  std::function<nlohmann::ordered_json()> calls;
  // The host reports a purchase result; the harness calls it from a thread of
  // its own while the main loop runs the next frame.
  std::function<void(int, int)> purchase;
  // Hands over a watcher that the game calls on the main loop each time it
  // takes over a purchase result (a recording of the run); null to stop.
  std::function<void(std::function<void(int, int)>)> watchPurchases;
  // The run is under a script (called as it starts): the host launches
  // nothing outside the game and dates what it dates (a score board's runs)
  // by a fixed date, kFixedDate, so that runs repeat byte for byte.
  std::function<void()> scripted;
  // The script's "date YYYY-MM-DD"; false refuses the date.
  std::function<bool(const std::string&)> setDate;
};

// What the script reaches besides the director, filled in by the platform:
// the input the keys and the pad go through, and the window when there is one.
struct HarnessPort {
  // Keys and pad events go through it as the window's would. Null: the keys
  // go straight to the director and there is no pad.
  SdlInput* input = nullptr;
  // The window of a scripted window run; null when headless.
  SdlView* window = nullptr;
  // Before each frame and after each pad change: what SDL has queued. False
  // once a quit was asked for: the window's close button, or SIGINT or SIGTERM,
  // which SDL turns into a quit event. The run then stops before the next
  // frame, as the window's own loop does, and ends as the game's quit ends it.
  std::function<bool()> pumpEvents;
  // After each frame: the window shows it.
  std::function<void()> showFrame;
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
  // Exit codes of a replay: the game took another path than the recording
  // did; the file is no replay this build can play.
  static constexpr int kReplayDiffers = 4;
  static constexpr int kBadReplay = 5;

  Harness(const HostHooks& host, std::ostream& out, std::ostream& err,
          HarnessPort port = HarnessPort());
  // Waits for the host's thread to hand over what it still holds, and unplugs
  // the virtual pad.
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

  // The front-most visible push button named `name` (node name or picture
  // file): on the director's overlay first, then in the running scene; or null.
  static Node* findButton(const std::string& name);
  // The date a harness run starts with.
  static constexpr const char* kFixedDate = "2000-01-01";

  // Replays and the autopilot (harness_replay.cpp).
  // "set" and "seed" go into the recording as well.
  void setRecorder(Recorder* recorder) { recorder_ = recorder; }
  // Plays a replay whose header the runner has read and applied: the header
  // block is passed over, and the file must reach its end line.
  void setReplay(bool replay) { replay_ = replay; }
  // The exit code the last error calls for (a replay that differs: 4).
  int errorExit() const { return errorExit_; }
  // What "autopilot on" switches on; on from the start with `on`.
  void setAutopilot(std::function<std::unique_ptr<InputSource>()> make, bool on);

 private:
  // The replay's and the autopilot's commands; false for any other command.
  bool replayCommand(const std::vector<std::string>& words, int lineNo, Result& result);
  Result replayEnd(int lineNo);
  Result fail(int lineNo, const std::string& message);
  // A "set" or "seed" line goes into the recordings of the run.
  void noteCommand(const std::string& line);
  void print(const nlohmann::ordered_json& j);
  void advance(long long frames);
  // What SDL has queued, through the port; ends the run on a quit event.
  void pump();
  void tap(float x, float y);
  Result keyCommand(const std::vector<std::string>& w, int lineNo);
  Result padCommand(const std::vector<std::string>& w, int lineNo);
  Result windowCommand(const std::vector<std::string>& w, int lineNo);

  // The host's thread and the purchases it has still to hand over.
  struct HostThread;

  const HostHooks& host_;
  std::ostream& out_;
  std::ostream& err_;
  HarnessPort port_;
  std::unique_ptr<VirtualPad> pad_;
  std::shared_ptr<HostThread> hostThread_;

  Recorder* recorder_ = nullptr;
  bool replay_ = false;
  bool replayHeader_ = true;  // still in the replay's header block
  bool replayEnded_ = false;
  std::vector<std::string> digestNames_;
  int errorExit_ = kScriptError;
  std::function<std::unique_ptr<InputSource>()> makeAutopilot_;
  std::unique_ptr<InputSource> autopilot_;
  long long frameLimit_ = kMaxFrames;
  bool quitAsked_ = false;  // a quit event came through pumpEvents
};

}  // namespace eng
