// The desktop window over SDL2, and the fixed-step loop that drives it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sdl/sdl_input.h"
#include "engine/sdl_handles.h"
#include "engine/view.h"
#include "engine/window_place.h"

namespace eng {

// How windows open, chosen by the runner.
struct SdlWindowOptions {
  // The size asked for is only a shape: the window opens as large as it fits
  // the screen (off for --zoom, tests and benches, which want that size).
  bool fitDisplay = false;
  // Opens where the last run left the window, and keeps its place in the
  // settings store as the player moves it, resizes it or goes fullscreen.
  bool remember = false;
};

class SdlView : public View {
 public:
  // The steps a moved or resized window keeps still before its place is
  // written: a drag of the window is one write, not sixty a second.
  static constexpr uint64_t kPlaceSettleSteps = 30;

  // Null if SDL cannot open the window (`error` says why).
  static SdlView* open(const std::string& title, int width, int height,
                       const SdlWindowOptions& options, std::string* error);
  ~SdlView() override;

  SDL_Window* window() const { return window_.get(); }
  bool setIcon(const unsigned char* png, size_t size) override;
  bool isMinimised() const { return minimised_; }
  bool hasFocus() const { return focused_; }
  // Minimised or without the focus: the application is in the background.
  bool isInBackground() const { return background_; }
  bool isFullscreen() const;
  bool hasIcon() const { return hasIcon_; }
  // F11 and Alt+Enter: the desktop's fullscreen and back. Without a window
  // manager to ask, the window covers its display itself. A switch the
  // desktop refuses leaves the window as it was and is told to the view's
  // fullscreen-refused handler.
  void toggleFullscreen();
  // Stands in for a desktop that refuses fullscreen (tests and the harness:
  // the real refusal is rare and cannot be brought about at will).
  void setRefuseFullscreen(bool refuse) { refuseFullscreen_ = refuse; }
  // The window's place now: where it is (or returns to from fullscreen).
  WindowPlace place() const;
  // Writes the place if it changed and has been still for kPlaceSettleSteps
  // steps (called after the loop's steps), or at once (at the end of a run).
  void storePlaceWhenSettled();
  void storePlace();
  // The window's keyboard and gamepads.
  SdlInput& input() { return input_; }

  // Mouse, keys and gamepads go to the director's input queue (the mouse as
  // finger 0); losing the focus or being minimised, and coming back, to the
  // application. Returns false on quit.
  bool handleEvent(const SDL_Event& event);

  // Called by the loops once a frame went to the window. The first time it
  // says so under --verbose ("window: first frame shown", the start-up
  // benchmark's clock) and then runs what waited for that frame.
  void frameShown();
  // Work the first frame need not wait for (the sound device, gamepads): it
  // runs right after that frame, in the order given; at once if it is out.
  void afterFirstFrame(std::function<void()> work);

 private:
  SdlView(WindowPtr window, Size frame, std::unique_ptr<Renderer> renderer);

  void updateBackground();
  // The window moved or changed size: taken as the windowed place unless it
  // is fullscreen, minimised or maximised now.
  void windowChanged();
  void placeChanged();
  // The window's outer corner (its frame's, where the desktop draws one) and
  // the picture's size.
  PixelRect outerPlace() const;
  // The frame follows the window's size as SDL has it now.
  void followWindowSize();
  // Going fullscreen failed: said on stderr and told to the handler.
  void enteringRefused(const char* why);
  // Where the mouse's finger lands, in design units, kept inside the frame
  // as a finger on the phone's glass is.
  Vec2 fingerAt(int x, int y) const;

  WindowPtr window_;
  SdlInput input_;
  bool minimised_ = false;
  bool focused_ = true;
  bool background_ = false;
  bool hasIcon_ = false;
  // The place to come back to from fullscreen, and to remember.
  PixelRect windowed_;
  // Fullscreen done by covering the display, with no window manager to ask.
  bool ownFullscreen_ = false;
  bool refuseFullscreen_ = false;
  bool remember_ = false;
  bool placeDirty_ = false;
  uint64_t placeChangedAt_ = 0;  // the director's step
  bool fingerDown_ = false;
  Vec2 finger_;  // where the mouse's finger is, in design units
  bool frameShown_ = false;
  std::vector<std::function<void()>> afterFirstFrame_;
};

// Lets View::createWithRect open SDL windows; each one opened is handed to
// `opened` (if set). SDL's video must be initialised.
void useSdlWindows(std::function<void(SdlView&)> opened = nullptr,
                   SdlWindowOptions options = SdlWindowOptions());

// What a run of the window loop did (tests and benches).
struct WindowLoopStats {
  long long steps = 0;
  long long draws = 0;
  long long events = 0;
};

// Runs the window at 60 fixed steps a second until it is closed. Real time is
// read here and only here, to decide how many steps to run. A frame is drawn
// after steps that could have changed it, and after anything the window went
// through (a resize, fullscreen, an expose); in the background the loop
// sleeps until the window returns or another thread posts work. The window's
// place is written when it settles and when the loop ends.
int runWindowLoop(SdlView& view, WindowLoopStats* stats = nullptr);

}  // namespace eng
