// The character scene in a real 480 x 800 window, through the window loop the
// game runs, its previews firing as they do: the process's CPU time for each
// second of game time beside its goal. Needs a display (xvfb-run where there
// is none).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "economy/choose_character_scene.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_view.h"
#include "engine/view.h"
#include "process_stats.h"
#include "shell/settings_keys.h"

namespace {

// Half of what the scene cost a second before its pictures were trimmed and
// sampled to fit (670 ms at 480 x 800 on the machine the figures come from).
constexpr double kGoalMsASecond = 335;

}  // namespace

int main(int argc, char** argv) {
  const float seconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 10.0f;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::printf("character window: no display, not measured (run under xvfb-run)\n");
    return 0;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::printf("character window: %s, not measured\n", SDL_GetError());
    return 0;
  }
  eng::SdlView* window = nullptr;
  eng::useSdlWindows([&](eng::SdlView& v) { window = &v; });
  eng::View* view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 480, 800), 1.0f);
  if (!window || !view->getRenderer()) {
    std::printf("character window: no window could be opened, not measured\n");
    eng::View::destroyAll();
    SDL_Quit();
    return 0;
  }
  view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
  eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
  eng::AudioEngine::setInstance(std::make_unique<eng::NullAudioEngine>());
  Settings::gameType.set(Settings::kStoryLine);
  Settings::userCoint.set(500);
  eng::Director* d = eng::Director::getInstance();
  d->setOpenGLView(view);
  ChooseCharacterScene* scene = ChooseCharacterScene::scene(1);
  d->runWithScene(scene);
  // A first second to settle (pictures loaded, first frames drawn), then the
  // measured stretch; each ends by a quit pushed from a timer of the scene.
  auto runFor = [&](float s, eng::WindowLoopStats& stats) {
    scene->scheduleOnce(
        [](float) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        },
        s, "bench-quit");
    eng::runWindowLoop(*window, &stats);
  };
  // The scene as it draws, then (for comparison) with its still start drawn
  // child by child every frame.
  for (const bool keep : {true, false}) {
    scene->setKeepsStillStart(keep);
    eng::WindowLoopStats settle, stats;
    runFor(1.0f, settle);
    const double cpu0 = bench::cpuSeconds();
    runFor(seconds, stats);
    const double cpu = bench::cpuSeconds() - cpu0;
    // What the last frame sent to the rasterizer, in screens.
    int outW = 0, outH = 0;
    view->getRenderer()->getOutputSize(outW, outH);
    const double screens = outW > 0 && outH > 0 ? view->getRenderer()->pixelsThisFrame() /
                                                      (static_cast<double>(outW) * outH)
                                                : 0;
    const double gameSeconds = static_cast<double>(stats.steps) / 60;
    const double msASecond = gameSeconds > 0 ? 1000 * cpu / gameSeconds : 0;
    if (keep) {
      std::printf(
          "character window %gx%g (%s): %lld frames, %lld drawn, %.2f screens of pixels a "
          "frame, CPU %.0f ms a second (goal <= %.0f)%s\n",
          view->getFrameSize().width, view->getFrameSize().height,
          view->getRenderer()->name().c_str(), stats.steps, stats.draws, screens, msASecond,
          kGoalMsASecond, msASecond <= kGoalMsASecond ? "" : "  OVER");
    } else {
      std::printf("  its still start drawn child by child: %.2f screens, CPU %.0f ms a second\n",
                  screens, msASecond);
    }
  }
  d->reset();
  eng::AutoreleasePool::drain();
  d->setOpenGLView(nullptr);
  eng::View::destroyAll();
  eng::View::setWindowMaker(nullptr);
  eng::AudioEngine::setInstance(nullptr);
  SDL_Quit();
  return 0;
}
