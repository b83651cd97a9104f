// The desktop main loop. The game always advances in steps of exactly 1/60 s;
// real time only decides how many of those steps are due, so the game runs at
// the same speed on a 60 Hz, a 144 Hz or an unsynchronised display. A frame is
// drawn only when something could have changed it, and in the background
// nothing runs but the work other threads post.
#include <SDL.h>

#include <cmath>

#include "engine/director.h"
#include "engine/sdl/sdl_view.h"

namespace eng {

namespace {
// After a stall (a dragged window, a slow machine) run at most this many steps
// at once and let the rest of the lost time go, instead of racing to catch up.
constexpr int kMaxCatchUpSteps = 5;

// How long the loop naps between looks at the window while in the background.
constexpr Uint32 kBackgroundNapMs = 100;

// Hands the event to the view; false on quit. Anything the window went
// through (exposed, resized, shown) may need the frame drawn again.
bool handle(SdlView& view, const SDL_Event& e, WindowLoopStats* stats) {
  if (e.type == SDL_WINDOWEVENT) Director::getInstance()->markFrameChanged();
  if (stats) ++stats->events;
  return view.handleEvent(e);
}

}  // namespace

int runWindowLoop(SdlView& view, WindowLoopStats* stats) {
  Director* director = Director::getInstance();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  // Real time not yet turned into steps. The first step is due at once: the
  // first frame need not wait a step's time to be shown.
  double pending = Director::kFrameTimeD / director->getPace();
  director->markFrameChanged();

  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!handle(view, e, stats)) {
        view.storePlace();
        return 0;
      }

    if (view.isInBackground()) {
      // Nothing is ticked or drawn; only work other threads posted (a
      // purchase result) runs, so that it is not lost if the game is closed
      // from the background. SDL's own wait would poll every millisecond
      // while gamepads are open; a nap costs nothing.
      director->runPostedWork();
      SDL_Delay(kBackgroundNapMs);
      // The time away is not owed to the game.
      last = SDL_GetPerformanceCounter();
      pending = 0;
      continue;
    }

    // A replay watched faster runs more steps in the same real time.
    const int pace = director->getPace();
    const double stepTime = Director::kFrameTimeD / pace;
    Uint64 now = SDL_GetPerformanceCounter();
    pending += static_cast<double>(now - last) / freq;
    last = now;

    int steps = 0;
    while (pending >= stepTime && steps < kMaxCatchUpSteps * pace) {
      director->step();
      pending -= stepTime;
      ++steps;
      if (director->isEnding()) return 0;
    }
    if (pending >= stepTime) pending = 0;
    if (stats) stats->steps += steps;
    view.storePlaceWhenSettled();

    // A held replay takes no steps, yet its controls still change the frame.
    if ((steps > 0 || director->isHeld()) && director->takeFrameChanged()) {
      director->drawScene();
      view.frameShown();
      if (stats) ++stats->draws;
      continue;
    }
    // Sleep until the next step is due. Input waits in SDL's queue meanwhile;
    // the game takes it at a step anyway. (SDL's timed wait would poll every
    // millisecond while gamepads are open.)
    // Rounded up: waking a little late costs nothing, spinning until the
    // step is due would.
    const double ms = std::ceil((stepTime - pending) * 1000.0);
    if (ms >= 1) SDL_Delay(static_cast<Uint32>(ms));
  }
}

}  // namespace eng
