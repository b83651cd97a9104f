// The character scene in a real 480 x 800 window, through the window loop the
// game runs, its previews firing as they do: the process's CPU time for each
// second of game time beside its goal. Needs a display (xvfb-run where there
// is none).
#include <cstdio>
#include <cstdlib>

#include "bench_window.h"
#include "economy/choose_character_scene.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "process_stats.h"
#include "shell/settings_keys.h"

namespace {

// Half of what the scene cost a second before its pictures were trimmed and
// sampled to fit (670 ms at 480 x 800 on the machine the figures come from).
constexpr double kGoalMsASecond = 335;

}  // namespace

int main(int argc, char** argv) {
  const float seconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 10.0f;
  bench::BenchWindow window("character window", 480, 800);
  if (!window.ok()) return 0;
  eng::View* view = window.view();
  Settings::gameType.set(Settings::kStoryLine);
  Settings::userCoint.set(500);
  eng::Director* d = eng::Director::getInstance();
  ChooseCharacterScene* scene = ChooseCharacterScene::scene(1);
  d->runWithScene(scene);
  // A first second to settle (pictures loaded, first frames drawn), then the
  // measured stretch; each ends by a quit pushed from a timer of the scene.
  auto runFor = [&](float s, eng::WindowLoopStats& stats) { window.runFor(scene, s, stats); };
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
  return 0;
}
