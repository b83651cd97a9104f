#include "engine/harness/harness.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <istream>
#include <limits>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/harness/recorder.h"
#include "engine/headless/recording_audio.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/settings_store.h"
#include "engine/view.h"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

// A bad line may be a megabyte of junk: messages quote only its start.
std::string shortText(const std::string& s) {
  constexpr size_t kQuoted = 40;
  return s.size() <= kQuoted ? s : s.substr(0, kQuoted) + "...";
}

// The whole word as a coordinate a float can hold.
bool parseCoordinate(const std::string& s, float& out) {
  double v = 0;
  if (!parseNumber(s, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

// One line without its '\n'; false at the end of the input. A line longer
// than `cap` sets tooLong and is not read further.
bool readLine(std::istream& in, size_t cap, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* sb = in.rdbuf();
  if (!sb) return false;
  for (;;) {
    const int c = sb->sbumpc();
    if (c == std::char_traits<char>::eof()) return !line.empty();
    if (c == '\n') return true;
    if (line.size() == cap) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

// Splits a line into words. A "#" that starts a word starts a comment; a word in
// double quotes is read as a JSON string (so values may hold spaces, "#" or
// escapes).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string* error) {
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= n || line[i] == '#') break;
    if (line[i] == '"') {
      size_t j = i + 1;
      while (j < n && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= n) {
        *error = "unterminated quoted string";
        return false;
      }
      try {
        words.push_back(nlohmann::json::parse(line.substr(i, j - i + 1)).get<std::string>());
      } catch (const std::exception&) {
        *error = "bad quoted string " + shortText(line.substr(i, j - i + 1));
        return false;
      }
      i = j + 1;
      if (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) {
        *error = "missing space after a quoted string";
        return false;
      }
    } else {
      size_t j = i;
      while (j < n && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
      words.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

// The words again as one line, each quoted where it must be.
std::string canonicalLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    bool plain = !word.empty() && word[0] != '#' && word[0] != '"';
    for (char c : word)
      if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20)
        plain = false;
    if (!line.empty()) line += ' ';
    line += plain ? word : Json(word).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return line;
}

bool visibleWithAncestors(const Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

}  // namespace

// The phone's host calls in on a thread of its own whenever it likes. Here a
// purchase line queues the result; the host's thread hands it to the game
// while the main loop runs the next frame, and the harness waits for that
// after the frame. The game takes it over at the start of the frame after:
// a real race on the hand-over, yet the same frame in every run.
struct Harness::HostThread {
  std::function<void(int, int)> purchase;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<int, int>> waiting;
  unsigned long long queued = 0;    // purchase lines so far
  unsigned long long released = 0;  // of those, how many may be handed over
  unsigned long long handed = 0;    // of those, how many have been
  bool stopping = false;
  std::thread thread;

  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return handed < released || (stopping && handed == queued); });
      if (handed == released) return;
      const std::pair<int, int> result = waiting.front();
      waiting.pop_front();
      lock.unlock();
      purchase(result.first, result.second);
      lock.lock();
      ++handed;
      changed.notify_all();
    }
  }
};

Harness::Harness(const HostHooks& host, std::ostream& out, std::ostream& err)
    : host_(host), out_(out), err_(err) {}

Harness::~Harness() {
  finishHost();
  if (autopilot_ && Director::getInstance()->getInputSource() == autopilot_.get())
    Director::getInstance()->setInputSource(nullptr);
}

void Harness::finishHost() {
  if (!hostThread_) return;
  {
    std::lock_guard<std::mutex> lock(hostThread_->mutex);
    hostThread_->released = hostThread_->queued;
    hostThread_->stopping = true;
  }
  hostThread_->changed.notify_all();
  hostThread_->thread.join();
  hostThread_.reset();
}

Harness::Result Harness::fail(int lineNo, const std::string& message) {
  err_ << "script:" << lineNo << ": " << message << '\n';
  err_.flush();
  return Result::Error;
}

void Harness::print(const Json& j) {
  // Strings from the game may hold bytes that are not UTF-8; print them, do not die.
  out_ << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  out_.flush();
}

void Harness::advance(long long frames) {
  Director* d = Director::getInstance();
  for (long long i = 0; i < frames; ++i) {
    d->step();
    // What the host was let go with during this frame is handed over by now.
    if (hostThread_) {
      std::unique_lock<std::mutex> lock(hostThread_->mutex);
      hostThread_->changed.wait(lock,
                                [this] { return hostThread_->handed >= hostThread_->released; });
    }
  }
}

void Harness::tap(float x, float y) {
  Director* d = Director::getInstance();
  d->queueTouch(TouchPhase::Began, 0, Vec2(x, y));
  advance(1);
  d->queueTouch(TouchPhase::Ended, 0, Vec2(x, y));
}

