// The heavy battle (heavy_battle.h) in a real window of 480 x 800 (the game's
// window at --zoom 2), stepped and drawn frame after frame as fast as it goes:
// the process's CPU time per frame and its resident memory. Needs a display
// (xvfb-run where there is none).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "battle/game_scene.h"
#include "engine/director.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_view.h"
#include "engine/view.h"
#include "heavy_battle.h"
#include "process_stats.h"

namespace {

double wallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double mib(long bytes) { return static_cast<double>(bytes) / (1024 * 1024); }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1800;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::printf("battle window: no display, not measured (run under xvfb-run)\n");
    return 0;
  }
  eng::View::setZoomMultiplier(2);
  eng::useSdlWindows();
  eng::View* view = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
  if (!view->getRenderer()) {
    std::printf("battle window: no window could be opened, not measured\n");
    eng::View::destroyAll();
    return 0;
  }
  view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
  eng::Director* d = eng::Director::getInstance();
  d->setOpenGLView(view);
  bench::prepareBattleEngine();
  GameScene* battle = bench::buildHeavyBattle();

  const double rssBefore = mib(bench::residentBytes());
  const double cpu0 = bench::cpuSeconds(), wall0 = wallSeconds();
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    d->step();
    d->drawScene();
    if (i % 512 == 511) bench::topUpMonsters(battle);
  }
  const double cpu = bench::cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
  const eng::Size frame = view->getFrameSize();
  std::printf(
      "battle window %gx%g (%s): %d frames, CPU %.3f ms a frame, wall %.3f ms a frame; "
      "resident %.1f MiB (%.1f MiB after set-up, peak %.1f MiB); %zu monsters, %zu player "
      "shots, %zu enemy shots\n",
      frame.width, frame.height, view->getRenderer()->name().c_str(), frames, 1000 * cpu / frames,
      1000 * wall / frames, mib(bench::residentBytes()), rssBefore, mib(bench::peakResidentBytes()),
      battle->monsters.size(), battle->playerBullets.size(), battle->enemyBullets.size());
  d->reset();
  eng::AutoreleasePool::drain();
  eng::View::destroyAll();
  SDL_Quit();
  return 0;
}
