// Backend: the start of a window under X11. Needs libX11's XCOMPOSEFILE (read
// when an input method opens). Cannot: do anything under Wayland, where no
// compose table is read at that point.
#include "engine/sdl/window_start.h"

#include <cstdlib>

namespace eng {

// An empty compose file: libX11 reads it instead of the locale's table. Set
// and taken back on the main thread before any other thread of ours runs.
ComposeTableSkipped::ComposeTableSkipped() {
  if (!std::getenv("XCOMPOSEFILE")) set_ = setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
}

ComposeTableSkipped::~ComposeTableSkipped() {
  if (set_) unsetenv("XCOMPOSEFILE");
}

}  // namespace eng
