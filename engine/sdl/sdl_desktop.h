// What SDL cannot tell about the desktop a window lives on.
#pragma once

#include <SDL.h>

namespace eng {

// Whether a window manager runs that will make the window fullscreen when
// asked. SDL asks it and then takes the screen's size as the window's whether
// or not anyone answered; with nobody there the window stays as it was, and
// the game must cover the screen itself.
bool desktopHasWindowManager(SDL_Window* window);

}  // namespace eng
