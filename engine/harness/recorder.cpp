#include "engine/harness/recorder.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/application.h"
#include "engine/file_utils.h"
#include "engine/sdl/sdl_input.h"
#include "engine/window_place.h"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

// The body a mid-session run keeps in memory before it goes to the scratch
// file: under a minute of play with a finger moving every frame.
constexpr std::streamoff kSpoolAt = 64 << 10;

int namelessFileIn(const std::string& folder) {
  if (folder.empty()) return -1;
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
}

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

// Every attached recorder hears the director's steps and input and the
// application's moments through one observer, so that several can record at
// once.
std::vector<Recorder*>& attachedRecorders() {
  // Never destroyed: a recorder may be let go during static destruction.
  static auto* list = new std::vector<Recorder*>();
  return *list;
}

class FanOut : public InputObserver {
 public:
  void stepBegins(uint64_t step) override {
    for (Recorder* r : copy()) r->stepBegins(step);
  }
  void stepEnds(uint64_t step) override {
    for (Recorder* r : copy()) r->stepEnds(step);
  }
  void touchQueued(TouchPhase phase, int id, Vec2 p) override {
    for (Recorder* r : copy()) r->touchQueued(phase, id, p);
  }
  void keyQueued(KeyCode code, bool pressed) override {
    for (Recorder* r : copy()) r->keyQueued(code, pressed);
  }
  void axisQueued(PadAxis axis, float value) override {
    for (Recorder* r : copy()) r->axisQueued(axis, value);
  }

 private:
  // A recorder may be detached by what another one's call led to.
  static std::vector<Recorder*> copy() { return attachedRecorders(); }
};

FanOut& fanOut() {
  static FanOut f;
  return f;
}

}  // namespace

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::open(const std::string& folder) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = namelessFileIn(folder);
  std::error_code ec;
  const std::string temp = std::filesystem::temp_directory_path(ec).string();
  if (fd_ < 0 && !ec) fd_ = namelessFileIn(temp);
  if (fd_ < 0 && !ec) {
    // A file system without nameless files: a name for as long as it takes
    // to take it away.
    std::string name = temp + "/pelvaro-run-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  return fd_ >= 0;
}

bool ScratchFile::append(const char* data, size_t size) {
  // errno stays as the failed write left it: the recorder tells it.
  return FileUtils::writeAll(fd_, data, size) == 0;
}

bool ScratchFile::copyTo(size_t size, const std::function<bool(const char*, size_t)>& to) const {
  std::vector<char> block(std::min<size_t>(size, 64u << 10));
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd_, block.data(), std::min(block.size(), size - done), static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !to(block.data(), static_cast<size_t>(n))) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

Recorder::~Recorder() { detach(); }

void Recorder::detach() {
  if (!attached_) return;
  attached_ = false;
  auto& list = attachedRecorders();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (list.empty()) {
    Director::getInstance()->setInputObserver(nullptr);
    Application::setLifecycleWatcher(nullptr);
  }
}

std::string Recorder::settingsLines(const Json& settings) {
  std::string out;
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // Where the recording player's window was is none of the replay's business.
    if (isWindowPlaceKey(it.key())) continue;
    const Json& v = it.value();
    if (v.is_boolean())
      out += "set bool " + quoted(it.key()) + (v.get<bool>() ? " true" : " false") + '\n';
    else if (v.is_number_integer())
      out += "set int " + quoted(it.key()) + ' ' + std::to_string(v.get<long long>()) + '\n';
    else if (v.is_string())
      out += "set string " + quoted(it.key()) + ' ' + quoted(v.get<std::string>()) + '\n';
  }
  return out;
}

bool Recorder::open(const std::string& path, const ReplayHeader& header, const Json& settings,
                    std::string& error) {
  errno = 0;
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    error = "cannot write the recording " + path + " (" + reason() + ")";
    return false;
  }
  path_ = path;
  header_ = header;
  out_ = &file_;
  file_ << header.line() << '\n' << settingsLines(settings);
  file_.flush();
  if (file_) return true;
  // A device that takes no bytes (/dev/full, a file of /proc) or a full disk.
  error = "cannot write the recording " + path + " (" + reason() + ")";
  file_.close();
  return false;
}

std::string Recorder::reason() {
  return errno != 0 ? std::strerror(errno) : "the system gave no reason";
}

void Recorder::beginMidSession(const ReplayHeader& header, const Json& settings,
                               const std::string& scratchFolder) {
  midSession_ = true;
  out_ = &memory_;
  scratch_.open(scratchFolder);
  header_ = header;
  settings_ = settingsLines(settings);
  // Counted from the next step on; its frame number is not known until then.
  based_ = false;
  addHeld();
}

void Recorder::addHeld() {
  // A key held down across the start is down in the replay from its start.
  Director* d = Director::getInstance();
  for (int c = static_cast<int>(KeyCode::KEY_OTHER) + 1;
       c <= static_cast<int>(KeyCode::KEY_PAD_DPAD_RIGHT); ++c) {
    const auto code = static_cast<KeyCode>(c);
    if (d->isKeyPressed(code)) keyQueued(code, true);
  }
  for (int a = 0; a < static_cast<int>(PadAxis::COUNT); ++a) {
    const auto axis = static_cast<PadAxis>(a);
    if (d->getAxis(axis) != 0) axisQueued(axis, d->getAxis(axis));
  }
}

