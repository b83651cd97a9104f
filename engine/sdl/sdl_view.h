// The desktop window over SDL2, and the fixed-step loop that drives it.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/sdl/sdl_input.h"
#include "engine/sdl_handles.h"
#include "engine/view.h"

namespace eng {

class SdlView : public View {
 public:
  // Null if SDL cannot open the window (`error` says why).
  static SdlView* open(const std::string& title, int width, int height, std::string* error);
  ~SdlView() override;

  SDL_Window* window() const { return window_.get(); }
  bool setIcon(const unsigned char* png, size_t size) override;
  bool isMinimised() const { return minimised_; }
  bool hasFocus() const { return focused_; }
  // Minimised or without the focus: the application is in the background.
  bool isInBackground() const { return background_; }
  bool isFullscreen() const;
  bool hasIcon() const { return hasIcon_; }
  // F11 and Alt+Enter: the desktop's fullscreen and back.
  void toggleFullscreen();
  // The window's keyboard and gamepads.
  SdlInput& input() { return input_; }

  // Mouse, keys and gamepads go to the director's input queue (the mouse as
  // finger 0); losing the focus or being minimised, and coming back, to the
  // application. Returns false on quit.
  bool handleEvent(const SDL_Event& event);

 private:
  SdlView(WindowPtr window, Size frame, std::unique_ptr<Renderer> renderer);

  void updateBackground();

  WindowPtr window_;
  SdlInput input_;
  bool minimised_ = false;
  bool focused_ = true;
  bool background_ = false;
  bool hasIcon_ = false;
  int windowedW_ = 0, windowedH_ = 0;  // the size to come back to from fullscreen
  bool fingerDown_ = false;
  Vec2 finger_;  // where the mouse's finger is, in design units
};

// Lets View::createWithRect open SDL windows; each one opened is handed to
// `opened` (if set). SDL's video must be initialised.
void useSdlWindows(std::function<void(SdlView&)> opened = nullptr);

// What a run of the window loop did (tests and benches).
struct WindowLoopStats {
  long long steps = 0;
  long long draws = 0;
  long long events = 0;
};

// Runs the window at 60 fixed steps a second until it is closed. Real time is
// read here and only here, to decide how many steps to run. A frame is drawn
// after steps that could have changed it; in the background the loop sleeps
// until the window returns or another thread posts work.
int runWindowLoop(SdlView& view, WindowLoopStats* stats = nullptr);

}  // namespace eng
