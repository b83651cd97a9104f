// The home screen standing still in a real window, through the window loop the
// game runs: the process's CPU time per frame of game time, and how many of
// those frames were drawn. Needs a display (xvfb-run where there is none).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_view.h"
#include "engine/view.h"
#include "menus/home_scene.h"
#include "process_stats.h"

int main(int argc, char** argv) {
  const float seconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 10.0f;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::printf("home window: no display, not measured (run under xvfb-run)\n");
    return 0;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::printf("home window: %s, not measured\n", SDL_GetError());
    return 0;
  }
  eng::SdlView* window = nullptr;
  eng::useSdlWindows([&](eng::SdlView& v) { window = &v; });
  eng::View* view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
  if (!window || !view->getRenderer()) {
    std::printf("home window: no window could be opened, not measured\n");
    eng::View::destroyAll();
    SDL_Quit();
    return 0;
  }
  view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
  eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
  eng::AudioEngine::setInstance(std::make_unique<eng::NullAudioEngine>());
  eng::Director* d = eng::Director::getInstance();
  d->setOpenGLView(view);
  eng::Scene* home = HomeScene::scene();
  d->runWithScene(home);
  // A first second to settle (pictures loaded, first frame drawn), then the
  // measured stretch; each ends by a quit pushed from a timer of the scene.
  auto runFor = [&](float s, eng::WindowLoopStats& stats) {
    home->scheduleOnce(
        [](float) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        },
        s, "bench-quit");
    eng::runWindowLoop(*window, &stats);
  };
  eng::WindowLoopStats settle, stats;
  runFor(1.0f, settle);
  const double cpu0 = bench::cpuSeconds();
  runFor(seconds, stats);
  const double cpu = bench::cpuSeconds() - cpu0;
  std::printf("home window %gx%g (%s): %lld frames, %lld drawn, CPU %.3f ms a frame\n",
              view->getFrameSize().width, view->getFrameSize().height,
              view->getRenderer()->name().c_str(), stats.steps, stats.draws,
              stats.steps ? 1000 * cpu / static_cast<double>(stats.steps) : 0.0);
  d->reset();
  eng::AutoreleasePool::drain();
  d->setOpenGLView(nullptr);
  eng::View::destroyAll();
  eng::View::setWindowMaker(nullptr);
  eng::AudioEngine::setInstance(nullptr);
  SDL_Quit();
  return 0;
}
