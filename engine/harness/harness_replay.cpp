// The harness's replay and autopilot commands:
//   digest names NAME...       the parts of the digests that follow
//   digest FRAME HASH PARTS    the state must be this one, at this frame
//   end                        the recording ends: prints the final digest
//   autopilot on|off           the game's autopilot presses for the player
#include <ostream>

#include "engine/director.h"
#include "engine/harness/digest.h"
#include "engine/harness/harness.h"
#include "engine/harness/replay.h"

namespace eng {

// Replaces whatever autopilot is running. The director is given a bare pointer, so the old source
// is taken out of it before being destroyed, and only if the director still holds that one. With
// `on` false or an empty `make`, none is left running.
void Harness::setAutopilot(std::function<std::unique_ptr<InputSource>()> make, bool on) {
  makeAutopilot_ = std::move(make);
  Director* d = Director::getInstance();
  if (autopilot_) {
    autopilot_->letGo();
    if (d->getInputSource() == autopilot_.get()) d->setInputSource(nullptr);
    autopilot_.reset();
  }
  if (on && makeAutopilot_) {
    autopilot_ = makeAutopilot_();
    d->setInputSource(autopilot_.get());
  }
}

// Returns Quit, so lines after "end" are not run; replayEnded_ records that the end line was
// reached.
Harness::Result Harness::replayEnd(int lineNo) {
  (void)lineNo;
  const StateDigest d = digestState();
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["replay"] = "end";
  j["frame"] = Director::getInstance()->getSteps();
  j["digest"] = d.hashHex();
  print(j);
  replayEnded_ = true;
  return Result::Quit;
}

// True means the command was dealt with here and `result` is set, errors included; false leaves
// `result` untouched for the caller to go on.
bool Harness::replayCommand(const std::vector<std::string>& w, int lineNo, Result& result) {
  const std::string& cmd = w[0];
  if (replay_ && replayHeader_) {
    // Read and applied before the game started.
    if (cmd == "set" || (cmd == "replay" && lineNo == 1)) {
      result = Result::Continue;
      return true;
    }
    // The first other line closes the header for good: a later "set" falls through and is left to
    // the caller, so it takes effect at its own frame.
    replayHeader_ = false;
  }
  if (cmd == "replay") {
    result = fail(lineNo, replay_ ? "a second replay header"
                                  : "this is a replay: play it with --replay FILE");
    return true;
  }
  if (cmd == "autopilot") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) {
      result = fail(lineNo, "usage: autopilot on|off");
    } else if (!makeAutopilot_) {
      result = fail(lineNo, "autopilot: this game has none");
    } else {
      // Acts only on a change, so "on" while one is running keeps that autopilot and its state.
      if ((w[1] == "on") != static_cast<bool>(autopilot_))
        setAutopilot(makeAutopilot_, w[1] == "on");
      result = Result::Continue;
    }
    return true;
  }
  if (cmd == "end") {
    result = w.size() == 1 ? replayEnd(lineNo) : fail(lineNo, "usage: end");
    return true;
  }
  if (cmd != "digest") return false;
  if (w.size() >= 2 && w[1] == "names") {
    // Replaces the whole list, which must match the order of the parts in the digests after it.
    digestNames_.assign(w.begin() + 2, w.end());
    result = Result::Continue;
    return true;
  }
  DigestRecord rec;
  std::string error;
  if (!parseDigestWords(w, rec, error)) {
    result = fail(lineNo, error);
    return true;
  }
  const uint64_t frame = Director::getInstance()->getSteps();
  std::string differs;
  // Frames are compared before any hashing: a digest of frame 120 met at frame 118 fails here,
  // whatever the state.
  if (rec.frame != frame) {
    differs = "the recording's digest is of frame " + std::to_string(rec.frame) +
              ": the frames before it do not add up";
  } else {
    const StateDigest live = digestState();
    // The whole hash decides; the parts only help to name what differs.
    if (live.hash != rec.hash) {
      const std::string part = firstDifference(digestNames_, rec.parts, live);
      differs = (part.empty() ? std::string("the state") : part) + " differs from the recording";
    }
  }
  if (differs.empty()) {
    result = Result::Continue;
    return true;
  }
  err_ << "replay:" << lineNo << ": frame " << frame << ": " << differs << '\n';
  err_.flush();
  // Set here rather than through fail(), so the run exits with 4 and not as a script error.
  errorExit_ = kReplayDiffers;
  result = Result::Error;
  return true;
}

}  // namespace eng
