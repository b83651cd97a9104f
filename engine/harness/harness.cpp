#include "engine/harness/harness.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <istream>
#include <ostream>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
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
        *error = "bad quoted string " + line.substr(i, j - i + 1);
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

bool visibleWithAncestors(const Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

}  // namespace

Harness::Harness(const HostHooks& host, std::ostream& out, std::ostream& err)
    : host_(host), out_(out), err_(err) {}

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
  for (long long i = 0; i < frames; ++i) d->step();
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
  std::vector<std::string> w;
  std::string error;
  if (!splitWords(line, w, &error)) return fail(lineNo, error);
  if (w.empty()) return Result::Continue;
  const std::string& cmd = w[0];
  const size_t args = w.size() - 1;
  auto usage = [&](const char* form) { return fail(lineNo, std::string("usage: ") + form); };
  Director* d = Director::getInstance();

  if (cmd == "frames") {
    long long n = 0;
    if (args != 1 || !parseInt(w[1], 0, 1LL << 40, n)) return usage("frames N (N >= 0)");
    advance(n);
  } else if (cmd == "wait") {
    double s = 0;
    if (args != 1 || !parseNumber(w[1], s) || s < 0 || s > 1e9) return usage("wait SECONDS");
    advance(std::llround(s * 60.0));
  } else if (cmd == "touch") {
    double x = 0, y = 0;
    if (args != 3 || !parseNumber(w[2], x) || !parseNumber(w[3], y))
      return usage("touch down|move|up X Y");
    TouchPhase phase;
    if (w[1] == "down")
      phase = TouchPhase::Began;
    else if (w[1] == "move")
      phase = TouchPhase::Moved;
    else if (w[1] == "up")
      phase = TouchPhase::Ended;
    else
      return usage("touch down|move|up X Y");
    d->queueTouch(phase, 0, Vec2(static_cast<float>(x), static_cast<float>(y)));
  } else if (cmd == "tap") {
    double x = 0, y = 0;
    if (args != 2 || !parseNumber(w[1], x) || !parseNumber(w[2], y)) return usage("tap X Y");
    tap(static_cast<float>(x), static_cast<float>(y));
  } else if (cmd == "press") {
    if (args != 1) return usage("press NAME");
    Node* button = findButton(w[1]);
    if (!button) return fail(lineNo, "press: no visible push button named " + w[1]);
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
    // The host calls in on a thread of its own; the game must carry it over.
    std::thread host(host_.purchase, static_cast<int>(a), static_cast<int>(b));
    host.join();
  } else if (cmd == "background" || cmd == "foreground") {
    if (args != 0) return usage(cmd == "background" ? "background" : "foreground");
    Application* app = Application::getInstance();
    if (!app) return fail(lineNo, cmd + ": no application");
    if (cmd == "background")
      app->applicationDidEnterBackground();
    else
      app->applicationWillEnterForeground();
  } else if (cmd == "set") {
    if (args != 3) return usage("set int|bool|string KEY VALUE");
    SettingsStore* s = SettingsStore::getInstance();
    if (w[1] == "int") {
      long long v = 0;
      if (!parseInt(w[3], INT_MIN, INT_MAX, v))
        return fail(lineNo, "set int: " + w[3] + " is not a 32-bit integer");
      s->setIntegerForKey(w[2], static_cast<int>(v));
    } else if (w[1] == "bool") {
      if (w[3] != "true" && w[3] != "false")
        return fail(lineNo, "set bool: " + w[3] + " is not true or false");
      s->setBoolForKey(w[2], w[3] == "true");
    } else if (w[1] == "string") {
      s->setStringForKey(w[2], w[3]);
    } else {
      return usage("set int|bool|string KEY VALUE");
    }
  } else if (cmd == "seed") {
    long long n = 0;
    if (args != 1 || !parseInt(w[1], -(1LL << 62), 1LL << 62, n)) return usage("seed N");
    srand48(static_cast<long>(n));
  } else if (cmd == "dump") {
    // "dump fields" leaves the tree out; "dump node NAME" gives only the subtree
    // of the front-most node whose name or picture file is NAME (null if there
    // is none), as "press" picks its button.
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
          if (n->getName() == w[2] || n->pictureName() == w[2]) top = n;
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
    if (!saveScreenshotPng(*r, w[1])) return fail(lineNo, "screenshot: cannot write " + w[1]);
  } else if (cmd == "quit") {
    if (args != 0) return usage("quit");
    return Result::Quit;
  } else {
    return fail(lineNo, "unknown command " + cmd);
  }
  return Result::Continue;
}

int Harness::run(std::istream& script) {
  std::string line;
  int lineNo = 0;
  while (std::getline(script, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Result r = execute(line, lineNo);
    if (r == Result::Error) return kScriptError;
    if (r == Result::Quit) break;
  }
  return 0;
}

}  // namespace eng