void Recorder::attach() {
  if (attached_) return;
  auto& list = attachedRecorders();
  list.push_back(this);
  attached_ = true;
  // Every time: a director reset lets go of its observer.
  Director::getInstance()->setInputObserver(&fanOut());
  Application::setLifecycleWatcher([](bool background) {
    const std::vector<Recorder*> all = attachedRecorders();
    for (Recorder* r : all) r->lifecycle(background);
  });
}

void Recorder::noteToAttached(const std::string& line) {
  const std::vector<Recorder*> all = attachedRecorders();
  for (Recorder* r : all) r->noteCommand(line);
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
  const StateDigest d = digestNow();
  if (d.names != names_) {
    add(gap, digestNamesLine(d.names));
    names_ = d.names;
  }
  add(gap, "digest " + std::to_string(gap) + " " + d.hashHex() + " " + d.partsHex());
}

void Recorder::stepBegins(uint64_t directorStep) {
  if (!based_) {
    based_ = true;
    stepBase_ = directorStep - 1;
    frameBase_ = Director::getInstance()->getTotalFrames();
  }
  const uint64_t step = directorStep - stepBase_;
  // The gap before this step is over: its state is what the step starts from.
  const uint64_t ended = step - 1;
  if (ended % kDigestEvery == 0 && !(midSession_ && ended == 0)) addDigest(ended);
  gap_ = step;
  inStep_ = true;
  // A purchase taken over in this step or later goes into gap step - 2 or later.
  if (step >= 2) flush(step - 2);
}

void Recorder::stepEnds(uint64_t) { inStep_ = false; }

void Recorder::write(std::ostream& to, std::deque<Entry>& entries, uint64_t& written,
                     uint64_t upTo) {
  while (!entries.empty() && entries.front().gap < upTo) {
    const Entry& e = entries.front();
    if (e.gap > written) {
      to << "frames " << (e.gap - written) << '\n';
      written = e.gap;
    }
    to << e.line << '\n';
    entries.pop_front();
  }
}

void Recorder::flush(uint64_t upTo) {
  const bool wasGood = static_cast<bool>(*out_);
  errno = 0;
  write(*out_, pending_, writtenGap_, upTo);
  if (wasGood && !*out_) failure_ = reason();
  if (midSession_) spool();
}

void Recorder::spool() {
  const std::streamoff held = memory_.tellp();
  if (!scratch_.isOpen() || held < kSpoolAt) return;
  const std::string part = memory_.str();
  errno = 0;
  if (!lost_ && scratch_.append(part.data(), part.size())) {
    spooled_ += part.size();
  } else if (!lost_) {
    // The disk is full: the run can no longer be whole, so nothing of it is kept.
    lost_ = true;
    failure_ = reason();
  }
  memory_.str("");
}

std::string Recorder::snapshot(StateDigest* last) {
  if (lost_) return "";
  // Hours of play are megabytes: one allocation of the whole, not a doubling.
  std::string whole;
  whole.reserve(header_.line().size() + settings_.size() + bodyBytes() + 256);
  const bool ok = snapshotTo(
      [&whole](const char* data, size_t size) {
        whole.append(data, size);
        return true;
      },
      last);
  return ok ? whole : std::string();
}

bool Recorder::snapshotTo(const Sink& to, StateDigest* last) {
  if (lost_) return false;
  std::ostringstream tail;
  std::deque<Entry> rest = pending_;
  uint64_t written = writtenGap_;
  const StateDigest now = digestNow();
  if (now.names != names_) rest.push_back(Entry{gap_, digestNamesLine(now.names)});
  rest.push_back(
      Entry{gap_, "digest " + std::to_string(gap_) + " " + now.hashHex() + " " + now.partsHex()});
  write(tail, rest, written, UINT64_MAX);
  if (gap_ > written) tail << "frames " << (gap_ - written) << '\n';
  tail << "end\n";
  const std::string head = header_.line() + '\n' + settings_;
  const std::string held = memory_.str(), end = tail.str();
  if (!to(head.data(), head.size())) return false;
  if (spooled_ > 0 && !scratch_.copyTo(spooled_, to)) return false;
  if (!to(held.data(), held.size()) || !to(end.data(), end.size())) return false;
  if (last) *last = now;
  return true;
}

StateDigest Recorder::finish(bool& ok) {
  StateDigest last;
  ok = false;
  if (finished_) return last;
  finished_ = true;
  detach();
  last = digestNow();
  if (last.names != names_) add(gap_, digestNamesLine(last.names));
  add(gap_, "digest " + std::to_string(gap_) + " " + last.hashHex() + " " + last.partsHex());
  flush(UINT64_MAX);
  const bool wasGood = static_cast<bool>(*out_);
  errno = 0;
  if (gap_ > writtenGap_) *out_ << "frames " << (gap_ - writtenGap_) << '\n';
  *out_ << "end\n";
  out_->flush();
  if (!midSession_) file_.close();
  ok = static_cast<bool>(*out_);
  if (wasGood && !ok) failure_ = reason();
  return last;
}

}  // namespace eng
