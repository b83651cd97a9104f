// The desktop main loop. The game always advances in steps of exactly 1/60 s;
// real time only decides how many of those steps are due, so the game runs at
// the same speed on a 60 Hz, a 144 Hz or an unsynchronised display.
#include <SDL.h>

#include "engine/director.h"
#include "engine/sdl/sdl_view.h"

namespace eng {

namespace {
// After a stall (a dragged window, a slow machine) run at most this many steps
// at once and let the rest of the lost time go, instead of racing to catch up.
constexpr int kMaxCatchUpSteps = 5;
}  // namespace

int runWindowLoop(SdlView& view) {
  Director* director = Director::getInstance();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double pending = 0;  // real time not yet turned into steps

  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!view.handleEvent(e)) return 0;

    Uint64 now = SDL_GetPerformanceCounter();
    pending += static_cast<double>(now - last) / freq;
    last = now;

    int steps = 0;
    while (pending >= Director::kFrameTimeD && steps < kMaxCatchUpSteps) {
      director->step();
      pending -= Director::kFrameTimeD;
      ++steps;
    }
    if (pending >= Director::kFrameTimeD) pending = 0;

    if (steps > 0 && !view.isInBackground()) {
      director->drawScene();
    } else {
      // Sleep until the next step is due, waking early for input.
      int ms = static_cast<int>((Director::kFrameTimeD - pending) * 1000.0);
      if (view.isInBackground() && ms < 1) ms = 1;
      if (ms >= 1 && SDL_WaitEventTimeout(&e, ms))
        if (!view.handleEvent(e)) return 0;
    }
  }
}

}  // namespace eng
