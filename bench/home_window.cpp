// The home screen standing still in a real window, through the window loop the
// game runs: the process's CPU time per frame of game time, and how many of
// those frames were drawn. Needs a display (xvfb-run where there is none).
#include <cstdio>
#include <cstdlib>

#include "bench_window.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "menus/home_scene.h"
#include "process_stats.h"

int main(int argc, char** argv) {
  const float seconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 10.0f;
  bench::BenchWindow window("home window", 240, 400);
  if (!window.ok()) return 0;
  eng::View* view = window.view();
  eng::Director* d = eng::Director::getInstance();
  eng::Scene* home = HomeScene::scene();
  d->runWithScene(home);
  // A first second to settle (pictures loaded, first frame drawn), then the
  // measured stretch; each ends by a quit pushed from a timer of the scene.
  auto runFor = [&](float s, eng::WindowLoopStats& stats) { window.runFor(home, s, stats); };
  eng::WindowLoopStats settle, stats;
  runFor(1.0f, settle);
  const double cpu0 = bench::cpuSeconds();
  runFor(seconds, stats);
  const double cpu = bench::cpuSeconds() - cpu0;
  std::printf("home window %gx%g (%s): %lld frames, %lld drawn, CPU %.3f ms a frame\n",
              view->getFrameSize().width, view->getFrameSize().height,
              view->getRenderer()->name().c_str(), stats.steps, stats.draws,
              stats.steps ? 1000 * cpu / static_cast<double>(stats.steps) : 0.0);
  return 0;
}
