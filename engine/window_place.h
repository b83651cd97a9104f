// Where the desktop window opens and how big: the first size fitted to the
// screen, the place the player left it in last time (kept in the settings
// store), and that place made sane for the displays there are now.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

// Whole pixels of the desktop, origin top left, y down.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct WindowPlace {
  // The window as it is when not fullscreen: fullscreen and back returns
  // there. Its corner is the outer one (the frame's, where the desktop draws
  // one), which is what the desktop goes by when it places a new window.
  PixelRect windowed;
  bool fullscreen = false;
  bool operator==(const WindowPlace& o) const {
    return windowed == o.windowed && fullscreen == o.fullscreen;
  }
};

// The share of the usable area a fitted window leaves free around itself, on
// each axis (half of it on either side): room for the title bar and the edge.
constexpr float kWindowMargin = 0.1f;
// A remembered window smaller than this on either side is no choice anyone
// made on purpose, and would be hard to find: the fitted size is used instead.
constexpr int kMinRememberedSide = 48;

// The largest size of `shape` (kept exactly, as whole multiples of its
// smallest whole-number ratio where it has one) inside `usable` less the
// margin. Never below one pixel a side.
PixelRect fitWindow(int shapeW, int shapeH, const PixelRect& usable);

// `wanted` made to sit on the displays (their usable areas): kept where it is
// while most of it shows; else moved (and shrunk, keeping its shape, if it is
// larger) into the display it overlaps most, or centred on the first display
// when it is on none. Unchanged when there are no displays to go by.
PixelRect placeOnDisplays(const PixelRect& wanted, const std::vector<PixelRect>& usable);

// How the first window opens. `asked` is the size the game asked for (its
// shape, and its size when `fit` is off, as with --zoom); `remembered` is the
// last run's place, if any. Fitted, the window opens where and as it was left,
// fullscreen included; with a size given it keeps that size and only takes
// the remembered position.
WindowPlace firstWindowPlace(int askedW, int askedH, bool fit,
                             const std::optional<WindowPlace>& remembered,
                             const std::vector<PixelRect>& usable);

// The place kept in the settings store, if a whole and usable one is there.
std::optional<WindowPlace> loadWindowPlace();
// Writes the place as one change of the settings store.
void saveWindowPlace(const WindowPlace& place);
// The keys above: the desktop's business, not the game's state, so a replay's
// digest and its header leave them out.
bool isWindowPlaceKey(const std::string& key);

}  // namespace eng
