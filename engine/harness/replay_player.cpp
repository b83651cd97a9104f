/*
 * Plays a recorded run back through the game, step by step. applyReplaySettings puts the stored
 * settings in place, and ReplayPlayer then passes over those lines. beforeStep either counts down
 * frames still to wait or feeds lines to play until a "frames" line uses up the step or the run
 * stops. Pad and purchase lines go to the director, other recorded commands through a Harness in
 * replay mode. Whatever ends the run goes through stop, which keeps the outcome and holds the
 * director.
 */
#include "engine/harness/replay_player.h"

#include <SDL.h>

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/harness/digest.h"
#include "engine/harness/replay.h"
#include "engine/parse.h"
#include "engine/sdl/sdl_input.h"

namespace eng {

namespace {

// Plain splitting is enough here: a line that may carry quoted values is handed to the harness
// whole, not as these words.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The key code a pad button's SDL name stands for, KEY_NONE if none.
KeyCode padKey(const std::string& name) {
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  if (b == SDL_CONTROLLER_BUTTON_INVALID) return KeyCode::KEY_NONE;
  // Inverts padButtonFor by trying the key codes in enum order, so the mapping itself is kept in
  // one place.
  for (int c = static_cast<int>(KeyCode::KEY_BACK);
       c <= static_cast<int>(KeyCode::KEY_PAD_DPAD_RIGHT); ++c) {
    if (padButtonFor(static_cast<KeyCode>(c)) == b) return static_cast<KeyCode>(c);
  }
  return KeyCode::KEY_NONE;
}

PadAxis padAxis(const std::string& name) {
  const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
  for (int i = 0; i < static_cast<int>(PadAxis::COUNT); ++i) {
    if (a != SDL_CONTROLLER_AXIS_INVALID && padAxisFor(static_cast<PadAxis>(i)) == a)
      return static_cast<PadAxis>(i);
  }
  return PadAxis::COUNT;
}

}  // namespace

// Runs the "set" lines through a temporary Harness whose normal output is dropped. On a failure
// its error text is printed, and the settings before the bad line have already been run.
bool applyReplaySettings(const std::string& text, const HostHooks& host) {
  std::ostringstream quiet;
  std::ostringstream errors;
  Harness setter(host, quiet, errors);
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (lineNo == 1) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    // The first other command ends the block; a later "set" belongs to the run and is left to
    // play.
    if (line.compare(i, 4, "set ") != 0) break;
    if (setter.execute(line, lineNo) != Harness::Result::Continue) {
      std::fprintf(stderr, "%s", errors.str().c_str());
      return false;
    }
  }
  return true;
}

ReplayPlayer::ReplayPlayer(std::string text, const HostHooks& host)
    : text_(std::move(text)), host_(host) {
  // Keys go straight to the director (no window between), as recorded.
  harness_ = std::make_unique<Harness>(host_, out_, err_);
  harness_->setReplay(true);
}

ReplayPlayer::~ReplayPlayer() = default;

int ReplayPlayer::exitCode() const {
  switch (state_) {
    case State::Differs:
      return Harness::kReplayDiffers;
    case State::Broken:
      return Harness::kBadReplay;
    default:
      return 0;
  }
}

