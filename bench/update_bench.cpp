// One fixed step of a battle-sized scene: 300 sprites with an action each, a
// bar filling, and 20 interval timers on the scene. Goal: at most 50 ns a node
// a frame (the "per_node" counter).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_scene.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace {

using namespace eng;

// Builds the shared scene (sprites without pictures: the update alone) and
// runs it; returns the number of nodes updated a frame.
int buildScene(int* fired) {
  Director* d = Director::getInstance();
  d->reset();
  bench::SceneOptions o;
  o.fired = fired;
  const bench::BattleScene b = bench::buildBattleScene(o);
  d->runWithScene(b.scene);
  d->step();  // first step: the pool lets go of the factories' references
  return b.nodes;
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
