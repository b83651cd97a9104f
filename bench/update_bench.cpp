// One fixed step of a battle-sized scene: 300 sprites with an action each, a
// bar filling, and 20 interval timers on the scene. Goal: at most 50 ns a node
// a frame (the "per_node" counter).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/progress_timer.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace {

using namespace eng;

constexpr int kSprites = 300;
constexpr int kTimers = 20;

// Builds the scene and runs it; returns the number of nodes updated a frame.
int buildScene(int* fired) {
  Director* d = Director::getInstance();
  d->reset();
  Scene* scene = Scene::create();
  for (int i = 0; i < kSprites; ++i) {
    Sprite* s = Sprite::create();
    s->setPosition(static_cast<float>(i % 24) * 20, static_cast<float>(i / 24) * 60);
    switch (i % 3) {
      case 0:  // patrols
        s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(40, 0)),
                                                            MoveBy::create(1.0f, Vec2(-40, 0)))));
        break;
      case 1:  // spinning coins and bullets
        s->runAction(RepeatForever::create(RotateBy::create(0.1f, 90)));
        break;
      default:  // pulses with an ease
        s->runAction(RepeatForever::create(
            Sequence::create(EaseQuarticActionOut::create(ScaleTo::create(0.5f, 1.2f)),
                             ScaleTo::create(0.5f, 1.0f), DelayTime::create(0.08f))));
        break;
    }
    scene->addChild(s, i % 4);
  }
  ProgressTimer* bar = ProgressTimer::create(Sprite::create());
  bar->runAction(RepeatForever::create(
      Sequence::create(ProgressTo::create(4.0f, 100), ProgressTo::create(0.0f, 0))));
  scene->addChild(bar);
  static const float intervals[] = {0.01f, 0.05f, 0.12f, 2.0f, 3.0f};
  for (int t = 0; t < kTimers; ++t) {
    scene->schedule([fired](float) { ++*fired; }, intervals[t % 5], "timer" + std::to_string(t));
  }
  d->runWithScene(scene);
  d->step();  // first step: the pool lets go of the factories' references
  return kSprites + 2;
}

void BM_UpdateScene(benchmark::State& state) {
  int fired = 0;
  const int nodes = buildScene(&fired);
  Director* d = Director::getInstance();
  for (auto _ : state) d->step();
  benchmark::DoNotOptimize(fired);
  state.counters["per_node"] = benchmark::Counter(
      nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  d->reset();
}
BENCHMARK(BM_UpdateScene)->Unit(benchmark::kMicrosecond);

// The same scene with the churn of a battle: every frame two short-lived
// bullets are made, moved off and removed by their own sequence.
void BM_UpdateSceneWithChurn(benchmark::State& state) {
  int fired = 0;
  const int nodes = buildScene(&fired);
  Director* d = Director::getInstance();
  Scene* scene = d->getRunningScene();
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      Sprite* b = Sprite::create();
      b->setPosition(240, 100);
      b->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(0, 700)), RemoveSelf::create()));
      scene->addChild(b);
    }
    d->step();
  }
  benchmark::DoNotOptimize(fired);
  // 0.5 s of flight: 60 bullets are alive besides the scene's own nodes.
  state.counters["per_node"] = benchmark::Counter(
      nodes + 60, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  d->reset();
}
BENCHMARK(BM_UpdateSceneWithChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
