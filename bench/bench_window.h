// A real window for the window benches: opened and set up as the game's start-up
// does, the game's window loop run for a measured while, and all of it put away
// again. Needs a display (xvfb-run where there is none).
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_view.h"
#include "engine/view.h"

namespace bench {

class BenchWindow {
 public:
  // `name` starts the line that says why nothing is measured, when there is no
  // window to be had (a bench then ends with status 0: not a failure).
  BenchWindow(const char* name, float width, float height) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      std::printf("%s: no display, not measured (run under xvfb-run)\n", name);
      return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::printf("%s: %s, not measured\n", name, SDL_GetError());
      return;
    }
    sdlUp_ = true;
    eng::useSdlWindows([this](eng::SdlView& v) { window_ = &v; });
    view_ = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, width, height), 1.0f);
    if (!window_ || !view_->getRenderer()) {
      std::printf("%s: no window could be opened, not measured\n", name);
      window_ = nullptr;
      return;
    }
    view_->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
    eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
    eng::AudioEngine::setInstance(std::make_unique<eng::NullAudioEngine>());
    eng::Director::getInstance()->setOpenGLView(view_);
  }

  ~BenchWindow() {
    if (window_) {
      eng::Director* d = eng::Director::getInstance();
      d->reset();
      eng::AutoreleasePool::drain();
      d->setOpenGLView(nullptr);
      eng::AudioEngine::setInstance(nullptr);
    }
    if (sdlUp_) {
      eng::View::destroyAll();
      eng::View::setWindowMaker(nullptr);
      SDL_Quit();
    }
  }

  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  bool ok() const { return window_ != nullptr; }
  eng::View* view() const { return view_; }

  // Runs the game's window loop over the running `scene` for `seconds` of game
  // time; a quit pushed from the scene's own timer ends it.
  void runFor(eng::Scene* scene, float seconds, eng::WindowLoopStats& stats) {
    scene->scheduleOnce(
        [](float) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        },
        seconds, "bench-quit");
    eng::runWindowLoop(*window_, &stats);
  }

 private:
  bool sdlUp_ = false;
  eng::SdlView* window_ = nullptr;
  eng::View* view_ = nullptr;
};

}  // namespace bench
