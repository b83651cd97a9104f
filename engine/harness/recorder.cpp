#include "engine/harness/recorder.h"

#include <SDL.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/application.h"
#include "engine/sdl/sdl_input.h"
#include "engine/window_place.h"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

// Exact: the float's own value as the shortest double that reads back as it.
std::string number(float f) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
  return std::string(buf, r.ptr);
}

std::string quoted(const std::string& s) {
  return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One word of a line as the harness splits it: quoted unless it is plain.
std::string word(const std::string& s) {
  bool plain = !s.empty() && s[0] != '#';
  for (unsigned char c : s) plain = plain && c > ' ' && c != '"' && c != 0x7F;
  return plain ? s : quoted(s);
}

std::string digestNamesLine(const std::vector<std::string>& names) {
  std::string line = "digest names";
  for (const std::string& n : names) line += " " + word(n);
  return line;
}

}  // namespace

Recorder::~Recorder() {
  if (attached_) {
    Director::getInstance()->setInputObserver(nullptr);
    Application::setLifecycleWatcher(nullptr);
  }
}

bool Recorder::open(const std::string& path, const ReplayHeader& header, const Json& settings,
                    std::string& error) {
  errno = 0;
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording " + path + " (" + reason() + ")";
    return false;
  }
  path_ = path;
  out_ << header.line() << '\n';
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // Where the recording player's window was is none of the replay's business.
    if (isWindowPlaceKey(it.key())) continue;
    const Json& v = it.value();
    if (v.is_boolean())
      out_ << "set bool " << quoted(it.key()) << (v.get<bool>() ? " true" : " false") << '\n';
    else if (v.is_number_integer())
      out_ << "set int " << quoted(it.key()) << ' ' << v.get<long long>() << '\n';
    else if (v.is_string())
      out_ << "set string " << quoted(it.key()) << ' ' << quoted(v.get<std::string>()) << '\n';
  }
  out_.flush();
  if (out_) return true;
  // A device that takes no bytes (/dev/full, a file of /proc) or a full disk.
  error = "cannot write the recording " + path + " (" + reason() + ")";
  out_.close();
  return false;
}

std::string Recorder::reason() {
  return errno != 0 ? std::strerror(errno) : "the system gave no reason";
}

void Recorder::attach() {
  Director::getInstance()->setInputObserver(this);
  Application::setLifecycleWatcher([this](bool background) { lifecycle(background); });
  attached_ = true;
}

void Recorder::add(uint64_t gap, std::string line) {
  // In gap order; a purchase may go back behind lines of later gaps.
  auto at = pending_.end();
  while (at != pending_.begin() && std::prev(at)->gap > gap) --at;
  pending_.insert(at, Entry{gap, std::move(line)});
}

void Recorder::noteCommand(const std::string& line) { add(gap_, line); }

void Recorder::lifecycle(bool background) { add(gap_, background ? "background" : "foreground"); }

void Recorder::purchaseTakenOver(int a, int b) {
  // The harness lets a result go at the start of the step after its line, and
  // the game takes it over at the start of the one after that. Taken over in
  // step gap_, the line goes two gaps back; between steps gap_ and gap_ + 1, as
  // good as at the start of gap_ + 1, one gap back.
  const uint64_t back = inStep_ ? 2 : 1;
  const uint64_t gap = gap_ >= back ? gap_ - back : 0;
  add(std::max(gap, writtenGap_), "purchase " + std::to_string(a) + " " + std::to_string(b));
}

void Recorder::touchQueued(TouchPhase phase, int, Vec2 p) {
  const char* word = phase == TouchPhase::Began   ? "down"
                     : phase == TouchPhase::Moved ? "move"
                                                  : "up";
  add(gap_, std::string("touch ") + word + " " + number(p.x) + " " + number(p.y));
}

void Recorder::keyQueued(KeyCode code, bool pressed) {
  if (code == KeyCode::KEY_BACK || code == KeyCode::KEY_OTHER) {
    // The game hears these when they are let go; the harness presses and
    // releases at once.
    if (!pressed) add(gap_, code == KeyCode::KEY_BACK ? "key back" : "key other");
    return;
  }
  // The rest are held (the battle's keys and pad): down and up where they
  // happened, by SDL's names, so that the replay goes the same way through
  // the same input.
  const std::string how = pressed ? "down " : "up ";
  if (const SDL_Keycode sym = sdlKeyFor(code); sym != SDLK_UNKNOWN) {
    add(gap_, "key " + how + SDL_GetKeyName(sym));
  } else if (const SDL_GameControllerButton b = padButtonFor(code);
             b != SDL_CONTROLLER_BUTTON_INVALID) {
    add(gap_, "pad " + how + SDL_GameControllerGetStringForButton(b));
  }
}

void Recorder::axisQueued(PadAxis axis, float value) {
  const SDL_GameControllerAxis a = padAxisFor(axis);
  if (a == SDL_CONTROLLER_AXIS_INVALID) return;
  // The harness takes a stick's y as SDL has it, growing downwards.
  const bool y = axis == PadAxis::LEFT_Y || axis == PadAxis::RIGHT_Y;
  add(gap_, std::string("pad axis ") + SDL_GameControllerGetStringForAxis(a) + " " +
                number(y && value != 0 ? -value : value));
}

void Recorder::addDigest(uint64_t gap) {
  const StateDigest d = digestState();
  if (d.names != names_) {
    add(gap, digestNamesLine(d.names));
    names_ = d.names;
  }
  add(gap, "digest " + std::to_string(gap) + " " + d.hashHex() + " " + d.partsHex());
}

void Recorder::stepBegins(uint64_t step) {
  // The gap before this step is over: its state is what the step starts from.
  const uint64_t ended = step - 1;
  if (ended % kDigestEvery == 0) addDigest(ended);
  gap_ = step;
  inStep_ = true;
  // A purchase taken over in this step or later goes into gap step - 2 or later.
  if (step >= 2) flush(step - 2);
}

void Recorder::stepEnds(uint64_t) { inStep_ = false; }

void Recorder::flush(uint64_t upTo) {
  const bool wasGood = static_cast<bool>(out_);
  errno = 0;
  while (!pending_.empty() && pending_.front().gap < upTo) {
    const Entry& e = pending_.front();
    if (e.gap > writtenGap_) {
      out_ << "frames " << (e.gap - writtenGap_) << '\n';
      writtenGap_ = e.gap;
    }
    out_ << e.line << '\n';
    pending_.pop_front();
  }
  if (wasGood && !out_) failure_ = reason();
}

StateDigest Recorder::finish(bool& ok) {
  StateDigest last;
  ok = false;
  if (finished_) return last;
  finished_ = true;
  if (attached_) {
    Director::getInstance()->setInputObserver(nullptr);
    Application::setLifecycleWatcher(nullptr);
    attached_ = false;
  }
  last = digestState();
  if (last.names != names_) add(gap_, digestNamesLine(last.names));
  add(gap_, "digest " + std::to_string(gap_) + " " + last.hashHex() + " " + last.partsHex());
  flush(UINT64_MAX);
  const bool wasGood = static_cast<bool>(out_);
  errno = 0;
  if (gap_ > writtenGap_) out_ << "frames " << (gap_ - writtenGap_) << '\n';
  out_ << "end\n";
  out_.flush();
  out_.close();
  ok = static_cast<bool>(out_);
  if (wasGood && !ok) failure_ = reason();
  return last;
}

}  // namespace eng
