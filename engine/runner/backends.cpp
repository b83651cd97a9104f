// The one file that knows which backends exist.
#include "engine/runner/backends.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/harness/harness.h"
#include "engine/headless/recording_audio.h"
#include "engine/late_audio.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_input.h"
#include "engine/sdl/sdl_view.h"
#include "engine/sdl/window_start.h"
#include "engine/view.h"

namespace eng {

namespace {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(const PlatformRequest& r) : request_(r), input_(true) {
    AudioEngine::setInstance(std::make_unique<RecordingAudioEngine>());
    // The application finds a view already and opens no window.
    Director::getInstance()->setOpenGLView(View::createHeadless(r.frame));
  }

  int run() override {
    HarnessPort port;
    port.input = &input_;
    // Only the harness's pad puts anything in SDL's queue here; once it has
    // started SDL's events, SIGINT and SIGTERM come as a quit event too.
    port.pumpEvents = [this] {
      if (!SDL_WasInit(SDL_INIT_EVENTS)) return true;
      bool quit = false;
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        input_.handleEvent(e);
      }
      return !quit;
    };
    Harness harness(*request_.host, *request_.out, *request_.err, std::move(port));
    harness.setRecorder(request_.recorder);
    harness.setReplay(request_.replay);
    if (request_.makeAutopilot) harness.setAutopilot(request_.makeAutopilot, request_.autopilotOn);
    return harness.run(*request_.script);
  }

 private:
  PlatformRequest request_;
  SdlInput input_;
};

class WindowPlatform : public Platform {
 public:
  explicit WindowPlatform(const PlatformRequest& r) : request_(r), name_(r.programName) {
    if (r.makeAutopilot && r.autopilotOn && !r.scriptedWindow) autopilot_ = r.makeAutopilot();
    if (r.scriptedWindow) {
      AudioEngine::setInstance(std::make_unique<RecordingAudioEngine>());
    } else {
      // The sound device opens once the first frame is out (see below); what
      // the game asks of it before then is kept for it.
      AudioEngine::setInstance(std::make_unique<LateAudioEngine>([] {
        std::string warning;
        std::unique_ptr<AudioEngine> audio = createSdlAudioEngine(&warning);
        if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
        return audio;
      }));
    }
    SdlWindowOptions windows;
    windows.fitDisplay = r.fitFirstWindow;
    // Where the player leaves the window is kept for the next run.
    windows.remember = true;
    useSdlWindows(
        [this, scripted = r.scriptedWindow](SdlView& view) {
          window_ = &view;
          if (scripted) {
            // The script's pad only: whatever is plugged into the machine stays out.
            view.input().setVirtualPadsOnly(true);
            return;
          }
          // Neither the sound device nor the gamepads are needed for the first
          // frame, and opening them costs the start tens of milliseconds
          // (decoding the effects the loading scene preloads, a udev scan);
          // they open right after it, before the first sound or press matters.
          view.afterFirstFrame([this, &view] {
            if (auto* late = dynamic_cast<LateAudioEngine*>(AudioEngine::getInstance()))
              late->start();
            std::string error;
            if (!view.input().startGamepads(&error))
              std::fprintf(stderr, "%s: no gamepads (%s)\n", name_.c_str(), error.c_str());
          });
        },
        windows);
  }

  ~WindowPlatform() override {
    View::setWindowMaker(nullptr);
    SDL_Quit();
  }

  void useInputSource(InputSource* source) override { source_ = source; }

  int run() override {
    // The window the application opened, if it is still the one it draws in.
    if (!window_ || Director::getInstance()->getOpenGLView() != window_ || !window_->window() ||
        !window_->getRenderer()) {
      std::fprintf(stderr, "%s: no window could be opened\n", name_.c_str());
      return 1;
    }
    if (!request_.scriptedWindow) {
      Director::getInstance()->setInputSource(source_ ? source_ : autopilot_.get());
      const int code = runWindowLoop(*window_);
      Director::getInstance()->setInputSource(nullptr);
      autopilot_.reset();  // it may hold nodes of the scene
      return code;
    }
    HarnessPort port;
    port.input = &window_->input();
    port.window = window_;
    port.pumpEvents = [this] {
      // The close button, SIGINT and SIGTERM (SDL's quit event) end the
      // script as they end the game's own loop.
      bool open = true;
      SDL_Event e;
      while (SDL_PollEvent(&e)) open = window_->handleEvent(e) && open;
      window_->storePlaceWhenSettled();
      return open;
    };
    port.showFrame = [this] {
      if (window_->isInBackground()) return;
      Director::getInstance()->drawScene();
      window_->frameShown();
    };
    Harness harness(*request_.host, *request_.out, *request_.err, std::move(port));
    harness.setRecorder(request_.recorder);
    harness.setReplay(request_.replay);
    if (request_.makeAutopilot) harness.setAutopilot(request_.makeAutopilot, request_.autopilotOn);
    const int code = harness.run(*request_.script);
    window_->storePlace();
    return code;
  }

 private:
  PlatformRequest request_;
  std::string name_;
  SdlView* window_ = nullptr;
  std::unique_ptr<InputSource> autopilot_;
  InputSource* source_ = nullptr;
};

}  // namespace

namespace {

// Whether SDL_VIDEODRIVER (a name or a list of names) asks for this driver.
bool videoDriverAskedFor(const std::string& driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked) return false;
  const std::string list = std::string(",") + asked + ",";
  std::string lower;
  for (char c : list) lower += static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
  return lower.find("," + driver + ",") != std::string::npos;
}

}  // namespace

std::unique_ptr<Platform> choosePlatform(const PlatformRequest& request, std::string* error) {
  if (request.headless) return std::make_unique<HeadlessPlatform>(request);
  bool started = false;
  {
    ComposeTableSkipped noCompose;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!started) {
    if (error) *error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // Without a display SDL falls back on drivers that show nothing (offscreen,
  // dummy): the game would run unseen until killed. Only when asked for by
  // name are they what the player wants.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if ((name == "offscreen" || name == "dummy" || name == "evdev") && !videoDriverAskedFor(name)) {
    if (error) *error = "no X11 or Wayland display; SDL fell back on its " + name + " driver";
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<WindowPlatform>(request);
}

}  // namespace eng