bool ReplayPlayer::nextLine(std::string& line) {
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find('\n', pos_);
  if (end == std::string::npos) end = text_.size();
  line.assign(text_, pos_, end - pos_);
  pos_ = end + 1;
  ++lineNo_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void ReplayPlayer::stop(State state, const std::string& message) {
  state_ = state;
  message_ = message;
  if (state == State::Ended) digest_ = digestState().hashHex();
  Director::getInstance()->setHeld(true);
}

// Meant to be called once for each step, since wait_ counts calls. After a stop it sets the hold
// again each time.
void ReplayPlayer::beforeStep() {
  if (stopped()) {
    Director::getInstance()->setHeld(true);
    return;
  }
  if (wait_ > 0) {
    --wait_;
    return;
  }
  std::string line;
  // Several inputs may share a frame, so lines are played until play returns false, on a "frames"
  // line above 0 or a stop. Running out of lines means that no end line came.
  while (nextLine(line)) {
    if (!play(line)) return;
  }
  if (!stopped())
    stop(State::Broken, "line " + std::to_string(lineNo_) + ": the replay is cut short");
}

bool ReplayPlayer::play(const std::string& line) {
  const std::vector<std::string> w = words(line);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string where = "line " + std::to_string(lineNo_) + ": ";
  const std::string& cmd = w[0];
  if (inHeader_ && (lineNo_ == 1 || cmd == "set")) return true;  // applied already
  inHeader_ = false;

  if (cmd == "frames") {
    long long n = 0;
    if (w.size() != 2 || !parseInt(w[1], 0, LLONG_MAX, n)) {
      stop(State::Broken, where + "bad frames line");
      return false;
    }
    // Zero frames take no step, and returning here keeps the subtraction below from wrapping
    // round. With "frames 12" wait_ becomes 11: this call and the next 11 each give a step, and
    // the one after reads on.
    if (n == 0) return true;
    // This step is the first of them.
    wait_ = static_cast<uint64_t>(n) - 1;
    return false;
  }
  if (cmd == "pad") {
    // Straight to the director, as the window's pad delivered it.
    Director* d = Director::getInstance();
    double v = 0;
    if (w.size() == 3 && (w[1] == "down" || w[1] == "up") && padKey(w[2]) != KeyCode::KEY_NONE) {
      d->queueKey(padKey(w[2]), w[1] == "down");
      return true;
    }
    if (w.size() == 4 && w[1] == "axis" && padAxis(w[2]) != PadAxis::COUNT &&
        parseNumber(w[3], v) && padAxisValueInRange(w[2], v)) {
      const PadAxis axis = padAxis(w[2]);
      // Written as SDL has a stick's y, growing downwards.
      const bool y = axis == PadAxis::LEFT_Y || axis == PadAxis::RIGHT_Y;
      // Turned round for the director: a lefty of 0.5 is queued as -0.5. Zero is left alone so
      // that it does not become -0.
      d->queueAxis(axis, static_cast<float>(y && v != 0 ? -v : v));
      return true;
    }
    stop(State::Broken, where + "bad pad line");
    return false;
  }
  if (cmd == "purchase") {
    long long a = 0, b = 0;
    if (w.size() != 3 || !parseInt(w[1], INT_MIN, INT_MAX, a) ||
        !parseInt(w[2], INT_MIN, INT_MAX, b)) {
      stop(State::Broken, where + "bad purchase line");
      return false;
    }
    // The host hands it over during the coming step, the game takes it over
    // at the start of the one after, as under the harness.
    if (host_.purchase) {
      // Copied so that the task holds its own hook and does not depend on this object when it
      // runs.
      auto purchase = host_.purchase;
      Director::getInstance()->runOnMainThread(
          [purchase, a, b] { purchase(static_cast<int>(a), static_cast<int>(b)); });
    }
    return true;
  }
  // Only what a recording writes; a replay is no script.
  static const char* const kRecorded[] = {"touch", "key",  "background", "foreground", "set",
                                          "seed",  "date", "digest",     "end"};
  bool known = false;
  for (const char* k : kRecorded) known = known || cmd == k;
  if (!known) {
    stop(State::Broken, where + "\"" + cmd.substr(0, 40) + "\" is nothing a recording writes");
    return false;
  }
  const Harness::Result r = harness_->execute(line, lineNo_);
  if (r == Harness::Result::Quit) {
    stop(State::Ended, "");
    return false;
  }
  if (r == Harness::Result::Error) {
    // "replay:LINE: frame N: ... differs" or "script:LINE: message".
    std::string message = err_.str();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // The first colon with a space behind it ends the prefix: "replay:57: frame 600: ..." becomes
    // "frame 600: ...".
    const size_t cut = message.find(": ");
    if (cut != std::string::npos) message = message.substr(cut + 2);
    stop(harness_->errorExit() == Harness::kReplayDiffers ? State::Differs : State::Broken,
         message);
    return false;
  }
  return true;
}

}  // namespace eng
