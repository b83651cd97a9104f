// The heavy battle (heavy_battle.h) in a real window of 480 x 800 (the game's
// window at --zoom 2), stepped and drawn frame after frame as fast as it goes:
// the process's CPU time per frame, the screens of pixels sent to the
// rasterizer per frame and the resident memory, each beside its goal. The CPU
// and memory goals are the peer's figures (bench/peer_compare.sh measures
// both games in one run). Needs a display (xvfb-run where there is none).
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

// Goals. The peer (Chromium B.S.U. in play, the same pixel count, the same
// machine) measured 13.5 ms of CPU a frame and 44 MiB outside the GL driver
// when they were set; bench/peer_compare.sh measures it again beside us.
constexpr double kPeerCpuMs = 13.5;
constexpr double kCpuGoalMs = kPeerCpuMs / 2;
constexpr double kScreensGoal = 1.25;
constexpr double kPeerResidentMib = 44;

const char* verdict(bool met) { return met ? "" : "  OVER"; }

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
  eng::Renderer* renderer = view->getRenderer();
  const double cpu0 = bench::cpuSeconds(), wall0 = wallSeconds();
  double pixels = 0;
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    d->step();
    d->drawScene();
    pixels += renderer->pixelsThisFrame();
    if (i % 512 == 511) bench::topUpMonsters(battle);
  }
  const double cpu = bench::cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
  const eng::Size frame = view->getFrameSize();
  int outW = 0, outH = 0;
  renderer->getOutputSize(outW, outH);
  const double screens = outW > 0 && outH > 0 ? pixels / frames / (double(outW) * outH) : 0;
  const double cpuMs = 1000 * cpu / frames;
  const double outside = mib(bench::residentOutsideGlDriverBytes());
  std::printf(
      "battle window %gx%g (%s): %d frames, %zu monsters, %zu player shots, %zu enemy shots\n",
      frame.width, frame.height, renderer->name().c_str(), frames, battle->monsters.size(),
      battle->playerBullets.size(), battle->enemyBullets.size());
  std::printf("  CPU a frame:       %7.3f ms  (goal <= %.2f, half the peer's %.1f)%s\n", cpuMs,
              kCpuGoalMs, kPeerCpuMs, verdict(cpuMs <= kCpuGoalMs));
  std::printf("  pixels a frame:    %7.3f screens  (goal <= %.2f)%s\n", screens, kScreensGoal,
              verdict(screens <= kScreensGoal));
  std::printf("  resident outside the GL driver: %.1f MiB  (goal <= %.0f, the peer's)%s\n", outside,
              kPeerResidentMib, verdict(outside <= kPeerResidentMib));
  std::printf(
      "  wall %.3f ms a frame; resident %.1f MiB in all (%.1f MiB after set-up, peak %.1f)\n",
      1000 * wall / frames, mib(bench::residentBytes()), rssBefore,
      mib(bench::peakResidentBytes()));
  d->reset();
  eng::AutoreleasePool::drain();
  eng::View::destroyAll();
  SDL_Quit();
  return 0;
}
