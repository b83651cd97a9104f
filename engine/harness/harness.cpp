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
#include "engine/harness/replay.h"
#include "engine/headless/recording_audio.h"
#include "engine/locale.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_input.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_view.h"
#include "engine/settings_store.h"
#include "engine/view.h"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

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

// The first node whose name or picture file is `name`: a parent before its
// children, siblings in draw order (so a sprite comes before a shadow drawn
// behind it from the same picture).
Node* findNode(Node* n, const std::string& name) {
  if (n->getName() == name || n->pictureName() == name) return n;
  for (Node* c : n->getChildrenInDrawOrder()) {
    if (Node* found = findNode(c, name)) return found;
  }
  return nullptr;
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

Harness::Harness(const HostHooks& host, std::ostream& out, std::ostream& err, HarnessPort port)
    : host_(host), out_(out), err_(err), port_(std::move(port)) {}

Harness::~Harness() {
  finishHost();
  // Unplugged before the input that opened it goes.
  pad_.reset();
  if (port_.pumpEvents) port_.pumpEvents();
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

void Harness::noteCommand(const std::string& line) {
  // Every recording running hears it: the --record one and a free-play
  // battle's own.
  Recorder::noteToAttached(line);
  if (recorder_ && !recorder_->isAttached()) recorder_->noteCommand(line);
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

void Harness::pump() {
  if (!port_.pumpEvents || port_.pumpEvents() || quitAsked_) return;
  quitAsked_ = true;
  Director::getInstance()->end();
}

void Harness::advance(long long frames) {
  Director* d = Director::getInstance();
  for (long long i = 0; i < frames && !d->isEnding(); ++i) {
    pump();
    // As the window's loop does: a quit is taken before the next step.
    if (quitAsked_) break;
    d->step();
    // What the host was let go with during this frame is handed over by now.
    if (hostThread_) {
      std::unique_lock<std::mutex> lock(hostThread_->mutex);
      hostThread_->changed.wait(lock,
                                [this] { return hostThread_->handed >= hostThread_->released; });
    }
    if (port_.showFrame) port_.showFrame();
  }
}

Harness::Result Harness::keyCommand(const std::vector<std::string>& w, int lineNo) {
  const size_t args = w.size() - 1;
  if (args == 1 && (w[1] == "back" || w[1] == "other")) {
    KeyCode code = w[1] == "back" ? KeyCode::KEY_BACK : KeyCode::KEY_OTHER;
    Director::getInstance()->queueKey(code, true);
    Director::getInstance()->queueKey(code, false);
    return Result::Continue;
  }
  if (args < 2 || (w[1] != "down" && w[1] != "up"))
    return fail(lineNo, "usage: key back|other, key down|up NAME");
  // SDL's key names may hold spaces ("Left Alt", "Keypad Enter").
  std::string name = w[2];
  for (size_t i = 3; i < w.size(); ++i) name += " " + w[i];
  const SDL_Keycode sym = SDL_GetKeyFromName(name.c_str());
  if (sym == SDLK_UNKNOWN)
    return fail(lineNo, "key: SDL knows no key named \"" + shortText(name) + "\"");
  SDL_Event e{};
  e.type = w[1] == "down" ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = w[1] == "down" ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  if (port_.window) e.key.windowID = SDL_GetWindowID(port_.window->window());
  if (port_.window)
    port_.window->handleEvent(e);
  else if (port_.input)
    port_.input->handleEvent(e);
  else
    Director::getInstance()->queueKey(keyCodeFromSdl(sym), w[1] == "down");
  return Result::Continue;
}

Harness::Result Harness::padCommand(const std::vector<std::string>& w, int lineNo) {
  const size_t args = w.size() - 1;
  const bool button = args == 2 && (w[1] == "down" || w[1] == "up");
  double value = 0;
  const bool axis = args == 3 && w[1] == "axis";
  if (!button && !axis) return fail(lineNo, "usage: pad down|up BUTTON, pad axis AXIS VALUE");
  if (axis && (!parseNumber(w[3], value) || !padAxisValueInRange(w[2], value))) {
    const bool trigger = !padAxisValueInRange(w[2], -1);
    return fail(lineNo, std::string("pad axis: the value must be a number from ") +
                            (trigger ? "0 to 1 for a trigger" : "-1 to 1"));
  }
  if (!port_.input) return fail(lineNo, "pad: this run has no gamepad input");
  if (!pad_) {
    // Plugged in at its first use, as a player would: a hot-plug like any other.
    std::string error;
    if (!port_.input->startGamepads(&error) || !(pad_ = VirtualPad::attach(&error)))
      return fail(lineNo, "pad: no virtual gamepad (" + error + ")");
    pump();
  }
  const bool ok = button ? pad_->setButton(w[2], w[1] == "down") : pad_->setAxis(w[2], value);
  if (!ok)
    return fail(lineNo, std::string("pad: SDL knows no ") + (button ? "button" : "axis") +
                            " named \"" + shortText(w[2]) + "\"");
  // Into the queue now, so that the pad keeps its place among the other input.
  pump();
  return Result::Continue;
}

Harness::Result Harness::windowCommand(const std::vector<std::string>& w, int lineNo) {
  SdlView* v = port_.window;
  if (!v) return fail(lineNo, "window: this run has no window");
  const size_t args = w.size() - 1;
  if (args == 0) {
    int ww = 0, wh = 0, wx = 0, wy = 0;
    SDL_GetWindowSize(v->window(), &ww, &wh);
    SDL_GetWindowPosition(v->window(), &wx, &wy);
    const Rect vp = v->getViewport();
    Json j = Json::object();
    j["title"] = SDL_GetWindowTitle(v->window());
    j["icon"] = v->hasIcon();
    j["fullscreen"] = v->isFullscreen();
    j["size"] = {ww, wh};
    j["position"] = {wx, wy};
    j["viewport"] = {vp.origin.x, vp.origin.y, vp.size.width, vp.size.height};
    j["focus"] = v->hasFocus();
    j["minimised"] = v->isMinimised();
    j["background"] = v->isInBackground();
    print(j);
    return Result::Continue;
  }
  const std::string usage =
      "usage: window, window focus lost|gained, window minimise|restore, window size W H, "
      "window move X Y, window click X Y, window fullscreen refused|allowed";
  if (args == 3 && (w[1] == "size" || w[1] == "move" || w[1] == "click")) {
    // Window pixels, origin top left, as the desktop has them.
    long long a = 0, b = 0;
    const bool size = w[1] == "size";
    const long long lo = size ? 1 : -(1LL << 20);
    if (!parseInt(w[2], lo, 1LL << 20, a) || !parseInt(w[3], lo, 1LL << 20, b))
      return fail(lineNo, "window " + w[1] + ": expected two whole numbers of pixels" +
                              (size ? " above 0" : ""));
    const int x = static_cast<int>(a), y = static_cast<int>(b);
    if (w[1] == "click") {
      // The left mouse button, pressed for one frame, where the player points.
      SDL_Event e{};
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.windowID = SDL_GetWindowID(v->window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = SDL_PRESSED;
      e.button.x = x;
      e.button.y = y;
      v->handleEvent(e);
      advance(1);
      e.type = SDL_MOUSEBUTTONUP;
      e.button.state = SDL_RELEASED;
      v->handleEvent(e);
      return Result::Continue;
    }
    // What the player's hand on the frame would do, and the event the desktop
    // sends for it (SDL keeps none of its own for a change it was asked for).
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(v->window());
    if (size) {
      SDL_SetWindowSize(v->window(), x, y);
      e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
      SDL_GetWindowSize(v->window(), &e.window.data1, &e.window.data2);
    } else {
      SDL_SetWindowPosition(v->window(), x, y);
      e.window.event = SDL_WINDOWEVENT_MOVED;
      SDL_GetWindowPosition(v->window(), &e.window.data1, &e.window.data2);
    }
    pump();
    v->handleEvent(e);
    return Result::Continue;
  }
  const std::string what = w[1] + (args == 2 ? " " + w[2] : "");
  // A desktop that will not go fullscreen, which no real one does at will.
  if (what == "fullscreen refused" || what == "fullscreen allowed") {
    v->setRefuseFullscreen(w[2] == "refused");
    return Result::Continue;
  }
  // What the desktop would send: a window manager is not there to ask.
  Uint8 event = 0;
  if (args > 2)
    return fail(lineNo, usage);
  else if (what == "focus lost")
    event = SDL_WINDOWEVENT_FOCUS_LOST;
  else if (what == "focus gained")
    event = SDL_WINDOWEVENT_FOCUS_GAINED;
  else if (what == "minimise")
    event = SDL_WINDOWEVENT_MINIMIZED;
  else if (what == "restore")
    event = SDL_WINDOWEVENT_RESTORED;
  else
    return fail(lineNo, usage);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = SDL_GetWindowID(v->window());
  v->handleEvent(e);
  return Result::Continue;
}

void Harness::tap(float x, float y) {
  Director* d = Director::getInstance();
  d->queueTouch(TouchPhase::Began, 0, Vec2(x, y));
  advance(1);
  d->queueTouch(TouchPhase::Ended, 0, Vec2(x, y));
}

Node* Harness::findButton(const std::string& name) {
  Node* found = nullptr;
  auto look = [&](Node* root) {
    root->visitInDrawOrder([&](Node* n) {
      if (n->isPushButton() && (n->getName() == name || n->pictureName() == name) &&
          visibleWithAncestors(n))
        found = n;  // later in draw order is further in front
    });
  };
  // The overlay is drawn over the scene: its buttons are in front.
  if (Node* overlay = Director::getInstance()->getOverlay()) look(overlay);
  if (found) return found;
  if (Scene* scene = Director::getInstance()->getRunningScene()) look(scene);
  return found;
}

Harness::Result Harness::execute(const std::string& line, int lineNo) {
  // A NUL would end a word early for every C function that reads it.
  if (line.find('\0') != std::string::npos) return fail(lineNo, "the line holds a NUL byte");
  std::vector<std::string> w;
  std::string error;
  if (!splitScriptLine(line, w, &error)) return fail(lineNo, error);
  if (w.empty()) return Result::Continue;
  // A replay comes from elsewhere: it may hold only what a recording writes.
  // Its reader refused anything else before the first frame; this is the same
  // rule where the lines run.
  if (replay_ && !(lineNo == 1 && w[0] == "replay")) {
    const std::string why = checkRecordedLine(w);
    if (!why.empty()) {
      errorExit_ = kBadReplay;
      return fail(lineNo, why);
    }
  }
  if (Result r; replayCommand(w, lineNo, r)) return r;
  const std::string& cmd = w[0];
  const size_t args = w.size() - 1;
  auto usage = [&](const char* form) { return fail(lineNo, std::string("usage: ") + form); };
  Director* d = Director::getInstance();

  auto tooMany = [&](const std::string& count) {
    const char* what = frameLimit_ == kMaxFrames ? "more than a day of game time" : "too long";
    return fail(lineNo, cmd + " " + shortText(count) + ": " + what + " (at most " +
                            std::to_string(frameLimit_) + " frames in one command)");
  };

  if (cmd == "frames") {
    long long n = 0;
    if (args != 1 || !parseInt(w[1], 0, LLONG_MAX, n)) return usage("frames N (N >= 0)");
    if (n > frameLimit_) return tooMany(w[1]);
    advance(n);
  } else if (cmd == "wait") {
    double s = 0;
    if (args != 1 || !parseNumber(w[1], s) || s < 0) return usage("wait SECONDS");
    const double frames = s * 60.0;
    if (!(frames < static_cast<double>(frameLimit_) + 0.5)) return tooMany(w[1]);
    advance(std::llround(frames));
  } else if (cmd == "touch") {
    float x = 0, y = 0;
    if (args != 3 || !parseFloat(w[2], x) || !parseFloat(w[3], y))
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
    if (args != 2 || !parseFloat(w[1], x) || !parseFloat(w[2], y))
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
    return keyCommand(w, lineNo);
  } else if (cmd == "pad") {
    return padCommand(w, lineNo);
  } else if (cmd == "window") {
    return windowCommand(w, lineNo);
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
    noteCommand(canonicalLine(w));
  } else if (cmd == "seed") {
    long long n = 0;
    if (args != 1 || !parseInt(w[1], -(1LL << 62), 1LL << 62, n)) return usage("seed N");
    srand48(static_cast<long>(n));
    noteCommand(canonicalLine(w));
  } else if (cmd == "dump") {
    // "dump fields" leaves the tree out; "dump node NAME" gives only the subtree
    // of the first node whose name or picture file is NAME (null if none).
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
      if (scene && oneNode) top = findNode(scene, w[2]);
      // Then what is drawn over the scene (a replay's controls).
      if (oneNode && !top && d->getOverlay()) top = findNode(d->getOverlay(), w[2]);
      Json root = nullptr;
      if (top) top->describe(root);
      j[oneNode ? "node" : "root"] = std::move(root);
    }
    // What is drawn over the scene (a replay's controls) is no part of it.
    if (Node* overlay = d->getOverlay(); overlay && whole) {
      Json o;
      overlay->describe(o);
      j["overlay"] = std::move(o);
    }
    print(j);
  } else if (cmd == "settings") {
    if (args != 0) return usage("settings");
    print(SettingsStore::getInstance()->all());
  } else if (cmd == "language") {
    if (args != 0) return usage("language");
    const LanguageChoice& l = currentLanguage();
    print(Json{{"language", l.code}, {"from", l.from}});
  } else if (cmd == "host") {
    if (args != 0) return usage("host");
    print(host_.calls ? host_.calls() : Json::array());
  } else if (cmd == "audio") {
    if (args != 0) return usage("audio");
    auto* rec = dynamic_cast<RecordingAudioEngine*>(AudioEngine::getInstance());
    if (!rec) {
      print(Json::array());
    } else if (rec->droppedCalls() == 0) {
      print(rec->calls());
    } else {
      // Only the latest calls are kept; say how many went before them.
      Json calls = Json::array({{{"op", "dropped"}, {"count", rec->droppedCalls()}}});
      for (const Json& c : rec->calls()) calls.push_back(c);
      print(calls);
    }
  } else if (cmd == "screenshot") {
    if (args != 1) return usage("screenshot FILE");
    View* view = d->getOpenGLView();
    Renderer* r = view ? view->getRenderer() : nullptr;
    if (!r) return fail(lineNo, "screenshot: no renderer");
    d->drawSceneInto(*r);
    std::string why;
    if (!saveScreenshotPng(*r, w[1], &why)) {
      // The whole name, as the system takes it; a longer one is no path at all.
      const std::string file = w[1].size() <= PATH_MAX ? w[1] : shortText(w[1]);
      return fail(lineNo, "screenshot: cannot write " + file + " (" + why + ")");
    }
  } else if (cmd == "date") {
    if (args != 1) return usage("date YYYY-MM-DD");
    if (!host_.setDate) return fail(lineNo, "date: this game dates nothing");
    if (!host_.setDate(w[1])) return fail(lineNo, "date: " + shortText(w[1]) + " is no YYYY-MM-DD");
    noteCommand(canonicalLine(w));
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
  // The same bytes every run: the host dates nothing by the clock here.
  if (host_.scripted) host_.scripted();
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
    if (Director::getInstance()->isEnding()) {
      Json j = Json::object();
      if (quitAsked_) {
        // Asked from outside: when it came is no part of the script's output.
        j["quit"] = "asked to quit";
      } else {
        // The game quit (its quit dialog), as a window would have closed.
        j["quit"] = "the game ended";
        j["frame"] = Director::getInstance()->getTotalFrames();
      }
      print(j);
      break;
    }
  }
  // A replay stopped from outside is not a broken one.
  if (code == 0 && replay_ && !replayEnded_ && !quitAsked_) {
    err_ << "replay:" << lineNo << ": the replay is cut short: it stops at frame "
         << Director::getInstance()->getSteps() << " without its end line\n";
    err_.flush();
    code = kBadReplay;
  }
  finishHost();
  return code;
}

}  // namespace eng
