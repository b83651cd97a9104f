// The SDL_Renderer back end: a window (accelerated where the machine has it)
// or an off-screen software frame that needs no display.
#pragma once

#include <memory>
#include <string>

#include "engine/renderer.h"

struct SDL_Window;

namespace eng {

// Accelerated if allowed and available, else software; `note` (if given) gets
// one line when it had to fall back, and is left empty otherwise. Null only if
// SDL cannot draw into the window at all (note says why).
std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, bool allowAccelerated,
                                               std::string* note);
// SDL's software renderer on a w x h RGBA surface. No display needed.
std::unique_ptr<Renderer> createOffscreenRenderer(int w, int h);
// Writes the current target's pixels (what has been drawn since the last
// clear) to a PNG file. False, with `why` set, when the pixels cannot be read
// or encoded or the file cannot be written whole (nothing is left behind then).
bool saveScreenshotPng(Renderer& renderer, const std::string& path, std::string* why = nullptr);

}  // namespace eng
