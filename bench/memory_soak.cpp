// Memory over a long headless run: the battle scene (bench_scene.h) with its
// actions and timers, drawn into the off-screen frame, replaced by a fresh one
// with fresh pictures every 5 s (every other time through a fade), for 10
// minutes of game time (36000 fixed steps) as fast as the machine goes.
// Goal: the resident size at the end is within 1 MiB of where it was after the
// first minute. Then a day of the headless audio backend's recording (what a
// day-long script's battles play): once its kept tail is full, the resident
// size stays within 1 MiB too. Built with the sanitizers, a shorter run (--steps) shows that
// LeakSanitizer finds nothing left behind.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_scene.h"
#include "engine/bmfont.h"
#include "engine/director.h"
#include "engine/headless/recording_audio.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "process_stats.h"

namespace {

using namespace eng;

constexpr int kStepsPerScene = 300;  // 5 s
constexpr long kGoalBytes = 1024 * 1024;

// AddressSanitizer holds freed memory back for a while, so the resident size
// says nothing there; such a build is for LeakSanitizer's verdict at exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSizeMeans = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSizeMeans = false;
#else
constexpr bool kSizeMeans = true;
#endif
#else
constexpr bool kSizeMeans = true;
#endif

bool readCount(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v <= 0 || v > 100000000) return false;
  out = static_cast<int>(v);
  return true;
}

void usage() {
  std::fprintf(stderr,
               "usage: memory_soak [--steps N] [--draw-every N] [--baseline N]\n"
               "  --steps N       fixed steps to run (default 36000: 10 minutes)\n"
               "  --draw-every N  draw one step in N (default 10)\n"
               "  --baseline N    step after which the first size is taken (default 3600)\n");
}

Scene* freshScene(int* fired) {
  // New pictures for every scene: the old ones go with the old scene.
  const bench::Pictures pictures = bench::Pictures::make();
  bench::SceneOptions o;
  o.pictures = &pictures;
  o.fired = fired;
  return bench::buildBattleScene(o).scene;
}

double kib(long bytes) { return bytes / 1024.0; }

// The battle plays about two sounds a second (measured: 495 audio calls in four
// minutes of the autopilot's story map 1); a day at ten a second is five
// times that. Returns whether the resident size stayed flat once the kept
// tail was full.
bool audioDay() {
  constexpr long kCalls = 24L * 60 * 60 * 10;
  constexpr long kFull = 2 * static_cast<long>(RecordingAudioEngine::kKeptCalls);
  const long start = bench::residentBytes();
  long full = -1;
  {
    RecordingAudioEngine audio;
    for (long i = 0; i < kCalls; ++i) {
      audio.playEffect(i % 3 ? "takeCoin.mp3" : "monsterDie.mp3", false, 1.0f, 0.0f, 1.0f);
      if (i + 1 == kFull) full = bench::residentBytes();
    }
    const long end = bench::residentBytes();
    const long growth = end - full;
    // What the whole day would hold if every call were kept, at the size a call
    // takes in the tail.
    const double perCall = static_cast<double>(full - start) / static_cast<double>(kFull);
    const bool flat = full >= 0 && end >= 0 && growth <= kGoalBytes;
    std::printf(
        "audio recording: %ld calls (a day at ten a second), %zu kept, %llu dropped; "
        "resident %+.0f KiB since the tail filled (goal <= %.0f KiB)%s; every call kept would "
        "hold about %.0f MiB\n",
        kCalls, audio.calls().size(), audio.droppedCalls(), kib(growth), kib(kGoalBytes),
        !kSizeMeans ? "  not judged: AddressSanitizer build" : (flat ? "" : "  OVER"),
        perCall * static_cast<double>(kCalls) / (1024.0 * 1024.0));
    return flat || !kSizeMeans;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int steps = 36000, drawEvery = 10, baseline = 3600;
  for (int i = 1; i < argc; ++i) {
    int* target = nullptr;
    if (!std::strcmp(argv[i], "--steps")) target = &steps;
    if (!std::strcmp(argv[i], "--draw-every")) target = &drawEvery;
    if (!std::strcmp(argv[i], "--baseline")) target = &baseline;
    if (!target || i + 1 >= argc || !readCount(argv[++i], *target)) {
      usage();
      return 2;
    }
  }
  if (baseline > steps) baseline = steps;

  Director* d = Director::getInstance();
  d->reset();
  View* view = View::createHeadless(Size(bench::kW, bench::kH));
  view->setDesignResolutionSize(bench::kW, bench::kH, ResolutionPolicy::EXACT_FIT);
  d->setOpenGLView(view);
  if (!d->getRenderer()) {
    std::fprintf(stderr, "memory_soak: no off-screen renderer\n");
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  int fired = 0;
  long before = -1, low = -1, high = -1;
  d->runWithScene(freshScene(&fired));
  for (int s = 1; s <= steps; ++s) {
    if (s % kStepsPerScene == 0) {
      Scene* next = freshScene(&fired);
      const bool fade = (s / kStepsPerScene) % 2 == 1;
      d->replaceScene(fade ? TransitionFade::create(0.5f, next) : next);
    }
    d->step();
    if (s % drawEvery == 0) d->drawScene();
    if (s == baseline) before = low = high = bench::residentBytes();
    if (s > baseline && s % kStepsPerScene == 0) {
      const long now = bench::residentBytes();
      low = now < low ? now : low;
      high = now > high ? now : high;
    }
  }
  const long after = bench::residentBytes();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  d->reset();
  d->setOpenGLView(nullptr);
  View::destroyAll();
  TextureCache::getInstance()->removeAll();
  BMFont::clearCache();
  AutoreleasePool::drain();
  const long live = Ref::liveCount();

  const long growth = after - before;
  std::printf("memory_soak: %d steps (%d scenes, drawn every %d) in %.1f s, %d timer firings\n",
              steps, steps / kStepsPerScene + 1, drawEvery, seconds, fired);
  std::printf("resident after step %d: %.0f KiB\n", baseline, kib(before));
  std::printf("resident after step %d: %.0f KiB (between: %.0f .. %.0f KiB)\n", steps, kib(after),
              kib(low), kib(high));
  const bool flat = before >= 0 && after >= 0 && growth <= kGoalBytes;
  std::printf("growth: %+.0f KiB (goal <= %.0f KiB)%s\n", kib(growth), kib(kGoalBytes),
              !kSizeMeans ? "  not judged: AddressSanitizer build" : (flat ? "" : "  OVER"));
  std::printf("objects alive at exit: %ld%s\n", live, live == 0 ? "" : "  LEAKED");
  const bool audioFlat = audioDay();
  return (flat || !kSizeMeans) && live == 0 && audioFlat ? 0 : 1;
}