Node* Harness::findButton(const std::string& name) {
  Scene* scene = Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  Node* found = nullptr;
  scene->visitInDrawOrder([&](Node* n) {
    if (n->isPushButton() && (n->getName() == name || n->pictureName() == name) &&
        visibleWithAncestors(n))
      found = n;  // later in draw order is further in front
  });
  return found;
}

Harness::Result Harness::execute(const std::string& line, int lineNo) {
  // A NUL would end a word early for every C function that reads it.
  if (line.find('\0') != std::string::npos) return fail(lineNo, "the line holds a NUL byte");
  std::vector<std::string> w;
  std::string error;
  if (!splitWords(line, w, &error)) return fail(lineNo, error);
  if (w.empty()) return Result::Continue;
  if (Result r; replayCommand(w, lineNo, r)) return r;
  const std::string& cmd = w[0];
  const size_t args = w.size() - 1;
  auto usage = [&](const char* form) { return fail(lineNo, std::string("usage: ") + form); };
  Director* d = Director::getInstance();

  auto tooMany = [&](const std::string& count) {
    return fail(lineNo, cmd + " " + shortText(count) + ": more than a day of game time (at most " +
                            std::to_string(kMaxFrames) + " frames in one command)");
  };

  if (cmd == "frames") {
    long long n = 0;
    if (args != 1 || !parseInt(w[1], 0, LLONG_MAX, n)) return usage("frames N (N >= 0)");
    if (n > kMaxFrames) return tooMany(w[1]);
    advance(n);
  } else if (cmd == "wait") {
    double s = 0;
    if (args != 1 || !parseNumber(w[1], s) || s < 0) return usage("wait SECONDS");
    const double frames = s * 60.0;
    if (!(frames < static_cast<double>(kMaxFrames) + 0.5)) return tooMany(w[1]);
    advance(std::llround(frames));
  } else if (cmd == "touch") {
    float x = 0, y = 0;
    if (args != 3 || !parseCoordinate(w[2], x) || !parseCoordinate(w[3], y))
      return usage("touch down|move|up X Y (finite numbers)");
    TouchPhase phase;
    if (w[1] == "down")
      phase = TouchPhase::Began;
    else if (w[1] == "move")
      phase = TouchPhase::Moved;
    else if (w[1] == "up")
      phase = TouchPhase::Ended;
    else
      return usage("touch down|move|up X Y (finite numbers)");
    d->queueTouch(phase, 0, Vec2(x, y));
  } else if (cmd == "tap") {
    float x = 0, y = 0;
    if (args != 2 || !parseCoordinate(w[1], x) || !parseCoordinate(w[2], y))
      return usage("tap X Y (finite numbers)");
    tap(x, y);
  } else if (cmd == "press") {
    if (args != 1) return usage("press NAME");
    Node* button = findButton(w[1]);
    if (!button) return fail(lineNo, "press: no visible push button named " + shortText(w[1]));
    Rect box = button->getBoundingBox();
    Vec2 centre(box.getMidX(), box.getMidY());
    if (Node* parent = button->getParent()) centre = parent->convertToWorldSpace(centre);
    tap(centre.x, centre.y);
  } else if (cmd == "key") {
    if (args != 1 || (w[1] != "back" && w[1] != "other")) return usage("key back|other");
    KeyCode code = w[1] == "back" ? KeyCode::KEY_BACK : KeyCode::KEY_OTHER;
    d->queueKey(code, true);
    d->queueKey(code, false);
  } else if (cmd == "purchase") {
    long long a = 0, b = 0;
    if (args != 2 || !parseInt(w[1], INT_MIN, INT_MAX, a) || !parseInt(w[2], INT_MIN, INT_MAX, b))
      return usage("purchase A B (integers)");
    if (!host_.purchase) return fail(lineNo, "purchase: this game takes no purchase results");
    if (!hostThread_) {
      hostThread_ = std::make_shared<HostThread>();
      hostThread_->purchase = host_.purchase;
      hostThread_->thread = std::thread([t = hostThread_.get()] { t->loop(); });
    }
    unsigned long long n = 0;
    {
      std::lock_guard<std::mutex> lock(hostThread_->mutex);
      hostThread_->waiting.emplace_back(static_cast<int>(a), static_cast<int>(b));
      n = ++hostThread_->queued;
    }
    // Let go at the start of the next frame, so the host runs alongside it.
    d->runOnMainThread([t = hostThread_, n] {
      {
        std::lock_guard<std::mutex> lock(t->mutex);
        if (t->released < n) t->released = n;
      }
      t->changed.notify_all();
    });
  } else if (cmd == "background" || cmd == "foreground") {
    if (args != 0) return usage(cmd == "background" ? "background" : "foreground");
    Application* app = Application::getInstance();
    if (!app) return fail(lineNo, cmd + ": no application");
    if (cmd == "background")
      Application::enterBackground();
    else
      Application::enterForeground();
  } else if (cmd == "set") {
    if (args != 3) return usage("set int|bool|string KEY VALUE");
    SettingsStore* s = SettingsStore::getInstance();
    if (w[1] == "int") {
      long long v = 0;
      if (!parseInt(w[3], INT_MIN, INT_MAX, v))
        return fail(lineNo, "set int: " + shortText(w[3]) + " is not a 32-bit integer");
      s->setIntegerForKey(w[2], static_cast<int>(v));
    } else if (w[1] == "bool") {
      if (w[3] != "true" && w[3] != "false")
        return fail(lineNo, "set bool: " + shortText(w[3]) + " is not true or false");
      s->setBoolForKey(w[2], w[3] == "true");
    } else if (w[1] == "string") {
      s->setStringForKey(w[2], w[3]);
    } else {
      return usage("set int|bool|string KEY VALUE");
    }
    if (recorder_) recorder_->noteCommand(canonicalLine(w));
  } else if (cmd == "seed") {
    long long n = 0;
    if (args != 1 || !parseInt(w[1], -(1LL << 62), 1LL << 62, n)) return usage("seed N");
    srand48(static_cast<long>(n));
    if (recorder_) recorder_->noteCommand(canonicalLine(w));
  } else if (cmd == "dump") {
    // "dump fields" leaves the tree out; "dump node NAME" gives only the subtree
    // of the first node of that name in draw order (null if there is none).
    const bool whole = args == 0;
    const bool fieldsOnly = args == 1 && w[1] == "fields";
    const bool oneNode = args == 2 && w[1] == "node";
    if (!whole && !fieldsOnly && !oneNode) return usage("dump [fields | node NAME]");
    Json j = Json::object();
    j["frame"] = d->getTotalFrames();
    Scene* scene = d->getRunningScene();
    j["scene"] = scene ? Json(scene->className()) : Json(nullptr);
    if (!oneNode) {
      Json fields = Json::object();
      if (scene) scene->inspectFields(fields);
      j["fields"] = std::move(fields);
    }
    if (!fieldsOnly) {
      Node* top = scene;
      if (scene && oneNode) {
        top = nullptr;
        scene->visitInDrawOrder([&](Node* n) {
          if (!top && n->getName() == w[2]) top = n;
        });
      }
      Json root = nullptr;
      if (top) top->describe(root);
      j[oneNode ? "node" : "root"] = std::move(root);
    }
    print(j);
  } else if (cmd == "settings") {
    if (args != 0) return usage("settings");
    print(SettingsStore::getInstance()->all());
  } else if (cmd == "host") {
    if (args != 0) return usage("host");
    print(host_.calls ? host_.calls() : Json::array());
  } else if (cmd == "audio") {
    if (args != 0) return usage("audio");
    auto* rec = dynamic_cast<RecordingAudioEngine*>(AudioEngine::getInstance());
    print(rec ? rec->calls() : Json::array());
  } else if (cmd == "screenshot") {
    if (args != 1) return usage("screenshot FILE");
    View* view = d->getOpenGLView();
    Renderer* r = view ? view->getRenderer() : nullptr;
    if (!r) return fail(lineNo, "screenshot: no renderer");
    d->drawSceneInto(*r);
    if (!saveScreenshotPng(*r, w[1]))
      return fail(lineNo, "screenshot: cannot write " + shortText(w[1]));
  } else if (cmd == "quit") {
    if (args != 0) return usage("quit");
    return Result::Quit;
  } else {
    return fail(lineNo, "unknown command " + shortText(cmd));
  }
  return Result::Continue;
}

int Harness::run(std::istream& script) {
  std::string line;
  int lineNo = 0;
  bool tooLong = false;
  int code = 0;
  // One byte over the cap for a '\r' before the '\n'.
  while (readLine(script, kMaxLineBytes + 1, line, tooLong)) {
    ++lineNo;
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > kMaxLineBytes) {
      fail(lineNo, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
      code = kScriptError;
      break;
    }
    Result r = execute(line, lineNo);
    if (r == Result::Error) {
      code = errorExit_;
      break;
    }
    if (r == Result::Quit) break;
  }
  if (code == 0 && replay_ && !replayEnded_) {
    err_ << "replay:" << lineNo << ": the replay is cut short: it stops at frame "
         << Director::getInstance()->getSteps() << " without its end line\n";
    err_.flush();
    code = kBadReplay;
  }
  finishHost();
  return code;
}

}  // namespace eng
