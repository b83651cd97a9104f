// What the benches that compare our engine with a plain loop share: repeated
// runs compared by their medians, interleaved so that a change in machine load
// hits both sides alike, a window for the accelerated renderer when there is a
// display, and the runs of the direct drawing on both renderers.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"

namespace bench {

// Google Benchmark's start-up with the repetitions interleaved.
inline void initialiseInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
}

// Nine repetitions, only their aggregates reported: the software frames are long
// enough for a busy machine to move single runs by tens of percent.
inline void addRepeated(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true);
}

// A plain window for the accelerated renderer, or null with a line saying why.
inline SDL_Window* openWindowIfDisplay(const char* title, int w, int h) {
  const bool display = (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) &&
                       SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_Window* window =
      display ? SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0)
              : nullptr;
  if (!window) std::printf("no display: the accelerated renderer is not measured\n");
  return window;
}

// The game's frame, which every bench draws whole.
constexpr int kFrameWidth = 480, kFrameHeight = 800;

// The window main opened for the accelerated benches, or null.
inline SDL_Window* window = nullptr;

// The frame drawn by hand on SDL's software renderer over a surface of its own.
// `Direct` is built on an SDL renderer and draws one frame with frame().
template <class Direct>
void softwareDirect(benchmark::State& state) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  {
    Direct d(r);
    for (auto _ : state) d.frame();
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
}

// The engine's frame on the accelerated renderer of `window`; `frame` draws one.
template <void (*frame)(eng::Renderer&)>
void acceleratedEngine(benchmark::State& state) {
  std::string note;
  auto r = eng::createWindowRenderer(window, true, &note);
  if (!r || r->isSoftware()) {
    state.SkipWithError(("no accelerated renderer: " + note).c_str());
    return;
  }
  r->setLogicalSize(eng::Size(kFrameWidth, kFrameHeight));
  for (auto _ : state) frame(*r);
  state.SetLabel(r->name());
}

// The frame drawn by hand on the accelerated renderer of `window`.
template <class Direct>
void acceleratedDirect(benchmark::State& state) {
  SDL_Renderer* r =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!r) {
    state.SkipWithError("no accelerated renderer");
    return;
  }
  {
    Direct d(r);
    for (auto _ : state) d.frame();
  }
  SDL_DestroyRenderer(r);
}

// Notes each benchmark's median time so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median") {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "a / b = r (goal <= most)", flagged when over; nothing if either is missing.
  void printRatio(const std::string& a, const std::string& b, double most) const {
    auto e = times.find(a);
    auto o = times.find(b);
    if (e == times.end() || o == times.end() || o->second <= 0) return;
    const double ratio = e->second / o->second;
    std::printf("%s / %s = %.2f (goal <= %.2f)%s\n", a.c_str(), b.c_str(), ratio, most,
                ratio <= most ? "" : "  OVER");
  }

  std::map<std::string, double> times;
};

}  // namespace bench
